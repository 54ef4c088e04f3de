/*
 * Turns a Win32 error code into one line of UTF-8 text: the system's message if there is one,
 * otherwise "error" and the number.
 */
#pragma once

// Readable texts for Win32 error codes. Internal to the platform layer; Windows only.

#include <windows.h>

#include <string>

#include "platform/text_encoding.h"

namespace keldo::platform {

inline std::string win32_error_text(DWORD code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the function stores the address of a buffer of its own in the pointer,
    // and LocalFree has to release it.
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (n > 0 && buffer) {
        text = narrow(std::wstring_view(buffer, n));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                                 text.back() == '.')) {
            text.pop_back();
        }
    }
    if (buffer) LocalFree(buffer);
    if (text.empty()) text = "error " + std::to_string(code);
    return text;
}

}  // namespace keldo::platform
