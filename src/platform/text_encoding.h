#pragma once

// Conversions between the byte forms the operating system hands out and the UTF-8 text the
// program keeps everywhere.

#include <filesystem>
#include <string>
#include <string_view>

namespace keldo::platform {

// Decodes bytes that should be UTF-8. Every ill-formed sequence becomes U+FFFD, one per
// maximal ill-formed subpart, as Unicode recommends; well-formed text passes unchanged.
std::string decode_utf8_lossy(std::string_view bytes);

// Paths to and from UTF-8 text, the same on every system (a plain std::string would mean the
// ANSI code page on Windows).
std::filesystem::path path_from_utf8(std::string_view utf8);
std::string path_to_utf8(const std::filesystem::path& path);

#ifdef _WIN32
// UTF-8 to UTF-16 and back for the wide Win32 calls. Ill-formed input becomes U+FFFD.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

// Decodes bytes in a Windows code page (the console's OEM page for redirected tool output).
// Bytes that do not map become U+FFFD.
std::string decode_code_page(std::string_view bytes, unsigned int code_page);
#endif

}  // namespace keldo::platform
