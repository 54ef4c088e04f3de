#pragma once

// Hostile content for the loaders' tests: documents nested far too deep, objects with very
// many keys, files far too large.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace keldo::testing {

// `depth` arrays inside each other, the innermost holding 1: depth 3 is "[[[1]]]".
std::string nested_arrays(std::size_t depth);

// {"<prefix>0": 0, "<prefix>1": 1, ...}
std::string object_with_keys(std::size_t count, const std::string& prefix = "k");

void write_file(const std::filesystem::path& path, const std::string& text);
std::string read_file(const std::filesystem::path& path);

// A file of `size` bytes that begins with `start` and takes no room on disk where the file
// system allows (the rest is zeros).
void write_sparse_file(const std::filesystem::path& path, std::uintmax_t size,
                       const std::string& start = "{\"k\": \"");

}  // namespace keldo::testing
