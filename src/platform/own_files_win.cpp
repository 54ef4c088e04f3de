#include <windows.h>

#include <algorithm>
#include <memory>

#include "platform/own_files.h"
#include "platform/text_encoding.h"
#include "platform/win32_error.h"
#include "platform/win32_handle.h"

namespace keldo::platform {

namespace {

bool is_missing(DWORD code) {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

// The folder must exist as a real folder, not as a junction or symbolic link.
FileStatus check_folder(const std::filesystem::path& folder, std::string& error) {
    if (folder.empty()) return FileStatus::Ok;
    const DWORD attributes = GetFileAttributesW(folder.wstring().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        error = "cannot open the folder " + path_to_utf8(folder) + ": " + win32_error_text(code);
        return is_missing(code) ? FileStatus::Missing : FileStatus::Error;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        error = "the folder " + path_to_utf8(folder) + " is a reparse point";
        return FileStatus::Link;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = path_to_utf8(folder) + " is not a folder";
        return FileStatus::Error;
    }
    return FileStatus::Ok;
}

// Opens the entry itself (FILE_FLAG_OPEN_REPARSE_POINT) and refuses it unless it is a plain
// file on disk.
Handle open_checked(const std::filesystem::path& path, DWORD access, DWORD share, DWORD disposition,
                    FileStatus& status, std::string& error) {
    status = check_folder(path.parent_path(), error);
    if (status != FileStatus::Ok) return {};
    Handle file(CreateFileW(path.wstring().c_str(), access, share, nullptr, disposition,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) {
        const DWORD code = GetLastError();
        status = is_missing(code) ? FileStatus::Missing : FileStatus::Error;
        error = "cannot open " + path_to_utf8(path) + ": " + win32_error_text(code);
        return {};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) {
        status = FileStatus::Error;
        error = "cannot open " + path_to_utf8(path) + ": " + win32_error_text(GetLastError());
        return {};
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        status = FileStatus::Link;
        error = path_to_utf8(path) + " is a reparse point";
        return {};
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        GetFileType(file.get()) != FILE_TYPE_DISK) {
        status = FileStatus::Error;
        error = path_to_utf8(path) + " is not a regular file";
        return {};
    }
    status = FileStatus::Ok;
    return file;
}

class WinAppendFile final : public AppendFile {
public:
    explicit WinAppendFile(Handle file) : file_(std::move(file)) {}

    bool write(std::string_view bytes) override {
        const char* p = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
            DWORD written = 0;
            if (!WriteFile(file_.get(), p, chunk, &written, nullptr) || written == 0) return false;
            p += written;
            left -= written;
        }
        return true;
    }

private:
    Handle file_;
};

}  // namespace

FileContent read_own_file(const std::filesystem::path& path, std::size_t max_bytes) {
    FileContent result;
    Handle file =
        open_checked(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     OPEN_EXISTING, result.status, result.error);
    if (!file) return result;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) {
        result.status = FileStatus::Error;
        result.error =
            "cannot read " + path_to_utf8(path) + ": " + win32_error_text(GetLastError());
        return result;
    }
    if (static_cast<unsigned long long>(size.QuadPart) > max_bytes) {
        result.status = FileStatus::TooLarge;
        result.error =
            path_to_utf8(path) + " is larger than " + std::to_string(max_bytes) + " bytes";
        return result;
    }
    // One byte beyond the size tells a file that grew while it was read.
    result.bytes.resize(static_cast<std::size_t>(size.QuadPart) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == result.bytes.size()) {
            if (filled > max_bytes) break;
            result.bytes.resize(std::min(max_bytes + 1, filled * 2 + 4096));
        }
        DWORD got = 0;
        const DWORD want =
            static_cast<DWORD>(std::min<std::size_t>(result.bytes.size() - filled, 1u << 30));
        if (!ReadFile(file.get(), result.bytes.data() + filled, want, &got, nullptr)) {
            result.status = FileStatus::Error;
            result.error =
                "cannot read " + path_to_utf8(path) + ": " + win32_error_text(GetLastError());
            result.bytes.clear();
            return result;
        }
        if (got == 0) break;
        filled += got;
    }
    if (filled > max_bytes) {
        result.status = FileStatus::TooLarge;
        result.error =
            path_to_utf8(path) + " is larger than " + std::to_string(max_bytes) + " bytes";
        result.bytes.clear();
        return result;
    }
    result.bytes.resize(filled);
    result.status = FileStatus::Ok;
    return result;
}

FileStatus list_own_folder(const std::filesystem::path& folder, std::string_view prefix,
                           const std::function<void(std::string_view name)>& take,
                           std::string* error) {
    std::string why;
    const FileStatus status = check_folder(folder, why);
    if (status != FileStatus::Ok) {
        if (error) *error = why;
        return status;
    }
    // The system's search by name finds the names that begin with the prefix without handing
    // over the others. Its matching ignores case and also looks at short (8.3) names, so each
    // name found is checked against the prefix once more. Only letters, digits, '-' and '_'
    // go into the pattern (a point, a space or a wildcard means more there); any other
    // prefix is searched with '*' alone.
    std::wstring pattern_prefix = widen(prefix);
    const bool plain = std::all_of(pattern_prefix.begin(), pattern_prefix.end(), [](wchar_t c) {
        return c >= 0x80 || (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') ||
               (c >= L'A' && c <= L'Z') || c == L'-' || c == L'_';
    });
    if (!plain) pattern_prefix.clear();
    const std::wstring pattern = (folder / (pattern_prefix + L"*")).wstring();
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) return FileStatus::Ok;  // nothing in it
        if (error) *error = "cannot list " + path_to_utf8(folder) + ": " + win32_error_text(code);
        return is_missing(code) ? FileStatus::Missing : FileStatus::Error;
    }
    const std::unique_ptr<void, BOOL(WINAPI*)(HANDLE)> closer(search, &FindClose);
    do {
        if (found.dwFileAttributes &
            (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) {
            continue;
        }
        const std::string name = narrow(found.cFileName);
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        take(name);
    } while (FindNextFileW(search, &found));
    // A listing cut short is no listing: a name left out would be a backup passed over.
    const DWORD code = GetLastError();
    if (code != ERROR_NO_MORE_FILES) {
        if (error) *error = "cannot list " + path_to_utf8(folder) + ": " + win32_error_text(code);
        return FileStatus::Error;
    }
    return FileStatus::Ok;
}

void visit_own_files(const std::filesystem::path& folder, std::span<const std::string> names,
                     std::size_t max_bytes,
                     const std::function<void(std::size_t index, const FileContent& file)>& take) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        take(i, read_own_file(folder / path_from_utf8(names[i]), max_bytes));
    }
}

bool is_link(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.wstring().c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::unique_ptr<AppendFile> open_own_file_for_append(const std::filesystem::path& path,
                                                     std::string* error) {
    FileStatus status = FileStatus::Error;
    std::string why;
    // No FILE_SHARE_DELETE: the file of the running process cannot be deleted under it.
    Handle file = open_checked(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               OPEN_ALWAYS, status, why);
    if (!file) {
        if (error) *error = why;
        return nullptr;
    }
    return std::make_unique<WinAppendFile>(std::move(file));
}

}  // namespace keldo::platform
