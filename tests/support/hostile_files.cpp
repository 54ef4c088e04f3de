/*
 * Builds deeply nested or many-keyed JSON text in memory and moves bytes to and from disk in
 * binary mode, so a test knows exactly what a loader will read.
 */
#include "support/hostile_files.h"

#include <fstream>
#include <sstream>

namespace keldo::testing {

std::string nested_arrays(std::size_t depth) {
    std::string text(depth, '[');
    text += '1';
    text.append(depth, ']');
    return text;
}

// A count of 2 gives {"k0": 0, "k1": 1}. The prefix is inserted unescaped, so it must hold no
// quote or backslash.
std::string object_with_keys(std::size_t count, const std::string& prefix) {
    std::string text = "{";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) text += ", ";
        text += "\"" + prefix + std::to_string(i) + "\": " + std::to_string(i);
    }
    text += "}";
    return text;
}

void write_file(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void write_sparse_file(const std::filesystem::path& path, std::uintmax_t size,
                       const std::string& start) {
    // resize_file needs an existing file, so the start is written first.
    write_file(path, start);
    std::filesystem::resize_file(path, size);
}

}  // namespace keldo::testing
