// apply: the engine's apply pipeline, or with --dry-run the plan of what it would do.

#include "cli/commands.h"
#include "cli/profile_ids.h"
#include "cli/progress_writer.h"
#include "cli/text_table.h"
#include "cli/tweak_json.h"
#include "cli/usage_error.h"
#include "core/admin_rights.h"
#include "core/config_manager.h"
#include "platform/registry_user_hive.h"
#include "platform/text_encoding.h"
#include "tweaks/change_plan.h"
#include "tweaks/powershell_tweak.h"
#include "tweaks/registry_helpers.h"
#include "tweaks/registry_tweak.h"
#include "tweaks/service_tweak.h"

namespace keldo::cli {

namespace {

constexpr const char* kElevatingAccountNote = "applies to the account that approved the elevation";

// The Quick Optimize set: the first 18 recommended tweaks in catalog order.
constexpr std::size_t kQuickOptimizeCount = 18;

// Takes recommended tweaks in the order get_all returns them and stops at the limit, so reordering
// the catalog changes which tweaks belong to the set. With fewer recommended tweaks than the limit
// it returns them all.
std::vector<std::string> recommended_ids(TweakEngine& engine) {
    std::vector<std::string> ids;
    for (const auto* t : engine.get_all()) {
        if (ids.size() == kQuickOptimizeCount) break;
        if (t->meta.recommended) ids.push_back(t->meta.id);
    }
    return ids;
}

// Translates a tweak's start type into the word the sc tool expects: "manual" is called "demand"
// there. A text other than "auto" and "manual" becomes "disabled".
std::string sc_start_type(const std::string& desired) {
    if (desired == "auto") return "auto";
    if (desired == "manual") return "demand";
    return "disabled";
}

// An empty result means the tweak is not refused. dry_run relies on this for the null in the JSON
// entry and for leaving out the backup.
std::string refusal(const BaseTweak& t, bool admin) {
    if (t.meta.requires_admin && !admin) {
        return "'" + t.meta.name + "' requires Administrator privileges.";
    }
    return {};
}

// Reads the current values and describes every step of the apply; writes no value, runs no
// tool and writes no backup.
int dry_run(CommandContext& ctx, const std::vector<std::string>& ids, bool restore_point,
            bool value_backup, bool json) {
    const bool admin = is_admin();
    const bool redirected = platform::user_hive()->redirected();
    // Without administrator rights the plan announces no restore point, even when one was asked
    // for.
    const bool will_create_point = restore_point && admin;
    // The current values and the resulting changes are worked out here, in one call; the loop
    // below mostly turns them into text or JSON.
    const ChangePlan change_plan = plan_apply(ctx.engine(), ids, will_create_point);
    Json plan = Json::array();
    std::ostream& out = ctx.out;

    if (!json) {
        out << "Dry run: nothing is changed.\n";
        if (will_create_point) {
            out << "A System Restore point would be created first.\n";
        }
    }
    for (const PlannedTweak& planned : change_plan.tweaks) {
        // The pointer from get is dereferenced without a check, so each planned id has to be in
        // the catalog. The ids given to plan_apply come from require_tweaks in run_apply.
        const BaseTweak& t = *ctx.engine().get(planned.id);
        const std::string refused = refusal(t, admin);
        // A backup is announced only if it was not switched off, the tweak supports one and the
        // tweak would not be refused.
        const bool backup = value_backup && t.meta.backup_available && refused.empty();
        // These keys are present for each kind of tweak, with null or an empty array where they do
        // not apply, so a reader of the JSON can rely on them. The branches below fill in their
        // own and add "note" for scripts and "start_type" for services.
        Json entry = {{"id", t.meta.id},
                      {"name", t.meta.name},
                      {"kind", kind_name(t)},
                      {"refused", refused.empty() ? Json() : Json(refused)},
                      {"value_backup", backup},
                      {"writes", Json::array()},
                      {"script", nullptr},
                      {"commands", Json::array()},
                      {"already_applied", planned.already_applied},
                      {"turns_on", twins_json(planned.turns_on)},
                      {"turns_off", twins_json(planned.turns_off)}};
        if (!json) {
            out << '\n' << t.meta.id << ": " << t.meta.name << '\n';
            if (planned.already_applied) {
                out << "  already applied: applying it again changes nothing\n";
            }
            if (!refused.empty()) {
                out << "  refused: " << refused << '\n';
            } else if (backup) {
                out << "  a value backup would be written first\n";
            }
        }

        // A refused tweak is still described in full below; the refusal only adds its own line and
        // field.
        if (tweak_as<RegistryTweak>(t) != nullptr) {
            for (const PlannedValue& v : planned.values) {
                entry["writes"].push_back(
                    {{"value_key", v.key}, {"current", v.now}, {"new", v.after}, {"type", v.type}});
                if (!json) {
                    out << "  " << v.key << ": " << printable(display_value(v.now)) << " -> "
                        << display_value(v.after) << " (" << v.type << ")\n";
                }
            }
        } else if (const auto* ps = tweak_as<PowerShellTweak>(t)) {
            entry["script"] = planned.script;
            // A script runs as the process's account: it cannot be pointed at another hive.
            const bool elevating_account = redirected && ps->acts_per_user();
            entry["note"] = elevating_account ? Json(kElevatingAccountNote) : Json();
            if (!json) {
                if (elevating_account) out << "  " << kElevatingAccountNote << '\n';
                out << "  would run this PowerShell script:\n";
                print_indented(out, planned.script, "    ");
            }
        } else if (const auto* svc = tweak_as<ServiceTweak>(t)) {
            entry["start_type"] = {{"now", planned.start_type_now},
                                   {"new", planned.start_type_after}};
            if (!json) {
                out << "  start type: " << planned.start_type_now << " -> "
                    << planned.start_type_after << '\n';
            }
            // The same arguments the tweak passes: "start=" and the type are two words.
            const std::vector<std::vector<std::string>> commands = {
                {"sc", "config", svc->service_name,
                 "start=", sc_start_type(svc->desired_start_type)},
                {"sc", svc->desired_state == "stopped" ? "stop" : "start", svc->service_name},
            };
            // In JSON a command stays a list of words; as text the words are joined by single
            // spaces, for example "sc config Name start= demand". The second command is "sc stop"
            // for the desired state "stopped" and "sc start" for any other.
            for (const auto& c : commands) {
                entry["commands"].push_back(c);
                if (!json) {
                    std::string line;
                    for (const auto& word : c) line += (line.empty() ? "" : " ") + word;
                    out << "  would run: " << line << '\n';
                }
            }
        }
        if (!json) {
            if (!planned.turns_on.empty()) {
                out << "  also turns on: " << printable(twin_names(planned.turns_on)) << '\n';
            }
            if (!planned.turns_off.empty()) {
                out << "  also turns off: " << printable(twin_names(planned.turns_off)) << '\n';
            }
        }
        plan.push_back(std::move(entry));
    }
    // The JSON goes out once, after the loop, so standard output holds a single document.
    if (json) {
        ctx.print_json(
            {{"dry_run", true}, {"restore_point", will_create_point}, {"tweaks", std::move(plan)}});
    }
    // Refused tweaks do not change the status: the plan itself was made.
    return kExitOk;
}

}  // namespace

// Collects the wanted ids from the recommended set, the profile and the command line, in that
// order, then lets require_tweaks resolve them. After connecting to the system it either prints
// the plan through dry_run or has the engine apply the tweaks and reports each result. Returns
// kExitOk only when nothing failed and no profile id was skipped.
int run_apply(CommandContext& ctx, const std::vector<std::string>& args) {
    const auto parsed = ParsedArguments::parse("apply", args,
                                               {{"--recommended", false},
                                                {"--no-backup", false},
                                                {"--no-restore-point", false},
                                                {"--dry-run", false},
                                                {"--profile", true},
                                                {"--json", false},
                                                CommandContext::kForUserOption});
    if (parsed.help()) {
        ctx.out << help_text("apply");
        return kExitOk;
    }
    const bool json = parsed.flag("--json");
    const bool restore_point = !parsed.flag("--no-restore-point");
    const bool value_backup = !parsed.flag("--no-backup");

    std::vector<std::string> requested;
    if (parsed.flag("--recommended")) {
        requested = recommended_ids(ctx.engine());
        // An empty recommended set ends the run only if no ids were typed as well; with typed ids
        // the run goes on with those.
        if (requested.empty() && parsed.positionals().empty()) {
            ctx.print_error("No recommended tweaks found.");
            return kExitFailed;
        }
    }
    // A profile's ids the catalog does not know are named and skipped; the rest is applied and
    // the run then ends with status 1. A file that is no usable profile stops everything.
    std::vector<std::string> skipped;
    const auto profile_file = parsed.value("--profile");
    if (profile_file) {
        // A profile that cannot be used leaves this function as an exception, before anything has
        // been connected or changed; run_cli turns it into a message and a status.
        const Profile profile = load_profile_or_throw(platform::path_from_utf8(*profile_file));
        ProfileIds from_profile = split_profile_ids(ctx, profile);
        // Moves only the unknown ids out; the known ones in from_profile are still needed below.
        skipped = std::move(from_profile.unknown);
        for (const std::string& id : skipped) {
            ctx.print_error("The profile names '" + id +
                            "', which this program's catalog does not hold: skipped.");
        }
        requested.insert(requested.end(), from_profile.known.begin(), from_profile.known.end());
    }
    requested.insert(requested.end(), parsed.positionals().begin(), parsed.positionals().end());
    if (requested.empty()) {
        // A profile with nothing to apply is not a usage error. An empty profile gives status 0,
        // while one that names only unknown ids gives status 1.
        if (profile_file) {
            ctx.err << "The profile holds no tweak this program knows: nothing to apply.\n";
            return skipped.empty() ? kExitOk : kExitFailed;
        }
        throw UsageError("'apply' needs a tweak id, --recommended or --profile");
    }
    // Each id once: a second apply in the same run would back up the values the first one
    // wrote, and a later restore would then bring back the tweak instead of the original.
    const std::vector<std::string> ids = ctx.require_tweaks(requested);

    // Comes before the dry run too, because the plan reads current values. The system is connected
    // first, and act_for_user is not called if that fails.
    if (!ctx.connect_system() || !ctx.act_for_user(parsed)) {
        return kExitFailed;
    }
    if (parsed.flag("--dry-run")) {
        const int status = dry_run(ctx, ids, restore_point, value_backup, json);
        // Skipped profile ids give status 1 here as well, so a dry run and a real run agree on
        // them.
        return skipped.empty() ? status : kExitFailed;
    }

    TweakEngine& engine = ctx.engine();
    std::ostream& err = ctx.err;
    // Has to be set before apply_tweaks, which is the call that may write backups.
    engine.set_backups_kept_per_tweak(read_stored_setting(settings::backups_kept_per_tweak));
    std::vector<TweakResult> results;
    {
        // The block ends the progress output before the messages and results below are written.
        // The attachment is declared last and so destroyed first, while the writer it refers to
        // still exists.
        ProgressWriter progress(err);
        const ProgressWriter::Attached attached(engine, progress);
        results = engine.apply_tweaks(ids, restore_point, value_backup);
    }
    // On the error stream, beside the progress: the result on standard output keeps its form.
    if (const auto point = engine.last_restore_point(); point && !point->made) {
        err << ("No restore point was made: " + printable(point->reason) + '\n');
    }

    // Fewer results than ids counts as a failure even if each result present is a success.
    bool all_ok = results.size() == ids.size();
    bool restart = false;
    Json list = Json::array();
    for (std::size_t i = 0; i < results.size(); ++i) {
        const TweakResult& r = results[i];
        // Results are matched to ids by position, so the engine has to return them in the order of
        // the ids given, and no more of them than there are ids.
        const BaseTweak& t = *engine.get(ids[i]);
        all_ok = all_ok && r.success;
        // A failed tweak does not ask for a restart.
        restart = restart || (r.success && r.requires_restart);
        if (json) {
            list.push_back({{"id", t.meta.id},
                            {"name", t.meta.name},
                            {"success", r.success},
                            {"message", r.message},
                            {"details", r.details},
                            {"requires_restart", r.requires_restart},
                            {"original_values", r.original_values}});
            continue;
        }
        ctx.out << (r.success ? "applied  " : "FAILED   ") << t.meta.id << ": "
                << printable(r.message) << '\n';
        // The text form shows details for failures only; the JSON form has them for successes too.
        if (!r.success && !r.details.empty()) {
            print_indented(ctx.out, r.details, "         ");
        }
    }
    if (json) {
        ctx.print_json(list);
    } else if (restart) {
        // In JSON there is no such sentence; each entry carries its own requires_restart instead.
        ctx.out << "Restart recommended for some tweaks.\n";
    }
    ctx.out.flush();
    return all_ok && skipped.empty() ? kExitOk : kExitFailed;
}

}  // namespace keldo::cli
