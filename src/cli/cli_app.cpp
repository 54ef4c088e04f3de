/*
 * Runs one command of the tool and turns its outcome into an exit status. run_cli creates the
 * context and calls dispatch, which answers help and version requests itself and passes other
 * words to the function found by find_command. Errors travel as exceptions up to run_cli, the one
 * place that prints them, so a command can throw at any depth.
 */
#include "cli/cli_app.h"

#include <exception>

#include "cli/command_context.h"
#include "cli/commands.h"
#include "cli/text_table.h"
#include "cli/usage_error.h"

#ifndef KELDO_VERSION
// Used when the build defines no version.
#define KELDO_VERSION "unknown"
#endif

namespace keldo::cli {

namespace {

using CommandFunction = int (*)(CommandContext&, const std::vector<std::string>&);

// Names have to match exactly. A new command needs a line here; until then dispatch reports it as
// unknown.
CommandFunction find_command(const std::string& name) {
    if (name == "list") return run_list;
    if (name == "show") return run_show;
    if (name == "status") return run_status;
    if (name == "apply") return run_apply;
    if (name == "check") return run_check;
    if (name == "restore") return run_restore;
    if (name == "backups") return run_backups;
    if (name == "dns") return run_dns;
    if (name == "info") return run_info;
    if (name == "profile") return run_profile;
    return nullptr;
}

int dispatch(const std::vector<std::string>& args, CommandContext& ctx, std::string& command) {
    if (args.empty()) {
        ctx.err << help_text("");
        return kExitUsage;
    }
    const std::string& first = args.front();
    if (first == "--help" || first == "-h" || first == "help") {
        // Only the word "help" takes a topic: "help apply" prints the text for apply, while
        // "--help apply" prints the general one.
        if (args.size() > 1 && first == "help") {
            const std::string text = help_text(args[1]);
            if (text.empty()) {
                throw UsageError("unknown command '" + args[1] + "'");
            }
            ctx.out << text;
        } else {
            ctx.out << help_text("");
        }
        return kExitOk;
    }
    if (first == "--version") {
        ctx.out << kProgramName << ' ' << KELDO_VERSION << '\n';
        return kExitOk;
    }
    const CommandFunction run = find_command(first);
    if (run == nullptr) {
        // rfind with position 0 can match only at the start, so this tests whether the word begins
        // with a dash.
        throw UsageError(first.rfind('-', 0) == 0 ? "unknown option '" + first + "'"
                                                  : "unknown command '" + first + "'");
    }
    // Set only once the name is known to be valid, so that the hint in run_cli can name the
    // command, as in "apply --help". Before that it stays empty and the hint is the general one.
    command = first;
    return run(ctx, {args.begin() + 1, args.end()});
}

}  // namespace

int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return run_cli(args, out, err, CliEnvironment{});
}

int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const CliEnvironment& env) {
    // Declared outside the try block because the usage error handler reads it.
    std::string command;
    try {
        CommandContext ctx(out, err, env);
        const int status = dispatch(args, ctx, command);
        out.flush();
        return status;
    } catch (const UsageError& e) {
        // Sends out the normal output first, so that it comes before the error message when both
        // streams go to one console.
        out.flush();
        // Each line whole, in one write: the error stream is unbuffered.
        err << (std::string(kProgramName) + ": " + printable(e.what()) + '\n');
        err << ("Try '" + std::string(kProgramName) + (command.empty() ? "" : " " + command) +
                " --help'.\n");
        return kExitUsage;
    } catch (const std::exception& e) {
        out.flush();
        err << (std::string(kProgramName) + ": unexpected error: " + printable(e.what()) + '\n');
        return kExitFailed;
    } catch (...) {
        err << (std::string(kProgramName) + ": unexpected error\n");
        return kExitFailed;
    }
}

}  // namespace keldo::cli
