/*
 * Takes the executable's path and the arguments from /proc/self; what cannot be read comes back
 * empty.
 */
#include <fstream>
#include <iterator>

#include "platform/program_folder.h"

namespace keldo::platform {

std::filesystem::path executable_path() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

std::vector<std::string> command_line_arguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::string current;
    for (char c : raw) {
        if (c == '\0') {
            // Each argument ends with a zero byte, so empty ones count too: the bytes a, 0, 0, b,
            // 0 give "a", "" and "b".
            args.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) args.push_back(std::move(current));
    return args;
}

}  // namespace keldo::platform
