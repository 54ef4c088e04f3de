#pragma once

// Base64 with the standard alphabet and "=" padding.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keldo {

std::string base64_encode(const std::vector<std::uint8_t>& bytes);

// Strict: only the standard alphabet, padding only at the end, length a multiple of four.
// Anything else is not base64 and gives nothing.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace keldo
