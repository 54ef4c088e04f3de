// The decoder of what the Windows tools print, and the escaping of text for logs and the
// terminal: the decoded text is valid UTF-8 (decoding it again changes nothing), and escaped
// text holds no control character.

#include <cstdlib>
#include <string_view>

#include "core/text.h"
#include "platform/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string decoded = keldo::platform::decode_utf8_lossy(bytes);
    if (keldo::platform::decode_utf8_lossy(decoded) != decoded) std::abort();

    const std::string escaped = keldo::escape_control_characters(bytes);
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const auto c = static_cast<unsigned char>(escaped[i]);
        if (c < 0x20 || c == 0x7F) std::abort();
        if (c == 0xC2 && i + 1 < escaped.size() &&
            static_cast<unsigned char>(escaped[i + 1]) < 0xA0) {
            std::abort();  // a C1 control
        }
    }
    if (keldo::platform::decode_utf8_lossy(escaped) != escaped) std::abort();
    return 0;
}
