#include "platform/own_files.h"

#include <cerrno>
#include <cstring>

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

// Opens `name` in the folder without following a link and makes sure it is a regular file.
// O_NONBLOCK keeps a planted pipe from blocking the open; it is harmless for regular files.
int open_in_folder(const OpenFolder& folder, const std::string& name, int flags,
                   const std::filesystem::path& path, FileStatus& status, std::string& error) {
    const int fd = ::openat(folder.fd(), name.c_str(),
                            flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        const int code = errno;
        status = code == ENOENT  ? FileStatus::Missing
                 : code == ELOOP ? FileStatus::Link
                                 : FileStatus::Error;
        error = status == FileStatus::Link
                    ? path_to_utf8(path) + " is a symbolic link"
                    : "cannot open " + path_to_utf8(path) + ": " + std::strerror(code);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        status = FileStatus::Error;
        error = path_to_utf8(path) + " is not a regular file";
        return -1;
    }
    status = FileStatus::Ok;
    return fd;
}

}  // namespace

namespace {

FileContent read_in_folder(const OpenFolder& folder, const std::string& name,
                           const std::filesystem::path& path, std::size_t max_bytes) {
    FileContent result;
    const int fd = open_in_folder(folder, name, O_RDONLY, path, result.status, result.error);
    if (fd < 0) return result;

    struct stat info {};
    ::fstat(fd, &info);
    auto too_large = [&] {
        result.status = FileStatus::TooLarge;
        result.error =
            path_to_utf8(path) + " is larger than " + std::to_string(max_bytes) + " bytes";
        result.bytes.clear();
    };
    if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
        ::close(fd);
        too_large();
        return result;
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
            result.error = "cannot read " + path_to_utf8(path) + ": " + std::strerror(code);
            result.bytes.clear();
            return result;
        }
        filled += static_cast<std::size_t>(n);
        if (static_cast<std::size_t>(n) < wanted) break;
    }
    ::close(fd);
    if (filled > max_bytes) {
        too_large();
        return result;
    }
    result.bytes.resize(filled);
    result.status = FileStatus::Ok;
    return result;
}

}  // namespace

FileContent read_own_file(const std::filesystem::path& path, std::size_t max_bytes) {
    OpenFolder folder(path.parent_path());
    if (!folder) {
        FileContent result;
        result.status = folder.status();
        result.error = folder.error();
        return result;
    }
    return read_in_folder(folder, path.filename().string(), path, max_bytes);
}

std::vector<FileContent> read_own_files(const std::filesystem::path& folder,
                                        const std::vector<std::string>& names,
                                        std::size_t max_bytes) {
    std::vector<FileContent> results(names.size());
    OpenFolder open(folder);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!open) {
            results[i].status = open.status();
            results[i].error = open.error();
            continue;
        }
        results[i] = read_in_folder(open, names[i], folder / names[i], max_bytes);
    }
    return results;
}

FileStatus list_own_folder(const std::filesystem::path& folder,
                           const std::function<void(std::string_view name)>& take,
                           std::string* error) {
    const OpenFolder open(folder);
    if (!open) {
        if (error) *error = open.error();
        return open.status();
    }
    const int copy = ::dup(open.fd());
    DIR* dir = copy < 0 ? nullptr : ::fdopendir(copy);
    if (!dir) {
        if (copy >= 0) ::close(copy);
        if (error) *error = "cannot list " + path_to_utf8(folder) + ": " + std::strerror(errno);
        return FileStatus::Error;
    }
    while (const dirent* entry = ::readdir(dir)) {
        bool plain = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            plain = ::fstatat(open.fd(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISREG(info.st_mode);
        }
        if (plain) take(entry->d_name);
    }
    ::closedir(dir);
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
    const int fd = open_in_folder(folder, path.filename().string(), O_WRONLY | O_APPEND | O_CREAT,
                                  path, status, why);
    if (fd < 0) {
        if (error) *error = why;
        return nullptr;
    }
    return std::make_unique<PosixAppendFile>(fd);
}

}  // namespace keldo::platform
