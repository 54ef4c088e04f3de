// restore and backups: the value backups and the way back.

#include <optional>

#include "cli/commands.h"
#include "cli/text_table.h"
#include "cli/usage_error.h"
#include "platform/text_encoding.h"

namespace keldo::cli {

namespace {

using platform::path_from_utf8;

std::string utf8(const std::filesystem::path& path) {
    const auto u8 = path.u8string();
    return {reinterpret_cast<const char*>(u8.data()), u8.size()};
}

std::string text_field(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

int run_restore(CommandContext& ctx, const std::vector<std::string>& args) {
    const auto parsed = ParsedArguments::parse("restore", args,
                                               {{"--json", false}, CommandContext::kForUserOption});
    if (parsed.help()) {
        ctx.out << help_text("restore");
        return kExitOk;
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
    if (ids.size() > 1) listing = ctx.engine().backup().list_folder(ids);
    for (const auto& id : ids) {
        const TweakResult r =
            listing ? ctx.engine().restore_tweak(id, *listing) : ctx.engine().restore_tweak(id);
        all_ok = all_ok && r.success;
        if (json) {
            list.push_back({{"id", id},
                            {"name", ctx.engine().get(id)->meta.name},
                            {"success", r.success},
                            {"message", r.message},
                            {"details", r.details}});
        } else {
            ctx.out << (r.success ? "restored  " : "FAILED    ") << id << ": "
                    << printable(r.message) << '\n';
        }
    }
    if (json) {
        ctx.print_json(list);
    }
    return all_ok ? kExitOk : kExitFailed;
}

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
            if (!content || !content->is_object()) {
                list.push_back({{"file", name},
                                {"path", utf8(backups.folder() / path_from_utf8(name))},
                                {"error", "cannot be read"}});
                continue;
            }
            const auto values = content->find("original_values");
            list.push_back(
                {{"file", name},
                 {"path", utf8(backups.folder() / path_from_utf8(name))},
                 {"tweak_id", text_field(*content, "tweak_id")},
                 {"timestamp", text_field(*content, "timestamp")},
                 {"description", text_field(*content, "description")},
                 {"original_values", values != content->end() ? *values : Json::object()}});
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
