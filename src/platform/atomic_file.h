#pragma once

// Replaces a file atomically: the content goes to a temporary file in the same folder, is
// flushed to disk, and is then renamed over the target. A crash or a full disk leaves either
// the old file or the new one, never half of one.

#include <filesystem>
#include <string>
#include <string_view>

namespace keldo::platform {

// Creates the parent folder when missing. On failure returns false, leaves the old file in
// place and, when `error` is given, stores a readable reason in it.
bool write_file_atomically(const std::filesystem::path& target, std::string_view content,
                           std::string* error = nullptr);

}  // namespace keldo::platform
