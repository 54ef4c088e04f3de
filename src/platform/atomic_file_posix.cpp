/*
 * Replaces a file through a temporary sibling: open the folder, create the temporary file, write,
 * flush, close, rename. Once the folder is open, the file steps go through its descriptor, so they
 * stay in that folder even if its path is renamed meanwhile. A failure after the temporary file
 * exists removes it and leaves the target alone.
 */
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/atomic_file_names.h"
#include "platform/posix_folder.h"
#include "platform/text_encoding.h"

namespace keldo::platform {

namespace {

std::string errno_text(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Temporary files of killed processes: only this program's own pattern, only regular files,
// only when nobody has touched them for a minute.
void remove_leftovers(const OpenFolder& folder) {
    // closedir also closes the descriptor given to fdopendir, so it gets a duplicate and the
    // caller's stays open for the write that follows.
    const int copy = ::dup(folder.fd());
    if (copy < 0) return;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return;
    }
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!is_atomic_write_leftover_name(entry->d_name)) continue;
        struct stat info {};
        if (::fstatat(folder.fd(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // A file last modified 59 seconds ago stays, one of 60 seconds goes. A time in the future
        // gives a negative age and stays too.
        if (!S_ISREG(info.st_mode) || now - info.st_mtime < kLeftoverAgeSeconds) continue;
        ::unlinkat(folder.fd(), entry->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace

bool write_file_atomically(const std::filesystem::path& target, std::string_view content,
                           std::string* error, const AtomicWriteOptions& options) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    const std::filesystem::path folder = target.parent_path();
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") {
        return fail(path_to_utf8(target) + " does not name a file");
    }
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) return fail("cannot create " + path_to_utf8(folder) + ": " + ec.message());
    }
    const OpenFolder dir(folder);
    if (!dir) return fail(dir.error());
    if (first_write_to(folder)) remove_leftovers(dir);

    // A new file gets the usual mode (0666 less the umask); a replaced file keeps its mode, so
    // a file the user tightened stays tight.
    mode_t mode = 0666;
    bool replacing = false;
    struct stat existing {};
    // A directory of this name passes here; renameat refuses it later and the temporary file is
    // removed.
    if (::fstatat(dir.fd(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(existing.st_mode)) return fail(path_to_utf8(target) + " is a symbolic link");
        if (S_ISREG(existing.st_mode)) {
            replacing = true;
            mode = existing.st_mode & 07777;
        }
    }

    std::string temp;
    int fd = -1;
    // O_EXCL fails with EEXIST when the name is taken, and only then is another random name tried.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temp = temporary_name(name, static_cast<unsigned long>(::getpid()));
        fd = ::openat(dir.fd(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(errno_text("cannot create " + path_to_utf8(folder / temp)));
    // openat applied the umask: with 022, a mode of 0664 was created as 0644. fchmod sets the full
    // old mode.
    if (replacing) ::fchmod(fd, mode);

    bool ok = write_all(fd, content);
    // The text is built at once, because the close and unlinkat below may overwrite errno.
    std::string why = ok ? std::string() : errno_text("cannot write");
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        why = errno_text("cannot flush");
    }
    // Closes after a failed write as well, but the first failure keeps its reason.
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = errno_text("cannot close");
    }
    if (ok && ::renameat(dir.fd(), temp.c_str(), dir.fd(), name.c_str()) != 0) {
        ok = false;
        why = errno_text("cannot replace " + path_to_utf8(target));
    }
    if (!ok) {
        ::unlinkat(dir.fd(), temp.c_str(), 0);
        return fail(why);
    }
    // The new file is already in place, so this flush does not alter the result.
    if (options.flush_folder) ::fsync(dir.fd());
    return true;
}

}  // namespace keldo::platform
