#pragma once

// The folder that holds config/, backups/, logs/ and assets/: the executable's folder. Fixed
// once at start; tests point it at a fresh temporary folder.

#include <filesystem>
#include <string>
#include <vector>

namespace keldo::platform {

std::filesystem::path program_folder();
void set_program_folder(std::filesystem::path folder);

// The running executable's absolute path.
std::filesystem::path executable_path();

// The process's command-line arguments, the first being the path by which it was started
// (GetCommandLineW + CommandLineToArgvW on Windows, /proc/self/cmdline elsewhere), UTF-8.
std::vector<std::string> command_line_arguments();

}  // namespace keldo::platform
