#pragma once

// Proof Key for Code Exchange (RFC 7636) with the S256 method, and the random values of a
// sign-in flow. Randomness comes from the operating system's secure source.

#include <cstddef>
#include <string>
#include <string_view>

namespace keldo {

struct Pkce {
    std::string verifier;   // 86 characters: 64 random bytes, base64url without padding
    std::string challenge;  // 43 characters: base64url of SHA-256 of the verifier
};

Pkce make_pkce();

// base64url without padding of SHA-256 of the verifier's ASCII bytes.
std::string pkce_challenge(std::string_view verifier);

// base64url without padding of `bytes` random bytes (the `state` value takes 16: 22 characters).
std::string random_base64url(std::size_t bytes);

// Compares without an early exit, so the time taken says nothing about where they differ.
bool equal_in_constant_time(std::string_view a, std::string_view b);

}  // namespace keldo
