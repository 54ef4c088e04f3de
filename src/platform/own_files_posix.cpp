#include "platform/own_files.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_folder.h"
#include "platform/text_encoding.h"

namespace keldo::platform {

namespace {

class PosixAppendFile final : public AppendFile {
public:
    explicit PosixAppendFile(int fd) : fd_(fd) {}
    ~PosixAppendFile() override { ::close(fd_); }

    bool write(std::string_view bytes) override { return write_all(fd_, bytes); }

private:
    int fd_;
};

std::string shown_path(const OpenFolder& folder, std::string_view name) {
    return path_to_utf8(folder.path() / std::filesystem::path(name));
}

// Opens `name` in the folder without following a link and makes sure it is a regular file;
// `info` receives what fstat said of it. O_NONBLOCK keeps a planted pipe from blocking the
// open; it is harmless for regular files. The path for a message is only made on failure.
int open_in_folder(const OpenFolder& folder, const char* name, int flags, struct stat& info,
                   FileStatus& status, std::string& error) {
    const int fd =
        ::openat(folder.fd(), name, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        const int code = errno;
        status = code == ENOENT  ? FileStatus::Missing
                 : code == ELOOP ? FileStatus::Link
                                 : FileStatus::Error;
        error = status == FileStatus::Link
                    ? shown_path(folder, name) + " is a symbolic link"
                    : "cannot open " + shown_path(folder, name) + ": " + std::strerror(code);
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        status = FileStatus::Error;
        error = shown_path(folder, name) + " is not a regular file";
        return -1;
    }
    status = FileStatus::Ok;
    return fd;
}

// Reads the file into `result`, whose buffer is reused: its capacity is kept from one file to
// the next.
void read_in_folder(const OpenFolder& folder, const char* name, std::size_t max_bytes,
                    FileContent& result) {
    result.bytes.clear();
    result.error.clear();
    struct stat info {};
    const int fd = open_in_folder(folder, name, O_RDONLY, info, result.status, result.error);
    if (fd < 0) return;

    auto too_large = [&] {
        result.status = FileStatus::TooLarge;
        result.error =
            shown_path(folder, name) + " is larger than " + std::to_string(max_bytes) + " bytes";
        result.bytes.clear();
    };
    if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
        ::close(fd);
        too_large();
        return;
    }
    // One byte more than the size tells a file that grew while it was read; a read that
    // returns less than asked has reached the end of a regular file.
    result.bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == result.bytes.size()) {
            if (filled > max_bytes) break;
            result.bytes.resize(std::min(max_bytes + 1, filled * 2 + 4096));
        }
        const std::size_t wanted = result.bytes.size() - filled;
        const ssize_t n = ::read(fd, result.bytes.data() + filled, wanted);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(fd);
            result.status = FileStatus::Error;
            result.error = "cannot read " + shown_path(folder, name) + ": " + std::strerror(code);
            result.bytes.clear();
            return;
        }
        filled += static_cast<std::size_t>(n);
        if (static_cast<std::size_t>(n) < wanted) break;
    }
    ::close(fd);
    if (filled > max_bytes) {
        too_large();
        return;
    }
    result.bytes.resize(filled);
    result.status = FileStatus::Ok;
}

}  // namespace

FileContent read_own_file(const std::filesystem::path& path, std::size_t max_bytes) {
    FileContent result;
    OpenFolder folder(path.parent_path());
    if (!folder) {
        result.status = folder.status();
        result.error = folder.error();
        return result;
    }
    read_in_folder(folder, path.filename().c_str(), max_bytes, result);
    return result;
}

void visit_own_files(const std::filesystem::path& folder, std::span<const std::string> names,
                     std::size_t max_bytes,
                     const std::function<void(std::size_t index, const FileContent& file)>& take) {
    const OpenFolder open(folder);
    FileContent file;
    if (!open) {
        file.status = open.status();
        file.error = open.error();
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (open) read_in_folder(open, names[i].c_str(), max_bytes, file);
        take(i, file);
    }
}

FileStatus list_own_folder(const std::filesystem::path& folder, std::string_view prefix,
                           const std::function<void(std::string_view name)>& take,
                           std::string* error) {
    const OpenFolder open(folder);
    if (!open) {
        if (error) *error = open.error();
        return open.status();
    }
    const int copy = ::dup(open.fd());
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(copy < 0 ? nullptr : ::fdopendir(copy),
                                                  &::closedir);
    if (!dir) {
        if (copy >= 0) ::close(copy);
        if (error) *error = "cannot list " + path_to_utf8(folder) + ": " + std::strerror(errno);
        return FileStatus::Error;
    }
    // No name holds a zero byte; past this, strncmp compares exactly the prefix's bytes.
    const bool none = prefix.find('\0') != std::string_view::npos;
    // Most names of a large folder are not wanted: they are passed over on the raw bytes, and
    // only a wanted name of unknown kind costs a system call.
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) break;
        if (none ||
            (!prefix.empty() && std::strncmp(entry->d_name, prefix.data(), prefix.size()) != 0)) {
            continue;
        }
        bool plain = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            plain = ::fstatat(open.fd(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISREG(info.st_mode);
        }
        if (plain) take(entry->d_name);
    }
    // A listing cut short is no listing: a name left out would be a backup passed over.
    const int code = errno;
    if (code != 0) {
        if (error) *error = "cannot list " + path_to_utf8(folder) + ": " + std::strerror(code);
        return FileStatus::Error;
    }
    return FileStatus::Ok;
}

bool is_link(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::unique_ptr<AppendFile> open_own_file_for_append(const std::filesystem::path& path,
                                                     std::string* error) {
    std::string why;
    OpenFolder folder(path.parent_path());
    if (!folder) {
        if (error) *error = folder.error();
        return nullptr;
    }
    FileStatus status = FileStatus::Error;
    struct stat info {};
    const int fd = open_in_folder(folder, path.filename().c_str(), O_WRONLY | O_APPEND | O_CREAT,
                                  info, status, why);
    if (fd < 0) {
        if (error) *error = why;
        return nullptr;
    }
    return std::make_unique<PosixAppendFile>(fd);
}

}  // namespace keldo::platform
