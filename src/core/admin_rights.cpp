/*
 * Tells whether the process has administrator rights and restarts it through the elevation prompt
 * when it has not. A request checks the rights first, then whether a prompt exists, then hands the
 * program path and the quoted arguments to the shell. On acceptance it runs the quit hook and ends
 * the process; otherwise the reason travels back as a sentence, which the bool variant reduces to
 * empty or not. The hook and the exit function are shared state behind one mutex, and backend
 * exceptions are turned into "no" or into such a sentence.
 */
#include "core/admin_rights.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "core/logging.h"
#include "platform/admin.h"
#include "platform/process_runner.h"
#include "platform/program_folder.h"
#include "platform/text_encoding.h"

namespace keldo {

namespace {

std::shared_ptr<spdlog::logger> log() {
    return get_logger("Admin");
}

// Guards both functions below. They return references to shared objects, so the lock must be held
// while these are read or assigned. Being local statics, they are built on first use and can be
// set at any point of the start-up.
std::mutex& hook_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void()>& quit_hook() {
    static std::function<void()> hook;
    return hook;
}

std::function<void(int)>& exit_function() {
    // Ends the process at once: no event is processed and no close handler runs. Buffered
    // output is flushed first so the last log lines are not lost.
    static std::function<void(int)> fn = [](int code) {
        std::fflush(nullptr);
        std::_Exit(code);
    };
    return fn;
}

}  // namespace

// A failed check counts as no rights, so callers ask for elevation instead of attempting writes
// that may be refused.
bool is_admin() {
    try {
        return platform::admin_backend()->is_user_an_admin();
    } catch (const std::exception& e) {
        log()->warn("Failed to check admin status: {}", e.what());
        return false;
    }
}

std::string build_elevation_parameters(const std::vector<std::string>& command_line,
                                       const std::vector<std::string>& extra_args) {
    std::string program;
    if (!command_line.empty()) {
        // The error_code overload leaves a path that cannot be made absolute as it was given
        // instead of throwing. A relative path would depend on the current folder of the elevated
        // instance.
        std::error_code ec;
        const auto given = platform::path_from_utf8(command_line.front());
        const auto absolute = std::filesystem::absolute(given, ec);
        program = platform::path_to_utf8(ec ? given : absolute);
    } else {
        program = platform::path_to_utf8(platform::executable_path());
    }

    std::vector<std::string> args = extra_args;
    // Extra arguments replace the original ones, they are not appended. With {"app.exe", "--tab",
    // "my tools"} and no extras, the last two are passed on; with the extra "--apply", only that
    // one is. The size test keeps begin() + 1 within the list.
    if (args.empty() && command_line.size() > 1) {
        args.assign(command_line.begin() + 1, command_line.end());
    }

    // Every argument is quoted so that the elevated instance parses back exactly the same
    // list, inner quotes and trailing backslashes included.
    std::string text = platform::quote_windows_argument(program, true);
    for (const auto& arg : args) {
        text += ' ';
        text += platform::quote_windows_argument(arg, true);
    }
    return text;
}

bool can_request_elevation() {
    try {
        return platform::admin_backend()->can_request_elevation();
    } catch (const std::exception& e) {
        log()->warn("Failed to check whether elevation is possible: {}", e.what());
        return false;
    }
}

// True also when the rights were there already, so it does not by itself mean that a restart is
// under way.
bool request_admin(const std::vector<std::string>& extra_args, bool exit_current) {
    return request_admin_explained(extra_args, exit_current).empty();
}

std::string request_admin_explained(const std::vector<std::string>& extra_args, bool exit_current) {
    try {
        if (is_admin()) return {};
        if (!can_request_elevation()) {
            log()->warn("Elevation requested, but this system has no elevation prompt.");
            return "This system cannot restart the program as Administrator: start it with "
                   "administrator rights instead.";
        }

        const std::string parameters =
            build_elevation_parameters(platform::command_line_arguments(), extra_args);
        const std::string file = platform::path_to_utf8(platform::executable_path());
        const long long answer = platform::admin_backend()->shell_execute_runas(file, parameters);

        // The shell reports success with a value above 32; smaller ones are error codes. So 42
        // goes on to the exit, 5 is a declined prompt, and 2 gives "the system answered 2".
        if (answer > 32) {
            log()->info("Elevation requested. Closing non-admin process.");
            // The caller then has to end this instance itself; until it does, both run side by
            // side.
            if (!exit_current) return {};
            std::function<void()> hook;
            std::function<void(int)> exit_fn;
            {
                // Both functions are copied under the lock and called after it is released. The
                // mutex is not recursive, so a hook that calls one of the setters would otherwise
                // deadlock.
                std::lock_guard lock(hook_mutex());
                hook = quit_hook();
                exit_fn = exit_function();
            }
            if (hook) {
                try {
                    hook();
                } catch (...) {
                    // The process ends anyway; a failing quit request must not stop that.
                }
            }
            exit_fn(0);
            // Reached only when a replaced exit function returns; the default one does not.
            return {};
        }
        log()->warn("UAC elevation cancelled or failed (code {}).", answer);
        // SE_ERR_ACCESSDENIED is what the shell answers when the prompt is declined.
        if (answer == 5) {
            return "The restart as Administrator was declined at the elevation prompt.";
        }
        return "The restart as Administrator failed (the system answered " +
               std::to_string(answer) + ").";
    } catch (const std::exception& e) {
        log()->error("Failed to request elevation: {}", e.what());
        return std::string("The restart as Administrator failed: ") + e.what();
    }
}

bool elevate_if_needed(const std::string& reason) {
    // The reason goes into the log only and is not shown at the prompt.
    if (is_admin()) return true;
    log()->info("Administrator privileges required. Reason: {}",
                reason.empty() ? std::string("system modification") : reason);
    return request_admin();
}

std::string get_admin_status_message() {
    return is_admin() ? "Running with Administrator privileges"
                      : "Running without Administrator privileges";
}

void set_elevation_quit_hook(std::function<void()> hook) {
    std::lock_guard lock(hook_mutex());
    // An empty function removes the hook, since the request tests it before the call.
    quit_hook() = std::move(hook);
}

void set_process_exit_function(std::function<void(int)> exit_fn) {
    std::lock_guard lock(hook_mutex());
    // An empty function brings the default back. Stored as it is, it would throw
    // std::bad_function_call when the process should end.
    if (!exit_fn) {
        exit_function() = [](int code) {
            std::fflush(nullptr);
            std::_Exit(code);
        };
        return;
    }
    exit_function() = std::move(exit_fn);
}

}  // namespace keldo
