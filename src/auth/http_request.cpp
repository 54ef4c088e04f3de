/*
 * Finds the end of a request header in a growing buffer, splits and checks that header, and
 * converts form data both ways. A caller repeats scan_head as bytes arrive, passes the completed
 * header to parse_head, and can then feed Request::query to parse_query and look up single values
 * with first_value. The parser refuses a header that breaks its rules and does not repair it. No
 * state is kept between calls; the caller remembers how far it has searched.
 */
#include "auth/http_request.h"

#include <algorithm>

namespace keldo::http {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeadEnd = "\r\n\r\n";

// RFC 9110 token characters (methods and header names).
bool is_tchar(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_token(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return is_tchar(static_cast<unsigned char>(c));
    });
}

// Visible ASCII only: no blanks, no controls, nothing outside ASCII.
bool is_target(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7F;
    });
}

bool is_version(std::string_view text) {
    return text == "HTTP/1.1" || text == "HTTP/1.0";
}

// Field values: blanks, tabs, visible ASCII and bytes above ASCII; no controls.
bool is_field_value(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, a byte such as 0xE9 would be negative without the cast and fail
        // the comparison with 0x20.
        const auto u = static_cast<unsigned char>(c);
        return u == '\t' || (u >= 0x20 && u != 0x7F);
    });
}

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes in a single pass, so decoded text is not decoded again: "%2541" becomes "%41" and not
// "A". An escape cut off by the end, as in "a%2", is copied unchanged.
std::string form_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
                   hex_value(text[i + 2]) >= 0) {
            // "%4a" gives 4 * 16 + 10 = 74, the letter "J".
            out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            // Together with the loop's own increment this passes the whole three-character escape.
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

// Searches before it tests the size, so a header of exactly `limit` bytes is still Complete, while
// the same number of bytes without an end is TooLarge.
HeadScan scan_head(std::string_view received, std::size_t searched, std::size_t limit) {
    const std::string_view window = received.substr(0, std::min(received.size(), limit));
    // The end may straddle what was searched before and what is new.
    const std::size_t from = searched >= kHeadEnd.size() - 1 ? searched - (kHeadEnd.size() - 1) : 0;
    if (from < window.size()) {
        if (const auto at = window.find(kHeadEnd, from); at != std::string_view::npos) {
            return {HeadState::Complete, at + kHeadEnd.size()};
        }
    }
    if (received.size() >= limit) return {HeadState::TooLarge, 0};
    return {HeadState::Incomplete, 0};
}

std::string_view Request::path() const {
    // The view is taken first because substr on the string itself would return a temporary,
    // leaving the result dangling. The returned view is valid only as long as `target` is
    // unchanged.
    const std::string_view target_view = target;
    return target_view.substr(0, target_view.find('?'));
}

std::string_view Request::query() const {
    const std::string_view target_view = target;
    const auto mark = target_view.find('?');
    return mark == std::string_view::npos ? std::string_view() : target_view.substr(mark + 1);
}

// Splits the header into lines, then checks the request line and each field; the first violation
// gives nothing. The lines are views into `head`, and only the Request holds copies.
std::optional<Request> parse_head(std::string_view head) {
    if (head.size() < kHeadEnd.size() || !head.ends_with(kHeadEnd)) return std::nullopt;
    // Keep the CRLF of the last field line: every line below then ends in CRLF.
    std::string_view rest = head.substr(0, head.size() - kLineEnd.size());

    std::vector<std::string_view> lines;
    while (!rest.empty()) {
        const auto end = rest.find(kLineEnd);
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view line = rest.substr(0, end);
        // A lone CR or LF inside a line is not HTTP (and a classic way to smuggle a header).
        if (line.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
        // An empty line is stored too and fails further down, since it has neither the blanks of a
        // request line nor the colon of a field.
        lines.push_back(line);
        rest.remove_prefix(end + kLineEnd.size());
    }
    if (lines.empty()) return std::nullopt;

    // The request line: method SP target SP version, single blanks.
    const std::string_view start = lines.front();
    const auto first_blank = start.find(' ');
    if (first_blank == std::string_view::npos) return std::nullopt;
    const auto second_blank = start.find(' ', first_blank + 1);
    if (second_blank == std::string_view::npos) return std::nullopt;
    Request request;
    const std::string_view method = start.substr(0, first_blank);
    // In "GET /a HTTP/1.1" the blanks are at 3 and 6, so the target has 6 - 3 - 1 = 2 characters.
    // A third blank would end up in the version, and two adjacent blanks would give an empty
    // target; both are refused.
    const std::string_view target = start.substr(first_blank + 1, second_blank - first_blank - 1);
    const std::string_view version = start.substr(second_blank + 1);
    if (!is_token(method) || !is_target(target) || !is_version(version)) return std::nullopt;
    request.method = method;
    request.target = target;
    request.version = version;

    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // Continuation lines (obsolete line folding) and blanks before the colon are refused.
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        const std::string_view name = line.substr(0, colon);
        // Only the first colon separates, so a value such as "localhost:80" keeps its port.
        const std::string_view value = line.substr(colon + 1);
        if (!is_token(name) || !is_field_value(value)) return std::nullopt;
        request.headers.emplace_back(std::string(name), std::string(trim_blanks(value)));
    }
    return request;
}

// Splits before decoding, so an escaped "&" or "=" stays part of its value: "a=1&code=&b=x%26y"
// gives a = "1" and b = "x&y".
Fields parse_query(std::string_view query) {
    Fields fields;
    while (true) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const auto equals = pair.find('=');
        // For "code=" the sign is at 4 and the size is 5, so 4 + 1 < 5 fails and the pair is
        // dropped.
        if (equals != std::string_view::npos && equals + 1 < pair.size()) {
            fields.emplace_back(form_decode(pair.substr(0, equals)),
                                form_decode(pair.substr(equals + 1)));
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return fields;
}

std::optional<std::string> first_value(const Fields& fields, std::string_view key) {
    for (const auto& [name, value] : fields) {
        if (name == key) return value;
    }
    return std::nullopt;
}

std::string form_encode(const Fields& fields) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const auto& [name, value] : fields) {
        // Even an empty first pair has written its "=", so a non-empty output reliably means that
        // a pair came before.
        if (!out.empty()) out.push_back('&');
        for (const std::string* part : {&name, &value}) {
            for (const unsigned char c : *part) {
                if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '.' || c == '_' || c == '~') {
                    out.push_back(static_cast<char>(c));
                } else if (c == ' ') {
                    out.push_back('+');
                } else {
                    out.push_back('%');
                    // The unsigned byte keeps both indexes within 0 to 15: 0xE9 gives 14 and 9,
                    // written as "%E9".
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 15]);
                }
            }
            // Compares addresses and not text, so a pair whose name equals its value still gets
            // one "=".
            if (part == &name) out.push_back('=');
        }
    }
    return out;
}

}  // namespace keldo::http
