#pragma once

// Coordination between processes that share one file (the registry stand-in): an exclusive
// lock on a lock file beside it, and a stamp that tells whether the file was replaced since a
// process last read it. Internal to the platform layer.

#include <cstdint>
#include <filesystem>
#include <string>

namespace keldo::platform {

class FileLock {
public:
    FileLock() = default;
    ~FileLock() { unlock(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Creates the lock file when missing (never through a link) and waits until this process
    // holds the lock. False with a reason when the lock file cannot be opened.
    bool lock(const std::filesystem::path& lock_file, std::string* error = nullptr);
    void unlock();
    bool held() const { return handle_ != kNone; }

private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t handle_ = kNone;  // a descriptor on POSIX, a HANDLE on Windows
};

// The identity of a file as far as a reader cares: it changes whenever the file is replaced
// or rewritten.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // in the system's own unit

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The entry itself, not what a link points to.
FileStamp file_stamp(const std::filesystem::path& path);

}  // namespace keldo::platform
