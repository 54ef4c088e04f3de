#include <windows.h>

#include <atomic>
#include <string>

#include "platform/atomic_file.h"
#include "platform/text_encoding.h"
#include "platform/win32_error.h"
#include "platform/win32_handle.h"

namespace keldo::platform {

bool write_file_atomically(const std::filesystem::path& target, std::string_view content,
                           std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    std::error_code ec;
    const std::filesystem::path folder = target.parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec) return fail("cannot create " + path_to_utf8(folder) + ": " + ec.message());
    }
    static std::atomic<unsigned> counter{0};
    const std::wstring temp = target.wstring() + L".tmp." + std::to_wstring(GetCurrentProcessId()) +
                              L"." + std::to_wstring(counter++);

    Handle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return fail("cannot create " + narrow(temp) + ": " + win32_error_text(GetLastError()));
    }
    std::string why;
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0 && why.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file.get(), p, chunk, &written, nullptr)) {
            why = "cannot write: " + win32_error_text(GetLastError());
        }
        p += written;
        left -= written;
    }
    if (why.empty() && !FlushFileBuffers(file.get())) {
        why = "cannot flush: " + win32_error_text(GetLastError());
    }
    file.reset();
    if (why.empty() && !MoveFileExW(temp.c_str(), target.wstring().c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        why = "cannot replace " + path_to_utf8(target) + ": " + win32_error_text(GetLastError());
    }
    if (!why.empty()) {
        DeleteFileW(temp.c_str());
        return fail(why);
    }
    return true;
}

}  // namespace keldo::platform
