// profile: keeps a list of tweaks as a file (export) and tells what a profile holds (show).
// Applying one is 'apply --profile FILE'.

#include <filesystem>

#include "cli/commands.h"
#include "cli/profile_ids.h"
#include "cli/text_table.h"
#include "cli/usage_error.h"
#include "core/profile.h"
#include "platform/text_encoding.h"
#include "tweaks/state_reader.h"

#ifndef KELDO_VERSION
// Used when the build defines no version; export_profile stores it in the file as program_version.
#define KELDO_VERSION "unknown"
#endif

namespace keldo::cli {

namespace {

namespace fs = std::filesystem;

// The positional words are the action, the file and then optional tweak ids: "export my.json a b"
// stores the named tweaks and skips connect_system, while "export my.json" first reads which
// tweaks are applied.
int export_profile(CommandContext& ctx, const ParsedArguments& parsed) {
    const std::vector<std::string>& words = parsed.positionals();
    if (words.size() < 2) {
        throw UsageError("'profile export' needs a file");
    }
    const fs::path file = platform::path_from_utf8(words[1]);
    Profile profile;
    profile.name = parsed.value("--name").value_or("");
    profile.description = parsed.value("--description").value_or("");
    profile.program_version = KELDO_VERSION;
    if (words.size() > 2) {
        profile.tweak_ids = ctx.require_tweaks({words.begin() + 2, words.end()});
    } else {
        // No ids: what is applied now, in catalog order.
        if (!ctx.connect_system() || !ctx.act_for_user(parsed)) return kExitFailed;
        const std::vector<const BaseTweak*> all = ctx.engine().get_all();
        const TweakStates states = read_states_in_parallel(all);
        for (const BaseTweak* t : all) {
            // at() expects an entry for each tweak of the list the states were read for. A reading
            // without a status compares unequal to APPLIED, so that tweak is left out of the
            // profile.
            if (states.at(t->meta.id).status == TweakStatus::APPLIED) {
                profile.tweak_ids.push_back(t->meta.id);
            }
        }
    }
    // save_profile hands back an error text on failure and nothing on success, so the confirmation
    // below is printed only after a successful write.
    if (const auto error = save_profile(file, profile)) {
        ctx.print_error("Could not write the profile: " + *error);
        return kExitFailed;
    }
    ctx.out << "Wrote " << printable(words[1]) << " with " << profile.tweak_ids.size()
            << (profile.tweak_ids.size() == 1 ? " tweak" : " tweaks") << ".\n";
    return kExitOk;
}

// The file is loaded and its ids are split before the system is connected, so an unusable file
// ends in a UsageError first. Then the states of the known tweaks are read in one call, and both
// output forms look them up by id.
int show_profile(CommandContext& ctx, const ParsedArguments& parsed) {
    const std::vector<std::string>& words = parsed.positionals();
    if (words.size() != 2) {
        throw UsageError("'profile show' needs exactly one file");
    }
    const Profile profile = load_profile_or_throw(platform::path_from_utf8(words[1]));
    const ProfileIds ids = split_profile_ids(ctx, profile);
    if (!ctx.connect_system() || !ctx.act_for_user(parsed)) return kExitFailed;
    std::vector<const BaseTweak*> known;
    for (const auto& id : ids.known) known.push_back(ctx.engine().get(id));
    const TweakStates states = read_states_in_parallel(known);

    if (parsed.flag("--json")) {
        Json tweaks = Json::array();
        // Walks the ids of the file, not ids.known, so the output keeps the file's order and an
        // unknown id stays in its place. The null test must come before states.at(id), because
        // states was read for the known tweaks only.
        for (const std::string& id : profile.tweak_ids) {
            const BaseTweak* t = ctx.engine().get(id);
            if (t == nullptr) {
                tweaks.push_back({{"id", id}, {"known", false}});
                continue;
            }
            // A reading without a status is shown as ERROR, so the tweak still gets its entry.
            const TweakStatus status = states.at(id).status.value_or(TweakStatus::ERROR);
            tweaks.push_back({{"id", id},
                              {"known", true},
                              {"name", t->meta.name},
                              {"status", std::string(to_string(status))}});
        }
        ctx.print_json({{"name", profile.name},
                        {"description", profile.description},
                        {"program_version", profile.program_version},
                        {"tweaks", std::move(tweaks)},
                        {"unknown", ids.unknown}});
        return kExitOk;
    }
    if (!profile.name.empty()) ctx.out << "Profile: " << printable(profile.name) << '\n';
    if (!profile.description.empty()) ctx.out << printable(profile.description) << '\n';
    // An empty program_version is shown as "unknown" here, whereas the JSON form passes it on as
    // it is.
    ctx.out << profile.tweak_ids.size() << (profile.tweak_ids.size() == 1 ? " tweak" : " tweaks")
            << ", written by version "
            << printable(profile.program_version.empty() ? "unknown" : profile.program_version)
            << '\n';
    TextTable table;
    for (const std::string& id : profile.tweak_ids) {
        const BaseTweak* t = ctx.engine().get(id);
        if (t == nullptr) {
            // This row has two cells and the others three: TextTable keeps each row's own end, so
            // no empty name cell is needed.
            table.add_row({id, "not in this program's catalog"});
        } else {
            const TweakStatus status = states.at(id).status.value_or(TweakStatus::ERROR);
            table.add_row({id, std::string(to_string(status)), t->meta.name});
        }
    }
    table.print(ctx.out);
    return kExitOk;
}

}  // namespace

int run_profile(CommandContext& ctx, const std::vector<std::string>& args) {
    const auto parsed = ParsedArguments::parse("profile", args,
                                               {{"--json", false},
                                                {"--name", true},
                                                {"--description", true},
                                                CommandContext::kForUserOption});
    if (parsed.help() || parsed.positionals().empty()) {
        // A lone "profile" is an error, while "--help" prints the text even when an action is
        // given. Past this block front() has a word to return.
        if (!parsed.help()) throw UsageError("'profile' needs 'export' or 'show'");
        ctx.out << help_text("profile");
        return kExitOk;
    }
    const std::string& action = parsed.positionals().front();
    if (action == "export") return export_profile(ctx, parsed);
    if (action == "show") return show_profile(ctx, parsed);
    throw UsageError("unknown profile action '" + action + "'");
}

}  // namespace keldo::cli
