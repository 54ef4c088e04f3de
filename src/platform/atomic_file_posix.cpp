#include "platform/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace keldo::platform {

namespace {

std::string errno_text(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

bool write_all(int fd, std::string_view content) {
    const char* p = content.data();
    std::size_t left = content.size();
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

}  // namespace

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
        if (ec) return fail("cannot create " + folder.string() + ": " + ec.message());
    }

    static std::atomic<unsigned> counter{0};
    const std::filesystem::path temp =
        target.string() + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);

    // A new file gets the usual mode (0666 less the umask); a replaced file keeps its mode, so
    // a file the user tightened stays tight.
    mode_t mode = 0666;
    struct stat existing {};
    const bool replacing = ::stat(target.c_str(), &existing) == 0;
    if (replacing) mode = existing.st_mode & 07777;

    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return fail(errno_text(("cannot create " + temp.string()).c_str()));
    if (replacing) ::fchmod(fd, mode);

    bool ok = write_all(fd, content);
    std::string why = ok ? std::string() : errno_text("cannot write");
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        why = errno_text("cannot flush");
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = errno_text("cannot close");
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        why = errno_text(("cannot replace " + target.string()).c_str());
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return fail(why);
    }
    // Make the rename itself durable.
    const int dir =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace keldo::platform
