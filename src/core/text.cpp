#include "core/text.h"

namespace keldo {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void append_byte_escape(std::string& out, unsigned char c) {
    out += "\\x";
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
}

// The length of the valid UTF-8 sequence at `p` (at most `left` bytes), or 0.
std::size_t sequence_length(const unsigned char* p, std::size_t left) {
    const unsigned char c = p[0];
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;   // no overlong forms
        if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (left < length || p[1] < low || p[1] > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80) return 0;
    }
    return length;
}

// The bidirectional formatting characters (embeddings, overrides and isolates): shown as
// they are, they reorder the rest of the line, so a name could make a log line or a
// terminal line read as something else.
bool is_bidi_control(const unsigned char* p, std::size_t length) {
    if (length != 3 || p[0] != 0xE2) return false;
    return (p[1] == 0x80 && p[2] >= 0xAA && p[2] <= 0xAE) ||
           (p[1] == 0x81 && p[2] >= 0xA6 && p[2] <= 0xA9);
}

}  // namespace

std::string escape_control_characters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            switch (c) {
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default:
                    if (c < 0x20 || c == 0x7F) {
                        append_byte_escape(out, c);
                    } else {
                        out.push_back(static_cast<char>(c));
                    }
            }
            ++i;
            continue;
        }
        const std::size_t length = sequence_length(p + i, n - i);
        if (length == 0) {
            append_byte_escape(out, c);
            ++i;
        } else if (c == 0xC2 && p[i + 1] <= 0x9F) {
            out += "\\u00";
            out.push_back(kHex[p[i + 1] >> 4]);
            out.push_back(kHex[p[i + 1] & 15]);
            i += 2;
        } else if (is_bidi_control(p + i, length)) {
            // U+202A..U+202E and U+2066..U+2069 (three bytes: E2 80 xx or E2 81 xx).
            const unsigned code = 0x2000u | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(code >> shift) & 15]);
            i += length;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    std::size_t end = max_bytes;
    // Back to the start of the sequence the cut falls in (at most three continuation bytes).
    for (int k = 0; k < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80;
         ++k) {
        --end;
    }
    return text.substr(0, end);
}

std::string utf8_cut(std::string_view text, std::size_t max_characters) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    for (std::size_t count = 0; i < text.size() && count < max_characters; ++count) {
        const std::size_t length = sequence_length(p + i, text.size() - i);
        i += length == 0 ? 1 : length;
    }
    return std::string(text.substr(0, i));
}

}  // namespace keldo
