#pragma once

// Files in the program's own folders (config/, backups/, logs/ and the registry stand-in beside
// the program). Those folders are writable by the user while the program may run elevated, so
// a symbolic link or reparse point planted there must never redirect a read or a write: the
// file's folder and the file itself are opened without following links, and a link is
// reported as the file's error. Only regular files are read or appended to, so a planted pipe
// or device cannot make the program hang.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keldo::platform {

enum class FileStatus {
    Ok,
    Missing,   // neither the file nor (possibly) its folder exists
    Link,      // the file or its folder is a symbolic link or reparse point
    TooLarge,  // larger than the caller accepts; not read
    Error,     // any other failure (no access, not a regular file, a read error)
};

struct FileContent {
    FileStatus status = FileStatus::Error;
    std::string bytes;
    std::string error;  // readable reason, naming the file, when status is not Ok
};

// Reads the whole file, refusing links (at the file and at its folder) and files larger than
// `max_bytes`.
FileContent read_own_file(const std::filesystem::path& path, std::size_t max_bytes);

// Calls `take` with the name (UTF-8) of each plain file in a folder (links, folders and
// anything else are left out), the folder itself opened without following a link. Cheap for
// many thousand entries: the kind of each entry comes with its name where the system gives
// it, and no name is copied unless `take` copies it. A missing folder gives Missing.
FileStatus list_own_folder(const std::filesystem::path& folder,
                           const std::function<void(std::string_view name)>& take,
                           std::string* error = nullptr);

// The same for the names that begin with `prefix`, byte for byte; the others are passed over
// as they are read, before anything is made of them (on Windows the system's own name search
// leaves most of them out).
FileStatus list_own_folder(const std::filesystem::path& folder, std::string_view prefix,
                           const std::function<void(std::string_view name)>& take,
                           std::string* error = nullptr);

// read_own_file of many files in one folder, the folder opened once; in the order of `names`.
std::vector<FileContent> read_own_files(const std::filesystem::path& folder,
                                        std::span<const std::string> names, std::size_t max_bytes);

// read_own_files for callers that only look at each file once: `take` is called with the
// index in `names` and the file, whose bytes live in one buffer reused from file to file and
// are only valid during the call.
void visit_own_files(const std::filesystem::path& folder, std::span<const std::string> names,
                     std::size_t max_bytes,
                     const std::function<void(std::size_t index, const FileContent& file)>& take);

// True when the entry itself, not what it may point to, is a symbolic link or reparse point.
bool is_link(const std::filesystem::path& path);

// A file opened for appending, created when missing. Writes go straight to the system (no
// buffer in the process), so a record is in the file once write() returns.
class AppendFile {
public:
    virtual ~AppendFile() = default;
    virtual bool write(std::string_view bytes) = 0;
};

// Null with a reason in `error` when the file or its folder is a link, is not a regular file,
// or cannot be opened.
std::unique_ptr<AppendFile> open_own_file_for_append(const std::filesystem::path& path,
                                                     std::string* error = nullptr);

}  // namespace keldo::platform
