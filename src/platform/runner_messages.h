#pragma once

// The failure texts of the process runner and the bounded output buffer, the same on every
// system. Internal to the platform layer.

#include <algorithm>
#include <chrono>
#include <cstdint>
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

// One stream's bytes, kept up to kMaxToolOutputBytes; the rest is only counted.
struct BoundedOutput {
    std::string bytes;
    std::uint64_t dropped = 0;

    void append(const char* data, std::size_t size) {
        const std::size_t room = kMaxToolOutputBytes - std::min(bytes.size(), kMaxToolOutputBytes);
        const std::size_t kept = std::min(room, size);
        bytes.append(data, kept);
        dropped += size - kept;
    }
};

}  // namespace keldo::platform
