// The shared reader of the program's JSON files (settings, session, backups): whatever it
// accepts must survive a round trip through the file form unchanged.

#include <cstdlib>

#include "core/json.h"
#include "platform/json_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto document =
        keldo::platform::parse_json_document(text, keldo::platform::kSmallJsonFileLimits);
    if (!document) return 0;
    const std::string written = keldo::dump_json_file(*document);
    const auto again = keldo::platform::parse_json_document(written, {64u << 20, 64});
    if (!again ||
        again->dump() != document->dump(-1, ' ', false, keldo::Json::error_handler_t::replace)) {
        // Only text with bytes that are not UTF-8 may change (they become U+FFFD); the parser
        // refuses such text, so any difference is a fault.
        std::abort();
    }
    return 0;
}
