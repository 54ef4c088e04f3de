#pragma once

// What every command works with: the output streams, the engine filled with the catalog, and
// the checks that turn a bad word on the command line into a usage error.

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "cli/parsed_arguments.h"
#include "core/json.h"
#include "core/tweak_engine.h"
#include "platform/registry_user_hive.h"

namespace keldo::cli {

class CommandContext {
public:
    CommandContext(std::ostream& out, std::ostream& err, const CliEnvironment& env);

    std::ostream& out;
    std::ostream& err;

    // Created with the catalog on first use.
    TweakEngine& engine();

    // Throws UsageError naming the id when it is not in the catalog.
    const BaseTweak& require_tweak(const std::string& id);
    // Each id once, in the order first given. Throws UsageError naming every unknown id.
    std::vector<std::string> require_tweaks(const std::vector<std::string>& ids);
    // The same for a command that works with these tweaks only: the engine, when this makes
    // it, holds just them, so the rest of the catalog is neither registered nor logged.
    std::vector<std::string> use_tweaks(const std::vector<std::string>& ids);

    // Connects to the registry and the tools; on failure prints why and returns false.
    bool connect_system();

    // The option of every command that reads or changes per-user settings: whose settings,
    // "interactive" (the default), "self" or a SID.
    static inline const OptionDef kForUserOption{"--for-user", true};
    // After connect_system: chooses the user from `parsed`'s --for-user, says on the error
    // stream when that is not simply the one who runs the tool, and acts for them until the
    // command ends. Throws UsageError for an unknown word or a malformed SID; prints why and
    // returns false when that user cannot be acted for.
    bool act_for_user(const ParsedArguments& parsed);

    // Pretty-printed, everything outside ASCII escaped, so any console shows it intact.
    void print_json(const Json& value);
    // "keldos-optimizer-cli: <message>" on the error stream.
    void print_error(const std::string& message);

private:
    const CliEnvironment& env_;
    std::unique_ptr<TweakEngine> engine_;
    std::optional<platform::ScopedUserHive> acting_for_;
};

}  // namespace keldo::cli
