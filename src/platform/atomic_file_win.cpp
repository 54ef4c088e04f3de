/*
 * Replaces a file through a temporary sibling, using full paths: check the folder and target for
 * reparse points, create the temporary file, write, flush, close, then move it over the target.
 * The first failure is kept in a string that makes the later steps skip themselves, and the
 * temporary file is then deleted.
 */
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/atomic_file.h"
#include "platform/atomic_file_names.h"
#include "platform/text_encoding.h"
#include "platform/win32_error.h"
#include "platform/win32_handle.h"

namespace keldo::platform {

namespace {

// Temporary files of killed processes: only this program's own pattern, only plain files,
// only when nobody has touched them for a minute.
void remove_leftovers(const std::filesystem::path& folder) {
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    // An error while listing just ends the clearing; the write goes on without it.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!is_atomic_write_leftover_name(path_to_utf8(it->path().filename()))) continue;
        const DWORD attributes = GetFileAttributesW(it->path().wstring().c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES ||
            (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
            continue;
        }
        // Has its own error code, so a file that vanishes meanwhile is skipped without ending the
        // loop through `ec`.
        std::error_code file_ec;
        const auto modified = std::filesystem::last_write_time(it->path(), file_ec);
        if (file_ec || now - modified < std::chrono::seconds(kLeftoverAgeSeconds)) continue;
        DeleteFileW(it->path().wstring().c_str());
    }
}

}  // namespace

bool write_file_atomically(const std::filesystem::path& target, std::string_view content,
                           std::string* error, const AtomicWriteOptions& options) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    std::error_code ec;
    const std::filesystem::path folder = target.parent_path();
    if (target.filename().empty()) return fail(path_to_utf8(target) + " does not name a file");
    // A bare file name has no folder part: nothing is created or cleared, and the temporary file
    // lands in the current directory, as the target does.
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec) return fail("cannot create " + path_to_utf8(folder) + ": " + ec.message());
        const DWORD attributes = GetFileAttributesW(folder.wstring().c_str());
        // INVALID_FILE_ATTRIBUTES has all bits set, the reparse bit among them, so it must be
        // ruled out before the bit is tested.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            return fail("the folder " + path_to_utf8(folder) + " is a reparse point");
        }
        if (first_write_to(folder)) remove_leftovers(folder);
    }
    const DWORD existing = GetFileAttributesW(target.wstring().c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return fail(path_to_utf8(target) + " is a reparse point");
    }

    std::wstring temp;
    Handle file;
    for (int attempt = 0; attempt < 8 && !file; ++attempt) {
        temp = (folder /
                widen(temporary_name(narrow(target.filename().wstring()), GetCurrentProcessId())))
                   .wstring();
        // CREATE_NEW refuses a name already taken, which leads to another random one. Share mode 0
        // keeps others from opening the file while it is written.
        file.reset(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (!file) {
        return fail("cannot create " + narrow(temp) + ": " + win32_error_text(GetLastError()));
    }
    std::string why;
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0 && why.empty()) {
        // WriteFile counts in a DWORD, so large content goes in pieces of at most 1 GiB: 2.5 GiB
        // takes 1, 1 and 0.5. Empty content skips the loop and gives an empty file.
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
    // Must close before the move and the delete: the handle shares nothing, so both would fail
    // with a sharing violation.
    file.reset();
    // With write-through, the move returns only once it has reached the disk.
    const DWORD flags =
        MOVEFILE_REPLACE_EXISTING | (options.flush_folder ? MOVEFILE_WRITE_THROUGH : 0);
    if (why.empty() && !MoveFileExW(temp.c_str(), target.wstring().c_str(), flags)) {
        why = "cannot replace " + path_to_utf8(target) + ": " + win32_error_text(GetLastError());
    }
    if (!why.empty()) {
        DeleteFileW(temp.c_str());
        return fail(why);
    }
    return true;
}

}  // namespace keldo::platform
