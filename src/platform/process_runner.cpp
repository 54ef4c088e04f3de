#include "platform/process_runner.h"

#include <mutex>

namespace keldo::platform {

namespace {

std::mutex& runner_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ProcessRunner>& runner_slot() {
    static std::shared_ptr<ProcessRunner> runner = make_system_process_runner();
    return runner;
}

}  // namespace

ProcessRunner& process_runner() {
    std::lock_guard lock(runner_mutex());
    return *runner_slot();
}

std::shared_ptr<ProcessRunner> install_process_runner(std::shared_ptr<ProcessRunner> runner) {
    std::lock_guard lock(runner_mutex());
    if (!runner) runner = make_system_process_runner();
    std::swap(runner_slot(), runner);
    return runner;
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
