#pragma once

// One function per command. Each parses its own arguments (throwing UsageError for a bad
// word), prints to the context's streams and returns the exit status.

#include <string>
#include <vector>

#include "cli/command_context.h"
#include "cli/parsed_arguments.h"

namespace keldo::cli {

int run_list(CommandContext& ctx, const std::vector<std::string>& args);
int run_show(CommandContext& ctx, const std::vector<std::string>& args);
int run_status(CommandContext& ctx, const std::vector<std::string>& args);
int run_apply(CommandContext& ctx, const std::vector<std::string>& args);
int run_restore(CommandContext& ctx, const std::vector<std::string>& args);
int run_backups(CommandContext& ctx, const std::vector<std::string>& args);
int run_dns(CommandContext& ctx, const std::vector<std::string>& args);
int run_info(CommandContext& ctx, const std::vector<std::string>& args);
int run_profile(CommandContext& ctx, const std::vector<std::string>& args);

// The help text of a command, or empty when there is no such command; "" gives the overview.
std::string help_text(const std::string& command);

}  // namespace keldo::cli
