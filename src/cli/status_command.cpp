// status: reads the system and tells whether each tweak is in effect.

#include "cli/commands.h"
#include "cli/text_table.h"
#include "cli/tweak_json.h"
#include "cli/usage_error.h"
#include "tweaks/state_reader.h"
#include "tweaks/tweak_facts.h"

namespace keldo::cli {

int run_status(CommandContext& ctx, const std::vector<std::string>& args) {
    const auto parsed =
        ParsedArguments::parse("status", args, {{"--json", false}, CommandContext::kForUserOption});
    if (parsed.help()) {
        ctx.out << help_text("status");
        return kExitOk;
    }

    std::vector<const BaseTweak*> tweaks;
    if (parsed.positionals().empty()) {
        tweaks = ctx.engine().get_all();
    } else {
        for (const auto& id : ctx.require_tweaks(parsed.positionals())) {
            tweaks.push_back(ctx.engine().get(id));
        }
    }
    if (!ctx.connect_system() || !ctx.act_for_user(parsed)) {
        return kExitFailed;
    }

    // The slow checks run in parallel, as the window reads them. A check that fails is a
    // failed check, not a reason to stop listing the others.
    const TweakStates states = read_states_in_parallel(tweaks);
    Json list = Json::array();
    TextTable table;
    bool all_read = true;
    for (const auto* t : tweaks) {
        const StateReading& reading = states.at(t->meta.id);
        const TweakStatus status = reading.status.value_or(TweakStatus::ERROR);
        all_read = all_read && status != TweakStatus::ERROR;
        const std::string state{to_string(status)};
        const bool preference_only = records_preference_only(*t);
        if (parsed.flag("--json")) {
            list.push_back({{"id", t->meta.id},
                            {"name", t->meta.name},
                            {"category", t->meta.category},
                            {"status", state},
                            {"preference_only", preference_only}});
        } else if (preference_only) {
            // "applied" for such a tweak means the choice is recorded, not that Windows changed.
            table.add_row({t->meta.id, state, kPreferenceOnlyNote});
        } else {
            table.add_row({t->meta.id, state});
        }
    }
    if (parsed.flag("--json")) {
        ctx.print_json(list);
    } else {
        table.print(ctx.out);
    }
    return all_read ? kExitOk : kExitFailed;
}

}  // namespace keldo::cli
