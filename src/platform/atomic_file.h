#pragma once

// Replaces a file atomically: the content goes to a temporary file in the same folder, is
// flushed to disk, and is then renamed over the target. A crash or a full disk leaves either
// the old file or the new one, never half of one.
//
// The folders are the program's own and writable by the user: a symbolic link or reparse
// point at the folder or at the target is refused (reported as the write's error), never
// followed. Temporary names carry a random part, so a file left by a killed process never
// blocks a later write; such leftovers of this program's own pattern that are older than a
// minute are removed the first time a process writes to their folder.

#include <filesystem>
#include <string>
#include <string_view>

namespace keldo::platform {

struct AtomicWriteOptions {
    // Also flush the folder, so that the rename itself survives a power loss. Without it a
    // power loss may bring back the previous version of the file (never a torn one).
    bool flush_folder = true;
};

// Creates the parent folder when missing. On failure returns false, leaves the old file in
// place and, when `error` is given, stores a readable reason in it.
bool write_file_atomically(const std::filesystem::path& target, std::string_view content,
                           std::string* error = nullptr, const AtomicWriteOptions& options = {});

// Whether `name` is a temporary file name of write_file_atomically (for the tests and for the
// removal of leftovers).
bool is_atomic_write_leftover_name(std::string_view name);

}  // namespace keldo::platform
