#pragma once

// Connects the program to this machine: installs the registry backend (the Win32 registry on
// Windows, elsewhere the registry stand-in kept in registry.json in the program folder) and
// the real process runner. The window and the command-line tool both start through here.

#include <filesystem>
#include <string>

namespace keldo {

// Returns an empty text on success, else what went wrong, naming the file. A stand-in file
// that cannot be read is refused and left untouched: nothing at all is installed, so no later
// write can replace the user's file with an empty registry.
std::string connect_to_system(const std::filesystem::path& program_folder);

}  // namespace keldo
