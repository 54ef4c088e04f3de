#pragma once

// The companion command-line tool: list, show, status, apply, restore and backups over the
// same engine and catalog as the program.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/tweak_engine.h"

namespace keldo::cli {

enum ExitCode : int {
    kExitOk = 0,      // everything asked for succeeded
    kExitFailed = 1,  // an operation failed
    kExitUsage = 2,   // a usage error or an unknown tweak id
};

inline constexpr const char* kProgramName = "keldos-optimizer-cli";

struct CliEnvironment {
    // Builds the tweaks the tool offers. Empty: the built-in catalog.
    std::function<TweakList()> make_catalog;
    // Connects the process to the registry and the system tools before a command that reads or
    // changes the system. Returns an empty text on success, otherwise why it failed. Empty:
    // the backends already installed are used.
    std::function<std::string()> connect_system;
};

// `args` are the words after the program name. Normal output goes to `out`; progress,
// warnings and errors go to `err`. Never throws; returns the exit status.
int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const CliEnvironment& env);

}  // namespace keldo::cli
