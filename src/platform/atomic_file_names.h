#pragma once

// The parts of the atomic replacement that do not depend on the system. Internal to the
// platform layer.

#include <filesystem>
#include <string>

namespace keldo::platform {

// "<name>.tmp.<process id>.<16 random hexadecimal digits>".
std::string temporary_name(const std::string& name, unsigned long process_id);

// True the first time it is asked about `folder` in this process: the moment to remove the
// leftovers of killed processes there.
bool first_write_to(const std::filesystem::path& folder);

// Leftovers older than this are no longer being written by anyone.
inline constexpr int kLeftoverAgeSeconds = 60;

}  // namespace keldo::platform
