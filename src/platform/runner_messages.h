#pragma once

// The failure texts of the process runner, the same on every system. Internal to the platform
// layer.

#include <chrono>
#include <string>

#include "platform/process_runner.h"

namespace keldo::platform {

inline std::string cannot_start_message(Tool tool, const std::string& reason) {
    return tool_name(tool) + " cannot be started: " + reason;
}

inline std::string timeout_message(Tool tool, std::chrono::milliseconds timeout) {
    const auto ms = timeout.count();
    std::string span;
    if (ms % 1000 == 0) {
        const auto s = ms / 1000;
        span = std::to_string(s) + (s == 1 ? " second" : " seconds");
    } else {
        span = std::to_string(ms) + " ms";
    }
    return tool_name(tool) + " did not finish within " + span + " and was stopped";
}

inline std::string ended_message(Tool tool) {
    return tool_name(tool) + " was stopped: the program is closing";
}

inline std::string closing_message(Tool tool) {
    return cannot_start_message(tool, "the program is closing");
}

}  // namespace keldo::platform
