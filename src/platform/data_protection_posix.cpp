// Data protection on Linux: a libsodium secretbox under a random key that belongs to the user.
// The key lives in the user's configuration folder (never beside the program, whose folder
// may be shared or copied), in a file only the user can read.
//
// Blob layout: the 4-byte magic "KDP1", the 24-byte nonce, then the secretbox (16-byte tag and
// the cipher text).

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/data_protection.h"

namespace keldo::platform {

namespace {

constexpr std::uint8_t kMagic[4] = {'K', 'D', 'P', '1'};
constexpr std::size_t kHeader = sizeof(kMagic) + crypto_secretbox_NONCEBYTES;

std::filesystem::path key_path() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".config";
    } else {
        return {};
    }
    return base / "keldos-optimizer" / "data_protection.key";
}

bool read_key(const std::filesystem::path& path, Bytes& key) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && (info.st_mode & 077) != 0) {
        // Someone widened the rights; the key is only worth something while it stays private.
        ::fchmod(fd, 0600);
    }
    key.assign(crypto_secretbox_KEYBYTES, 0);
    std::size_t got = 0;
    while (got < key.size()) {
        const ssize_t n = ::read(fd, key.data() + got, key.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return got == key.size();
}

// Creates the key file with a fresh random key. Two processes may race; the loser reads the
// winner's key, because the file appears complete or not at all (link of a finished file).
bool create_key(const std::filesystem::path& path, Bytes& key) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return false;
    ::chmod(path.parent_path().c_str(), 0700);
    key.assign(crypto_secretbox_KEYBYTES, 0);
    randombytes_buf(key.data(), key.size());
    const std::string temp = path.string() + ".new." + std::to_string(::getpid());
    const int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const bool written =
        ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    const bool linked = written && ::link(temp.c_str(), path.c_str()) == 0;
    ::unlink(temp.c_str());
    if (linked) return true;
    return read_key(path, key);
}

std::mutex& key_mutex() {
    static std::mutex mutex;
    return mutex;
}

bool load_key(bool create, Bytes& key) {
    if (sodium_init() < 0) return false;
    const auto path = key_path();
    if (path.empty()) return false;
    std::lock_guard lock(key_mutex());
    if (read_key(path, key)) return true;
    return create && create_key(path, key);
}

}  // namespace

std::optional<Bytes> protect_data(const Bytes& plain) {
    Bytes key;
    if (!load_key(true, key)) return std::nullopt;
    Bytes blob(kHeader + crypto_secretbox_MACBYTES + plain.size());
    std::memcpy(blob.data(), kMagic, sizeof(kMagic));
    std::uint8_t* nonce = blob.data() + sizeof(kMagic);
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(blob.data() + kHeader, plain.data(), plain.size(), nonce, key.data());
    sodium_memzero(key.data(), key.size());
    return blob;
}

std::optional<Bytes> unprotect_data(const Bytes& blob) {
    if (!looks_protected(blob)) return std::nullopt;
    Bytes key;
    // Without a key nothing this user protected can exist; do not create one just to fail.
    if (!load_key(false, key)) return std::nullopt;
    Bytes plain(blob.size() - kHeader - crypto_secretbox_MACBYTES);
    const int rc =
        crypto_secretbox_open_easy(plain.data(), blob.data() + kHeader, blob.size() - kHeader,
                                   blob.data() + sizeof(kMagic), key.data());
    sodium_memzero(key.data(), key.size());
    if (rc != 0) return std::nullopt;
    return plain;
}

bool looks_protected(const Bytes& blob) {
    return blob.size() >= kHeader + crypto_secretbox_MACBYTES &&
           std::memcmp(blob.data(), kMagic, sizeof(kMagic)) == 0;
}

}  // namespace keldo::platform
