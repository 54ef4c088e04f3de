// libFuzzer target for the loopback listener's request reading: the end-of-header scan (fed
// whole and in pieces, which must agree), the header parser, and the query coding. Built only
// by scripts/fuzz-http-request.sh, never in the normal build or test run.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "auth/http_request.h"

using namespace keldo::http;

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

bool is_visible_ascii(std::string_view text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // The scan gives the same answer whether the bytes come at once or in pieces.
    const HeadScan whole = scan_head(input);
    HeadScan pieces = scan_head(input.substr(0, 0));
    const std::size_t step = size > 0 ? data[0] % 13 + 1 : 1;
    std::size_t searched = 0;
    for (std::size_t received = 0; received < size && pieces.state == HeadState::Incomplete;) {
        received = std::min(size, received + step);
        pieces = scan_head(input.substr(0, received), searched);
        searched = received;
    }
    check(whole.state == pieces.state && whole.length == pieces.length);
    if (whole.state == HeadState::Complete) {
        check(whole.length <= kMaxHeaderBytes && whole.length <= size);
        check(input.substr(0, whole.length).ends_with("\r\n\r\n"));
    }

    // The parser on the scanned header and on anything at all.
    for (const std::string_view head :
         {whole.state == HeadState::Complete ? input.substr(0, whole.length) : input, input}) {
        const auto request = parse_head(head);
        if (!request) continue;
        check(!request->method.empty() && is_visible_ascii(request->method));
        check(is_visible_ascii(request->target));
        check(request->version == "HTTP/1.1" || request->version == "HTTP/1.0");
        const std::string rebuilt =
            std::string(request->path()) + (request->target.find('?') == std::string::npos
                                                ? ""
                                                : "?" + std::string(request->query()));
        check(rebuilt == request->target);
        for (const auto& [name, value] : request->headers) {
            check(!name.empty() && is_visible_ascii(name));
            check(value.find_first_of("\r\n") == std::string::npos);
        }

        // The query: every value is non-empty, and encoding what was decoded decodes again
        // to the same pairs.
        const Fields fields = parse_query(request->query());
        for (const auto& field : fields) check(!field.second.empty());
        check(parse_query(form_encode(fields)) == fields);
        (void)first_value(fields, "state");
    }

    const Fields raw = parse_query(input);
    check(parse_query(form_encode(raw)) == raw);
    return 0;
}
