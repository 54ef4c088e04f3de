#pragma once

// Whether the process runs elevated, and the restart through the elevation prompt.

#include <functional>
#include <string>
#include <vector>

namespace keldo {

bool is_admin();

// With rights: true. Otherwise asks the shell to start the program elevated; on acceptance
// and with `exit_current`, runs the quit hook and ends the process with exit code 0.
bool request_admin(const std::vector<std::string>& extra_args = {}, bool exit_current = true);

// Whether this system can restart the program elevated at all.
bool can_request_elevation();

// The same request, with the reason it did not lead to a restart: empty when it did (or the
// rights are there), otherwise one sentence for the user.
std::string request_admin_explained(const std::vector<std::string>& extra_args = {},
                                    bool exit_current = true);

bool elevate_if_needed(const std::string& reason = {});
std::string get_admin_status_message();

// The parameter text for the elevated instance: the absolute program path and every
// argument, each quoted so that CommandLineToArgvW parses it back unchanged.
std::string build_elevation_parameters(const std::vector<std::string>& command_line,
                                       const std::vector<std::string>& extra_args);

// Called just before the process ends after an accepted elevation request (the interface
// installs one that asks the application to quit). Errors it throws are ignored.
void set_elevation_quit_hook(std::function<void()> hook);

// How the process ends after an accepted request; replaceable so tests can observe it.
void set_process_exit_function(std::function<void(int)> exit_fn);

}  // namespace keldo
