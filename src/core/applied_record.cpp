/*
 * Keeps the list of applied tweaks in a JSON file and supplies the account and time that its
 * entries hold. Loading checks in layers: a file that cannot be read or has the wrong outer shape
 * makes the whole record damaged, while a single malformed entry is logged and dropped. Saving
 * rewrites the whole file, so a caller must pass every entry it wants to keep, not just the
 * changed one. Failures are reported through the status or the return value, not as exceptions.
 */
#include "core/applied_record.h"

#include <chrono>
#include <ctime>
#include <optional>

#include "core/logging.h"
#include "platform/atomic_file.h"
#include "platform/json_document.h"
#include "platform/program_folder.h"
#include "platform/registry_user_hive.h"
#include "platform/session_users.h"
#include "platform/text_encoding.h"

namespace keldo {

namespace fs = std::filesystem;

namespace {

auto logger() {
    return get_logger("AppliedRecord");
}

// A text field of `object`, or nothing when it is missing or not a text.
bool take_text(const Json& object, const char* key, std::string& out) {
    auto it = object.find(key);
    // `out` stays untouched on failure, so an entry without "state_before" keeps its default
    // "unknown".
    if (it == object.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// An entry of the file, or nothing when it is not of the record's shape.
std::optional<AppliedEntry> entry_from(const Json& item) {
    if (!item.is_object()) return std::nullopt;
    AppliedEntry entry;
    if (!take_text(item, "id", entry.id) || entry.id.empty()) return std::nullopt;
    // The account has to be present but may be empty, unlike the id: record_account can return an
    // empty text when no SID is known.
    if (!take_text(item, "account", entry.account)) return std::nullopt;
    // The results of these three are ignored on purpose: the fields are optional, and their
    // defaults stand when they are missing.
    take_text(item, "applied_at", entry.applied_at);
    take_text(item, "state_before", entry.state_before);
    take_text(item, "backup", entry.backup);
    // A backup is a plain name in the backup folder, never a path to somewhere else.
    if (entry.backup.find_first_of("/\\:") != std::string::npos || entry.backup == "." ||
        entry.backup == "..") {
        // Only the name is dropped, not the entry: with "../x.json" the tweak still counts as
        // applied, but without a backup. The colon is refused because on Windows it can introduce
        // a drive or a stream.
        entry.backup.clear();
    }
    if (auto set = item.find("set"); set != item.end() && set->is_object()) entry.set = *set;
    if (auto rebuilt = item.find("rebuilt"); rebuilt != item.end() && rebuilt->is_boolean()) {
        entry.rebuilt = rebuilt->get<bool>();
    }
    return entry;
}

// The counterpart of entry_from: a new field has to be added to both, or it is lost at the next
// load and save.
Json entry_json(const AppliedEntry& entry) {
    Json item = Json::object();
    item["id"] = entry.id;
    item["account"] = entry.account;
    item["applied_at"] = entry.applied_at;
    item["state_before"] = entry.state_before;
    item["backup"] = entry.backup;
    item["set"] = entry.set;
    // Written only when true; entry_from reads a missing flag as false.
    if (entry.rebuilt) item["rebuilt"] = true;
    return item;
}

}  // namespace

AppliedRecord::AppliedRecord()
    : AppliedRecord(platform::program_folder() / "config" / "applied_tweaks.json") {}

AppliedRecord::AppliedRecord(fs::path file) : file_(std::move(file)) {}

AppliedRecordFile AppliedRecord::load() const {
    AppliedRecordFile out;
    try {
        platform::JsonFile file = platform::load_json_file(file_, platform::kSmallJsonFileLimits);
        // Missing is the initial status, so the untouched result already says it.
        if (file.status == platform::JsonFileStatus::Missing) return out;
        if (file.status != platform::JsonFileStatus::Ok) {
            out.status = AppliedRecordStatus::Damaged;
            out.error = file.error;
            return out;
        }
        const Json& document = file.document;
        auto tweaks = document.is_object() ? document.find("tweaks") : document.end();
        // {"tweaks": []} is a valid record without entries, while {} or a bare list is damaged.
        if (!document.is_object() || tweaks == document.end() || !tweaks->is_array()) {
            out.status = AppliedRecordStatus::Damaged;
            out.error = platform::path_to_utf8(file_) + ": not a record of applied tweaks";
            return out;
        }
        out.status = AppliedRecordStatus::Ok;
        if (auto rebuilt = document.find("rebuilt");
            rebuilt != document.end() && rebuilt->is_boolean()) {
            out.rebuilt = rebuilt->get<bool>();
        }
        // The file's order is kept, as it tells which tweak was applied last. Entries with the
        // same id and account are not merged here.
        for (const auto& item : *tweaks) {
            if (auto entry = entry_from(item)) {
                out.entries.push_back(std::move(*entry));
            } else {
                logger()->warn("Ignoring an entry of {} that is not a recorded tweak",
                               platform::path_to_utf8(file_.filename()));
            }
        }
    } catch (const std::exception& e) {
        // Drops entries read before the exception, so a damaged result never carries part of a
        // list.
        out = {};
        out.status = AppliedRecordStatus::Damaged;
        out.error = e.what();
    }
    return out;
}

bool AppliedRecord::save(const std::vector<AppliedEntry>& entries, bool rebuilt) const {
    try {
        Json document = Json::object();
        document["rebuilt"] = rebuilt;
        // Set explicitly because an untouched value would be written as null for an empty list,
        // and load would then call the file damaged.
        document["tweaks"] = Json::array();
        for (const auto& entry : entries) document["tweaks"].push_back(entry_json(entry));
        std::string error;
        if (!platform::write_file_atomically(file_, dump_json_file(document), &error)) {
            logger()->error("Failed to save the record of applied tweaks: {}", error);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        logger()->error("Failed to save the record of applied tweaks: {}", e.what());
        return false;
    }
}

std::string record_account() {
    // The one place that says whose values are changed: the user the program acts for (the
    // hive its per-user values go to), or else the account the process runs as.
    const std::string acting = platform::user_hive()->sid();
    // The result can still be empty when the process's SID is unknown too.
    return acting.empty() ? platform::session_users_backend()->session_users().process.sid
                          : acting;
}

std::string record_time_now() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    // Both variants below fill this local structure, with their arguments in opposite order.
    // std::localtime would return a shared buffer that calls from several threads could overwrite.
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &now);
#else
    localtime_r(&now, &tm);
#endif
    char text[32];
    // The text has 19 characters and a terminator, so 32 bytes are enough. It carries no UTC
    // offset: when clocks go back, a later apply can get an earlier time, so the order of entries
    // comes from the list and not from this text.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    return text;
}

}  // namespace keldo
