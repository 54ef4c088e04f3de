#pragma once

// Creates a Windows System Restore point through PowerShell's Checkpoint-Computer.

#include <string>
#include <utility>

namespace keldo {

class RestorePointManager {
public:
    static constexpr const char* DESCRIPTION = "KELDO'S OPTIMIZER - Pre-tweak restore point";

    // (ok, message)
    std::pair<bool, std::string> create_restore_point(const std::string& description = {});
};

}  // namespace keldo
