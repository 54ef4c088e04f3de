/*
 * Keeps the runner in use in one process-wide slot, and builds the tool names and quoted arguments
 * that messages and command lines are made of.
 */
#include "platform/process_runner.h"

namespace keldo::platform {

Replaceable<ProcessRunner>& process_runner_slot() {
    // Constructed once, on the first call, even when several threads make that call together.
    static Replaceable<ProcessRunner> slot([] { return make_system_process_runner(); });
    return slot;
}

std::shared_ptr<ProcessRunner> process_runner() {
    return process_runner_slot().current();
}

std::shared_ptr<ProcessRunner> install_process_runner(std::shared_ptr<ProcessRunner> runner) {
    return process_runner_slot().install(std::move(runner));
}

std::string tool_name(Tool tool) {
    switch (tool) {
        case Tool::Sc: return "sc";
        case Tool::PowerShell: return "powershell";
        case Tool::Netsh: return "netsh";
        case Tool::Ipconfig: return "ipconfig";
    }
    return "tool";
}

std::string quote_windows_argument(const std::string& arg, bool always) {
    if (!always && !arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
        return arg;
    }
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Backslashes before a quote are escapes: double them, then escape the quote.
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out.push_back(c);
    }
    // Trailing backslashes precede the closing quote, so they are doubled too.
    out.append(backslashes * 2, '\\');
    out.push_back('"');
    return out;
}

}  // namespace keldo::platform
