/*
 * Converts between UTF-8, UTF-16 and Windows code pages in two calls: the first asks for the
 * length, the second fills a string of that size. Lengths are passed explicitly, so no terminator
 * is counted.
 */
#include <windows.h>

#include "platform/text_encoding.h"

namespace keldo::platform {

std::wstring widen(std::string_view utf8) {
    // The API treats a length of zero as an error.
    if (utf8.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(std::wstring_view wide) {
    if (wide.empty()) return {};
    // The last two arguments must be null, as CP_UTF8 allows no default character.
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

std::string decode_code_page(std::string_view bytes, unsigned int code_page) {
    if (bytes.empty()) return {};
    if (code_page == CP_UTF8) return decode_utf8_lossy(bytes);
    const int n =
        MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    // An unknown code page yields 0, and the bytes are then read as UTF-8.
    if (n <= 0) return decode_utf8_lossy(bytes);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
    return narrow(wide);
}

}  // namespace keldo::platform
