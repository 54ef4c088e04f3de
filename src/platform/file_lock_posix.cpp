/*
 * Implements the lock with flock on a descriptor that stays open for as long as the lock is held,
 * and builds the stamp from lstat.
 */
#include "platform/file_lock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_folder.h"
#include "platform/text_encoding.h"

namespace keldo::platform {

bool FileLock::lock(const std::filesystem::path& lock_file, std::string* error) {
    // A second descriptor on the same file would conflict with the lock this object already holds
    // and wait for itself forever.
    unlock();
    const OpenFolder folder(lock_file.parent_path());
    if (!folder) {
        if (error) *error = folder.error();
        return false;
    }
    // O_CLOEXEC matters because a flock lock belongs to the open file description: a program
    // started from here could otherwise keep it alive.
    const int fd = ::openat(folder.fd(), lock_file.filename().c_str(),
                            O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        if (error) {
            *error = errno == ELOOP
                         ? path_to_utf8(lock_file) + " is a symbolic link"
                         : "cannot open " + path_to_utf8(lock_file) + ": " + std::strerror(errno);
        }
        return false;
    }
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        if (error) *error = "cannot lock " + path_to_utf8(lock_file) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    // Stored only once the lock is held, so held() is not true after a failure.
    handle_ = fd;
    return true;
}

void FileLock::unlock() {
    if (handle_ == kNone) return;
    const int fd = static_cast<int>(handle_);
    ::flock(fd, LOCK_UN);
    ::close(fd);
    handle_ = kNone;
}

FileStamp file_stamp(const std::filesystem::path& path) {
    struct stat info {};
    FileStamp stamp;
    if (::lstat(path.c_str(), &info) != 0) return stamp;
    stamp.exists = true;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::uint64_t>(info.st_size);
    // Nanoseconds in one number: 2 s and 5 ns give 2000000005.
    stamp.modified =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

}  // namespace keldo::platform
