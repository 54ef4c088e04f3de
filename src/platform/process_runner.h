#pragma once

// Runs the Windows command-line tools the program uses: no command shell, no console window,
// output and error captured separately, a time-out after which the tool is killed.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/replaceable.h"

namespace keldo::platform {

enum class Tool { Sc, PowerShell, Netsh, Ipconfig };

// The most of each stream that a run keeps: far above what the tools write (kilobytes), and
// low enough that a tool flooding its output cannot exhaust the program's memory. What follows
// is read (so the tool is not stalled) and dropped.
inline constexpr std::size_t kMaxToolOutputBytes = std::size_t{8} << 20;

struct ProcessResult {
    bool started = false;    // the tool could be started
    bool timed_out = false;  // the tool was killed at the time-out
    int exit_code = -1;      // meaningful when started and not timed out
    std::string out;         // standard output, decoded (invalid bytes become U+FFFD)
    std::string err;         // standard error, decoded likewise
    std::string failure;     // description when !started or timed_out, empty otherwise
    // Bytes of each stream beyond kMaxToolOutputBytes, read and dropped.
    std::uint64_t out_dropped = 0;
    std::uint64_t err_dropped = 0;

    bool ok() const { return started && !timed_out && exit_code == 0; }
    bool output_cut() const { return out_dropped > 0 || err_dropped > 0; }
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    virtual ProcessResult run(Tool tool, const std::vector<std::string>& args,
                              std::chrono::milliseconds timeout) = 0;
    // For a program that is closing: every tool this runner is running is stopped at once, as
    // at its time-out, and every later run fails to start. Callable from any thread.
    virtual void end_all() {}
};

// The runner in use; by default the real one. Shared: a caller holding it keeps it alive even
// if another is installed meanwhile.
Replaceable<ProcessRunner>& process_runner_slot();
std::shared_ptr<ProcessRunner> process_runner();
// Installs `runner` (nullptr: the real one) and returns the previous one.
std::shared_ptr<ProcessRunner> install_process_runner(std::shared_ptr<ProcessRunner> runner);

using ScopedProcessRunner = ScopedBackend<ProcessRunner, &process_runner_slot>;

// The real runner. Each tool is started by its absolute path: on Windows in the system folder
// (GetSystemDirectoryW), never found by search, because the program's own folder is
// user-writable. `tool_folder`, when not empty, replaces that folder (tests put fake tools
// there). On Linux without a tool folder no tool exists and every run reports that the tool
// cannot be started, as on a Windows machine without it.
std::shared_ptr<ProcessRunner> make_system_process_runner(std::filesystem::path tool_folder = {});

// The absolute path at which the real runner looks for a tool.
std::filesystem::path tool_path(Tool tool, const std::filesystem::path& tool_folder = {});

// Quotes one argument by the rules CommandLineToArgvW parses back: between double quotes when
// it is empty or holds white space or a quote (or always, with `always`), with the backslashes
// before a quote and at the end doubled and each inner quote escaped.
std::string quote_windows_argument(const std::string& arg, bool always = false);

// The tool's name as the user knows it ("sc", "powershell", "netsh", "ipconfig").
std::string tool_name(Tool tool);

}  // namespace keldo::platform
