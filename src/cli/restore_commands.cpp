// check, restore and backups: what the program changed, the value backups and the way back.

#include <optional>
#include <sstream>

#include "cli/commands.h"
#include "cli/progress_writer.h"
#include "cli/text_table.h"
#include "cli/usage_error.h"
#include "core/admin_rights.h"
#include "core/config_manager.h"
#include "platform/text_encoding.h"
#include "tweaks/change_plan.h"
#include "tweaks/drift_check.h"

namespace keldo::cli {

namespace {

using platform::path_from_utf8;

// The element type of u8string() depends on the language version (char8_t from C++20), so the
// bytes are copied by pointer and length into a plain std::string.
std::string utf8(const std::filesystem::path& path) {
    const auto u8 = path.u8string();
    return {reinterpret_cast<const char*>(u8.data()), u8.size()};
}

// A missing key and a value of another type both give an empty text, so a backup file with damaged
// fields still gets its entry in run_backups.
std::string text_field(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

namespace {

std::string also_restored_text(const std::vector<std::string>& ids) {
    std::string text;
    for (const auto& id : ids) text += (text.empty() ? "" : ", ") + id;
    return text;
}

// id must be a tweak the engine knows, because the name is read straight through get(id). The
// details are included for successes too, unlike in print_result.
Json result_json(TweakEngine& engine, const std::string& id, const TweakResult& r) {
    return {{"id", id},
            {"name", engine.get(id)->meta.name},
            {"success", r.success},
            {"message", r.message},
            {"details", r.details},
            {"also_restored", r.also_restored}};
}

// Both status words are padded to ten characters, so the ids line up and the ten-space indent
// below puts the further lines under the id. Details are shown only for a failure.
void print_result(CommandContext& ctx, const std::string& id, const TweakResult& r) {
    ctx.out << (r.success ? "restored  " : "FAILED    ") << id << ": " << printable(r.message)
            << '\n';
    if (!r.success && !r.details.empty()) print_indented(ctx.out, r.details, "          ");
    if (!r.also_restored.empty()) {
        ctx.out << "          also restored (they share its values): "
                << also_restored_text(r.also_restored) << '\n';
    }
}

// Undoes the recorded tweaks, or with --dry-run only builds and shows the plan. The dry run
// returns before engine.restore_all is reached, with kExitOk even for an empty plan.
int restore_all(CommandContext& ctx, const ParsedArguments& parsed) {
    const bool dry_run = parsed.flag("--dry-run");
    const bool json = parsed.flag("--json");
    if (!ctx.connect_system() || !ctx.act_for_user(parsed)) {
        return kExitFailed;
    }
    TweakEngine& engine = ctx.engine();
    const bool restore_point = read_stored_setting(settings::auto_restore_point);
    if (dry_run) {
        // The plan is told of a restore point only when the setting is on and the program has
        // admin rights, whereas the real run below passes the setting alone to the engine.
        const ChangePlan plan = plan_undo_all(engine, restore_point && is_admin());
        if (json) {
            Json shown = plan_to_json(plan);
            shown["dry_run"] = true;
            ctx.print_json(shown);
        } else if (plan.tweaks.empty()) {
            ctx.out << "Nothing to undo: no tweak applied by this program is recorded.\n";
        } else {
            ctx.out << "Dry run: nothing is changed. " << plan.tweaks.size()
                    << " tweak(s) would be restored, the most recently applied first.\n";
            std::ostringstream text;
            print_plan(text, plan);
            // Line by line: the plan's own line breaks stay, anything else is escaped.
            std::istringstream lines(text.str());
            for (std::string line; std::getline(lines, line);) ctx.out << printable(line) << '\n';
        }
        return kExitOk;
    }

    std::vector<UndoOutcome> outcomes;
    {
        // This inner scope ends before any result is printed. Being declared last, attached is
        // destroyed first and takes the callback off the engine; then progress joins its thread
        // and writes the held lines. So the progress is out on the error stream before the results
        // follow.
        ProgressWriter progress(ctx.err);
        const ProgressWriter::Attached attached(engine, progress);
        outcomes = engine.restore_all(restore_point);
    }

    bool all_ok = true;
    Json list = Json::array();
    for (const auto& outcome : outcomes) {
        // One failure turns the exit code into kExitFailed, but the other outcomes are still
        // listed. With no outcomes all_ok stays true and the JSON form prints an empty array.
        all_ok = all_ok && outcome.result.success;
        if (json) {
            Json entry = result_json(engine, outcome.id, outcome.result);
            entry["left_as_is"] = outcome.left_as_is;
            list.push_back(std::move(entry));
        } else {
            print_result(ctx, outcome.id, outcome.result);
        }
    }
    if (json) {
        ctx.print_json(list);
    } else if (outcomes.empty()) {
        ctx.out << "Nothing to undo: no tweak applied by this program is recorded.\n";
    }
    return all_ok ? kExitOk : kExitFailed;
}

}  // namespace

// Compares the recorded tweaks with the system and answers through the exit code too: after a
// comparison kExitOk means that every report is Holds, so a script need not read the text. Having
// no records also gives kExitOk.
int run_check(CommandContext& ctx, const std::vector<std::string>& args) {
    const auto parsed =
        ParsedArguments::parse("check", args, {{"--json", false}, CommandContext::kForUserOption});
    if (parsed.help()) {
        ctx.out << help_text("check");
        return kExitOk;
    }
    if (!parsed.positionals().empty()) {
        throw UsageError("unexpected argument '" + parsed.positionals().front() + "' for 'check'");
    }
    if (!ctx.connect_system() || !ctx.act_for_user(parsed)) {
        return kExitFailed;
    }
    TweakEngine& engine = ctx.engine();
    const std::vector<DriftReport> reports = check_drift(engine, engine.applied_entries());
    bool all_hold = true;
    for (const auto& report : reports) all_hold = all_hold && report.status == DriftStatus::Holds;
    if (parsed.flag("--json")) {
        ctx.print_json(drift_to_json(reports));
        return all_hold ? kExitOk : kExitFailed;
    }
    if (reports.empty()) {
        ctx.out << "No tweak applied by this program is recorded.\n";
        return kExitOk;
    }
    for (const auto& report : reports) {
        ctx.out << printable(report.name) << ": " << to_string(report.status) << '\n';
        for (const auto& value : report.changed) {
            ctx.out << "  " << printable(value.key) << ": set " << printable(shown_value(value.set))
                    << ", now " << printable(shown_value(value.now)) << '\n';
        }
    }
    return all_hold ? kExitOk : kExitFailed;
}

// Restores the named tweaks one by one, or hands over to restore_all for --all. Argument mixes
// that make no sense are refused before the system is connected.
int run_restore(CommandContext& ctx, const std::vector<std::string>& args) {
    const auto parsed = ParsedArguments::parse("restore", args,
                                               {{"--json", false},
                                                {"--all", false},
                                                {"--dry-run", false},
                                                CommandContext::kForUserOption});
    if (parsed.help()) {
        ctx.out << help_text("restore");
        return kExitOk;
    }
    if (parsed.flag("--all")) {
        if (!parsed.positionals().empty()) {
            throw UsageError("'restore --all' takes no tweak ids");
        }
        return restore_all(ctx, parsed);
    }
    // Without this test "restore some-id --dry-run" would restore the tweak for real, since the
    // code below does not look at the flag.
    if (parsed.flag("--dry-run")) {
        throw UsageError("'--dry-run' goes with 'restore --all'");
    }
    if (parsed.positionals().empty()) {
        throw UsageError("'restore' needs at least one tweak id");
    }
    const std::vector<std::string> ids = ctx.use_tweaks(parsed.positionals());
    if (!ctx.connect_system() || !ctx.act_for_user(parsed)) {
        return kExitFailed;
    }

    const bool json = parsed.flag("--json");
    bool all_ok = true;
    Json list = Json::array();
    // Several tweaks share one reading of the backup folder.
    std::optional<BackupListing> listing;
    // With one id listing stays empty and the overload without it is used; with two or more, the
    // same listing is passed to each call. A failed result does not end the loop, so the remaining
    // ids are still tried.
    if (ids.size() > 1) listing = ctx.engine().backup().list_folder(ids);
    for (const auto& id : ids) {
        const TweakResult r =
            listing ? ctx.engine().restore_tweak(id, *listing) : ctx.engine().restore_tweak(id);
        all_ok = all_ok && r.success;
        if (json) {
            list.push_back(result_json(ctx.engine(), id, r));
        } else {
            print_result(ctx, id, r);
        }
    }
    if (json) {
        ctx.print_json(list);
    }
    return all_ok ? kExitOk : kExitFailed;
}

// Lists the value backups, those of one tweak when an id is given and otherwise all of them,
// without calling connect_system. The contents and fields loaded below are matched to names by
// index, so names must not be sorted or filtered after loading.
int run_backups(CommandContext& ctx, const std::vector<std::string>& args) {
    const auto parsed = ParsedArguments::parse("backups", args, {{"--json", false}});
    if (parsed.help()) {
        ctx.out << help_text("backups");
        return kExitOk;
    }
    if (parsed.positionals().size() > 1) {
        throw UsageError("unexpected argument '" + parsed.positionals()[1] + "' for 'backups'");
    }
    std::string id;
    if (!parsed.positionals().empty()) {
        id = ctx.require_tweak(parsed.positionals().front()).meta.id;
    }

    // Listing every backup needs no catalog: the engine's backups are in the same folder.
    std::optional<BackupManager> own_backups;
    // emplace() builds the manager inside own_backups and returns a reference to it, so
    // own_backups must stay alive as long as backups is used.
    const BackupManager& backups = id.empty() ? own_backups.emplace() : ctx.engine().backup();
    // One reading of the folder's names, then the files on a few threads.
    const BackupListing listing = id.empty() ? backups.list_folder() : backups.list_folder({id});
    std::vector<std::string> names = id.empty() ? listing.all_names() : listing.names_of(id);

    // A file that cannot be read is still listed, so that it can be found and removed.
    if (parsed.flag("--json")) {
        const std::vector<std::optional<Json>> contents = backups.load_backups(names);
        Json list = Json::array();
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string& name = names[i];
            const std::optional<Json>& content = contents[i];
            // Content that was read but is no object is treated like a failed read, because the
            // field lookups below need an object.
            if (!content || !content->is_object()) {
                list.push_back({{"file", name},
                                {"path", utf8(backups.folder() / path_from_utf8(name))},
                                {"error", "cannot be read"}});
                continue;
            }
            // The entry carries original_values even when the file has none, then as an empty
            // object, while value_types appears only when the file holds it as an object.
            const auto values = content->find("original_values");
            Json entry = {{"file", name},
                          {"path", utf8(backups.folder() / path_from_utf8(name))},
                          {"tweak_id", text_field(*content, "tweak_id")},
                          {"timestamp", text_field(*content, "timestamp")},
                          {"description", text_field(*content, "description")},
                          {"original_values", values != content->end() ? *values : Json::object()}};
            if (const auto types = content->find("value_types");
                types != content->end() && types->is_object()) {
                entry["value_types"] = *types;
            }
            list.push_back(std::move(entry));
        }
        ctx.print_json(list);
        return kExitOk;
    }

    // The table shows two fields of each file: no document is built for it.
    auto fields = backups.load_backup_fields(names, {"tweak_id", "timestamp"});
    TextTable table;
    table.reserve(names.size(), 3);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!fields[i]) {
            table.take_row(std::move(names[i]), std::string("(cannot be read)"));
        } else {
            std::vector<std::string>& texts = *fields[i];  // tweak_id, timestamp
            // The texts are moved into the table, so neither names nor fields may be read after
            // this loop.
            table.take_row(std::move(names[i]), std::move(texts[0]), std::move(texts[1]));
        }
    }
    if (table.empty()) {
        ctx.out << "No value backups.\n";
    } else {
        table.print(ctx.out);
    }
    return kExitOk;
}

}  // namespace keldo::cli
