#pragma once

// Per-user data protection: CryptProtectData / CryptUnprotectData on Windows; on Linux a
// libsodium secretbox with a random per-user key kept in a mode-0600 file in the user's
// configuration folder. Plain bytes never unprotect: protection is never the identity.

#include <cstdint>
#include <optional>
#include <vector>

namespace keldo::platform {

using Bytes = std::vector<std::uint8_t>;

std::optional<Bytes> protect_data(const Bytes& plain);
std::optional<Bytes> unprotect_data(const Bytes& blob);

// True when `blob` has the shape of a protected blob of this system (a DPAPI blob, or the
// stand-in's), whether or not this user can unprotect it.
bool looks_protected(const Bytes& blob);

}  // namespace keldo::platform
