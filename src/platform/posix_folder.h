#pragma once

// A folder of the program opened without following a link, so the files in it can be opened
// relative to it (openat) and no link swapped in for the folder later can redirect them.
// Internal to the platform layer; POSIX only.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/own_files.h"
#include "platform/text_encoding.h"

namespace keldo::platform {

// Writes all of `bytes`, going on after a short write or an interruption; false on an error.
inline bool write_all(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

class OpenFolder {
public:
    // An empty path is the current folder.
    explicit OpenFolder(const std::filesystem::path& folder) : path_(folder) {
        const char* name = folder.empty() ? "." : folder.c_str();
        fd_ = ::open(name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ >= 0) return;
        const int code = errno;
        struct stat info {};
        if (code == ELOOP || (::lstat(name, &info) == 0 && S_ISLNK(info.st_mode))) {
            status_ = FileStatus::Link;
            error_ = "the folder " + path_to_utf8(folder) + " is a symbolic link";
        } else {
            status_ = code == ENOENT ? FileStatus::Missing : FileStatus::Error;
            error_ = "cannot open the folder " + path_to_utf8(folder) + ": " + std::strerror(code);
        }
    }
    ~OpenFolder() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    explicit operator bool() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    FileStatus status() const { return status_; }
    const std::string& error() const { return error_; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    FileStatus status_ = FileStatus::Ok;
    std::string error_;
};

}  // namespace keldo::platform
