/*
 * Implements the lock as an exclusive one-byte range lock on a handle that stays open while it is
 * held, and builds the stamp from the file's attributes without opening it for reading.
 */
#include <windows.h>

#include "platform/file_lock.h"
#include "platform/text_encoding.h"
#include "platform/win32_error.h"

namespace keldo::platform {

bool FileLock::lock(const std::filesystem::path& lock_file, std::string* error) {
    unlock();
    // Sharing read and write lets other processes open the file too, so they wait in LockFileEx
    // instead of failing here. The reparse flag opens a link itself, which lets the attribute
    // check below see it.
    HANDLE file = CreateFileW(lock_file.wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (error) {
            *error =
                "cannot open " + path_to_utf8(lock_file) + ": " + win32_error_text(GetLastError());
        }
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        CloseHandle(file);
        if (error) *error = path_to_utf8(lock_file) + " is a reparse point";
        return false;
    }
    OVERLAPPED whole{};
    // Without LOCKFILE_FAIL_IMMEDIATELY this waits for the holder. The byte at offset 0 can be
    // locked even in an empty file.
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole)) {
        if (error) {
            *error =
                "cannot lock " + path_to_utf8(lock_file) + ": " + win32_error_text(GetLastError());
        }
        CloseHandle(file);
        return false;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    return true;
}

void FileLock::unlock() {
    if (handle_ == kNone) return;
    HANDLE file = reinterpret_cast<HANDLE>(handle_);
    OVERLAPPED whole{};
    // The range must match the locked one: offset 0, one byte.
    UnlockFileEx(file, 0, 1, 0, &whole);
    CloseHandle(file);
    handle_ = kNone;
}

FileStamp file_stamp(const std::filesystem::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    FileStamp stamp;
    if (!GetFileAttributesExW(path.wstring().c_str(), GetFileExInfoStandard, &data)) return stamp;
    stamp.exists = true;
    // A high part of 1 and a low part of 5 give 4294967301 bytes.
    stamp.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    stamp.modified = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime);
    // Windows gives no inode here; the creation time changes when the file is replaced.
    stamp.inode = (static_cast<std::uint64_t>(data.ftCreationTime.dwHighDateTime) << 32) |
                  data.ftCreationTime.dwLowDateTime;
    return stamp;
}

}  // namespace keldo::platform
