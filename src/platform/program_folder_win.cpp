/*
 * Finds out how the process was started: the full path of its executable and its command line,
 * split into arguments. Both are asked of Windows on each call and nothing is cached.
 */
#include <windows.h>

#include <shellapi.h>

#include "platform/program_folder.h"
#include "platform/text_encoding.h"

namespace keldo::platform {

std::filesystem::path executable_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // A result as large as the buffer means the path was cut off, so the buffer doubles (260,
        // 520, 1040 characters) until the path and its null fit.
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::vector<std::string> command_line_arguments() {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    if (!argv) return args;
    for (int i = 0; i < count; ++i) args.push_back(narrow(argv[i]));
    // The array and its strings are one block owned by this function, freed only after each
    // argument has been copied.
    LocalFree(argv);
    return args;
}

}  // namespace keldo::platform
