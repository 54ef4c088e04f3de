// status: reads the system and tells whether each tweak is in effect.

#include "cli/commands.h"
#include "cli/text_table.h"
#include "cli/usage_error.h"

namespace keldo::cli {

namespace {

// A state check that throws is a failed check, not a reason to stop listing the others.
TweakStatus read_state(const BaseTweak& tweak) {
    try {
        return tweak.get_current_state();
    } catch (...) {
        return TweakStatus::ERROR;
    }
}

}  // namespace

int run_status(CommandContext& ctx, const std::vector<std::string>& args) {
    const auto parsed = ParsedArguments::parse("status", args, {{"--json", false}});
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
    if (!ctx.connect_system()) {
        return kExitFailed;
    }

    Json list = Json::array();
    TextTable table;
    bool all_read = true;
    for (const auto* t : tweaks) {
        const TweakStatus status = read_state(*t);
        all_read = all_read && status != TweakStatus::ERROR;
        const std::string state{to_string(status)};
        if (parsed.flag("--json")) {
            list.push_back({{"id", t->meta.id},
                            {"name", t->meta.name},
                            {"category", t->meta.category},
                            {"status", state}});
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
