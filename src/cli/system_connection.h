#pragma once

// Connects the tool to this machine: the Win32 registry on Windows, elsewhere the registry
// stand-in kept in registry.json in the program folder; and the real process runner.

#include <filesystem>
#include <string>

namespace keldo::cli {

// Returns an empty text on success. A stand-in file that cannot be read is reported and left
// untouched: nothing is installed, so no later write can replace the user's file.
std::string connect_to_system(const std::filesystem::path& program_folder);

}  // namespace keldo::cli
