#include "core/tweak_engine.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <tuple>

#include "core/admin_rights.h"
#include "core/logging.h"
#include "platform/registry_change_set.h"

namespace keldo {

namespace {

auto logger() {
    return get_logger("TweakEngine");
}

constexpr const char* kRestorePointDescription =
    "KELDO'S OPTIMIZER - Before applying selected tweaks";
constexpr const char* kUndoRestorePointDescription =
    "KELDO'S OPTIMIZER - Before undoing all changes";

// Paths are built from UTF-8 text: a plain std::string would be read in the ANSI code page on
// Windows.
std::filesystem::path path_from_utf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

TweakResult failure(std::string message, std::string details = {}) {
    TweakResult result;
    result.success = false;
    result.message = std::move(message);
    result.details = std::move(details);
    return result;
}

std::string file_name_of(const std::filesystem::path& path) {
    auto name = path.filename().u8string();
    return std::string(name.begin(), name.end());
}

// The newest backup written for exactly this tweak that can be used. Ids that differ only in
// characters a file name cannot hold share file names, so a file that names another tweak is
// passed over rather than taken for this tweak's own; so is a file that cannot be read or
// holds no values object, since an older backup of the tweak may still hold the true
// originals.
std::optional<Json> latest_own_backup(const BackupManager& backups, const BackupListing& listing,
                                      const std::string& tweak_id) {
    for (const auto& path : listing.of(tweak_id)) {
        std::optional<Json> content = backups.load_backup(path);
        if (!content) {
            logger()->warn("Skipping unreadable backup {} of {}", file_name_of(path), tweak_id);
            continue;
        }
        auto owner = content->find("tweak_id");
        if (owner == content->end() || !owner->is_string() ||
            owner->get_ref<const std::string&>() != tweak_id) {
            logger()->warn("Ignoring backup {} for {}: it belongs to another tweak",
                           file_name_of(path), tweak_id);
            continue;
        }
        auto values = content->find("original_values");
        if (values == content->end() || !values->is_object()) {
            logger()->warn("Skipping damaged backup {} of {}: it holds no values",
                           file_name_of(path), tweak_id);
            continue;
        }
        return content;
    }
    return std::nullopt;
}

bool owned_by(const Json& content, const std::string& tweak_id) {
    auto owner = content.find("tweak_id");
    auto values = content.find("original_values");
    return owner != content.end() && owner->is_string() &&
           owner->get_ref<const std::string&>() == tweak_id && values != content.end() &&
           values->is_object();
}

// The name of the oldest usable backup of exactly this tweak: the one that holds the values
// from before the program first changed it.
std::optional<std::string> oldest_own_backup(const BackupManager& backups,
                                             const BackupListing& listing,
                                             const std::string& tweak_id) {
    std::vector<std::filesystem::path> paths = listing.of(tweak_id);  // newest first
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        std::optional<Json> content = backups.load_backup(*it);
        if (content && owned_by(*content, tweak_id)) return file_name_of(*it);
    }
    return std::nullopt;
}

// The values of a backup and the types recorded beside them (null when the file recorded
// none); values null when the backup holds none.
std::pair<Json, Json> backed_up_values(Json& content) {
    Json values = nullptr;
    Json types = nullptr;
    auto original = content.find("original_values");
    if (original != content.end() && original->is_object() && !original->empty()) {
        values = std::move(*original);
    }
    auto recorded = content.find("value_types");
    if (recorded != content.end() && recorded->is_object()) types = std::move(*recorded);
    return {std::move(values), std::move(types)};
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const auto& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

}  // namespace

TweakEngine::TweakEngine() = default;
TweakEngine::~TweakEngine() = default;

void TweakEngine::register_tweak(std::unique_ptr<BaseTweak> tweak) {
    if (!tweak) return;
    std::string id = tweak->meta.id;
    auto known = index_.find(id);
    if (known != index_.end()) {
        // A second definition replaces the first but keeps its place in the order.
        tweaks_[known->second] = std::move(tweak);
    } else {
        index_.emplace(id, tweaks_.size());
        tweaks_.push_back(std::move(tweak));
    }
    // At trace level, below what the log file keeps: a catalog of 150 would otherwise write
    // (and flush) 150 lines on every start.
    logger()->trace("Registered tweak: {}", id);
}

void TweakEngine::register_many(TweakList tweaks) {
    const std::size_t before = tweaks_.size();
    for (auto& tweak : tweaks) register_tweak(std::move(tweak));
    logger()->debug("Registered {} tweaks ({} in the catalog)", tweaks_.size() - before,
                    tweaks_.size());
}

const BaseTweak* TweakEngine::get(const std::string& tweak_id) const {
    auto it = index_.find(tweak_id);
    return it == index_.end() ? nullptr : tweaks_[it->second].get();
}

std::vector<const BaseTweak*> TweakEngine::get_all() const {
    std::vector<const BaseTweak*> all;
    all.reserve(tweaks_.size());
    for (const auto& tweak : tweaks_) all.push_back(tweak.get());
    return all;
}

std::vector<const BaseTweak*> TweakEngine::get_by_category(const std::string& category) const {
    std::vector<const BaseTweak*> matching;
    for (const auto& tweak : tweaks_) {
        if (tweak->meta.category == category) matching.push_back(tweak.get());
    }
    return matching;
}

std::vector<std::string> TweakEngine::get_categories() const {
    // std::string compares by unsigned character code: every upper-case letter sorts first.
    std::set<std::string> categories;
    for (const auto& tweak : tweaks_) categories.insert(tweak->meta.category);
    return {categories.begin(), categories.end()};
}

void TweakEngine::set_progress_callback(ProgressCallback callback) {
    std::lock_guard lock(progress_mutex_);
    progress_ = std::move(callback);
}

void TweakEngine::set_outcome_callback(OutcomeCallback callback) {
    std::lock_guard lock(progress_mutex_);
    outcome_ = std::move(callback);
}

void TweakEngine::_report_outcome(const TweakMeta& meta, const TweakResult& result) {
    OutcomeCallback callback;
    {
        std::lock_guard lock(progress_mutex_);
        callback = outcome_;
    }
    if (!callback) return;
    try {
        callback(meta, result);
    } catch (...) {
        // A failing observer must not stop the run.
    }
}

void TweakEngine::_report(const std::string& message, int current, int total) {
    ProgressCallback callback;
    {
        std::lock_guard lock(progress_mutex_);
        callback = progress_;
    }
    if (callback) {
        try {
            callback(message, current, total);
        } catch (...) {
            // A failing observer must not stop the run.
        }
    }
    logger()->info("[{}/{}] {}", current, total, message);
}

std::vector<TweakResult> TweakEngine::apply_tweaks(const std::vector<std::string>& tweak_ids,
                                                   bool create_restore_point,
                                                   bool create_value_backup) {
    std::vector<TweakResult> results;
    {
        std::lock_guard lock(restore_point_mutex_);
        last_restore_point_.reset();
    }
    try {
        std::vector<const BaseTweak*> kept;
        for (const auto& id : tweak_ids) {
            if (const BaseTweak* tweak = get(id)) kept.push_back(tweak);
        }
        const int total = static_cast<int>(kept.size());
        if (total == 0) return results;

        // The run's registry changes reach the registry file in one write, at the end.
        platform::RegistryChangeSet changes;
        std::vector<std::vector<std::string>> changed(kept.size());
        std::optional<BackupListing> listing;  // read once, at the first backup

        if (create_restore_point) {
            RestorePointReport report;
            if (is_admin()) {
                _report("Creating Windows System Restore Point...", 0, total);
                auto [ok, message] = restore_point_.create_restore_point(kRestorePointDescription);
                if (!ok) logger()->warn("Restore point skipped/failed: {}", message);
                report = {ok, ok ? std::string() : message};
            } else {
                report.reason =
                    "Administrator privileges are required to create a System "
                    "Restore Point.";
            }
            std::lock_guard lock(restore_point_mutex_);
            last_restore_point_ = std::move(report);
        }

        // The record as it stands: a tweak already in it keeps its first backup and the
        // state from before the program first applied it.
        const std::string account = record_account();
        std::vector<AppliedEntry> recorded;
        bool rebuilt = false;
        {
            std::lock_guard lock(record_mutex_);
            recorded = _load_record(rebuilt);
        }
        auto recorded_entry = [&](const std::string& id) -> const AppliedEntry* {
            for (const auto& entry : recorded) {
                if (entry.id == id && entry.account == account) return &entry;
            }
            return nullptr;
        };
        std::vector<std::string> states_before(kept.size());
        std::vector<std::string> backups_used(kept.size());

        int step = 0;
        for (const BaseTweak* tweak : kept) {
            ++step;
            const TweakMeta& meta = tweak->meta;
            _report("Preparing: " + meta.name, step, total);

            if (meta.requires_admin && !is_admin()) {
                results.push_back(failure("'" + meta.name + "' requires Administrator privileges.",
                                          "Please restart the application as Administrator."));
                _report_outcome(meta, results.back());
                continue;
            }

            const std::size_t mark = changes.mark();
            const std::size_t at = results.size();
            TweakResult result;
            try {
                if (!recorded_entry(meta.id)) {
                    try {
                        states_before[at] = std::string(to_string(tweak->get_current_state()));
                    } catch (...) {
                        states_before[at] = "unknown";
                    }
                }
                const ValueSnapshot values = tweak->get_current_snapshot();
                bool go_on = true;
                if (create_value_backup && meta.backup_available) {
                    _report("Creating backup for " + meta.name + "...", step, total);
                    if (!listing) listing = backup_.list_folder(tweak_ids);
                    go_on = _write_backup(*tweak, values, *listing, backups_used[at]);
                }
                if (!go_on) {
                    // Without its backup this tweak could not be undone: leave it alone.
                    result = failure("Backup failed; '" + meta.name + "' was not applied.");
                } else {
                    _report("Applying: " + meta.name, step, total);
                    result = tweak->apply();
                }
                if (result.success) {
                    logger()->info("Applied successfully: {}", meta.id);
                } else {
                    logger()->warn("Apply failed for {}: {}", meta.id, result.message);
                }
            } catch (const std::exception& e) {
                logger()->error("Unhandled error applying {}\n{}", meta.id, e.what());
                result = failure("Error applying '" + meta.name + "'", e.what());
            } catch (...) {
                logger()->error("Unhandled error applying {}\nunknown error", meta.id);
                result = failure("Error applying '" + meta.name + "'", "unknown error");
            }
            changed[results.size()] = changes.changed_since(mark);
            results.push_back(std::move(result));
            _report_outcome(meta, results.back());
        }

        // Before any result leaves the engine: a write that did not reach the file is a
        // failed write, and the registry is back where it was before the run.
        const platform::RegError saved = changes.commit();
        if (saved.status != platform::RegStatus::Ok) {
            for (std::size_t i = 0; i < results.size(); ++i) {
                if (changed[i].empty()) continue;
                logger()->error("Apply failed for {}: the registry could not be saved: {}",
                                kept[i]->meta.id, saved.message);
                results[i] = failure("Failed to write: " + joined(changed[i]), saved.message);
            }
        }

        // Only what reached the system is recorded; a failed apply adds nothing.
        std::vector<AppliedEntry> updated;
        for (std::size_t i = 0; i < results.size(); ++i) {
            if (!results[i].success) continue;
            const BaseTweak& tweak = *kept[i];
            AppliedEntry entry;
            auto earlier = std::find_if(updated.begin(), updated.end(), [&](const AppliedEntry& e) {
                return e.id == tweak.meta.id;
            });
            if (earlier != updated.end()) {
                entry = *earlier;  // the same id twice in one run: the first apply counts
            } else if (const AppliedEntry* known = recorded_entry(tweak.meta.id)) {
                entry = *known;
            } else {
                entry.id = tweak.meta.id;
                entry.account = account;
                entry.state_before = states_before[i].empty() ? "unknown" : states_before[i];
                entry.backup = backups_used[i];
            }
            if (entry.backup.empty()) entry.backup = backups_used[i];
            entry.applied_at = record_time_now();
            entry.set = tweak.applied_values();
            std::erase_if(updated, [&](const AppliedEntry& e) { return e.id == entry.id; });
            updated.push_back(std::move(entry));  // the most recent apply last
        }
        if (!updated.empty()) {
            std::lock_guard lock(record_mutex_);
            // Another change may have been saved meanwhile (the other program): the entries of
            // this run go into the file as it is now.
            // (A record that is still missing or damaged is the one rebuilt at the start.)
            AppliedRecordFile file = record_.load();
            if (file.status == AppliedRecordStatus::Ok) rebuilt = file.rebuilt;
            std::vector<AppliedEntry> now = file.status == AppliedRecordStatus::Ok
                                                ? std::move(file.entries)
                                                : std::move(recorded);
            for (const auto& entry : updated) {
                std::erase_if(now, [&](const AppliedEntry& e) {
                    return e.id == entry.id && e.account == entry.account;
                });
                now.push_back(entry);
            }
            record_.save(now, rebuilt);
        }

        _report("Completed.", total, total);
        clear_old_backups(backups_kept_, tweak_ids);  // never the backups the record names
    } catch (const std::exception& e) {
        // Only an exhausted system gets here (allocation, logging); never let it reach the
        // caller's thread.
        logger()->error("Unhandled error in the apply run\n{}", e.what());
    }
    return results;
}

bool TweakEngine::_write_backup(const BaseTweak& tweak, const ValueSnapshot& values,
                                BackupListing& listing, std::string& backup_name) {
    const std::string& id = tweak.meta.id;
    // Re-applying a tweak that is in effect would record the applied values and make the
    // user's originals unreachable: the earlier backup already holds them.
    auto applied = [&tweak] {
        try {
            return tweak.get_current_state() == TweakStatus::APPLIED;
        } catch (...) {
            return false;  // a state that cannot be told is not "in effect"
        }
    };
    if (latest_own_backup(backup_, listing, id) && applied()) {
        logger()->info("Keeping the existing backup of {}: the tweak is already applied", id);
        if (auto oldest = oldest_own_backup(backup_, listing, id)) backup_name = *oldest;
        return true;
    }
    if (auto path =
            backup_.create_backup(id, values.values, tweak.meta.description, values.types)) {
        listing.add(*path);
        backup_name = file_name_of(*path);
        return true;
    }
    logger()->warn("Backup failed for {}; the tweak was not applied", id);
    return false;
}

std::optional<RestorePointReport> TweakEngine::last_restore_point() const {
    std::lock_guard lock(restore_point_mutex_);
    return last_restore_point_;
}

TweakResult TweakEngine::restore_tweak(const std::string& tweak_id) {
    return _restore(tweak_id, nullptr);
}

TweakResult TweakEngine::restore_tweak(const std::string& tweak_id, const BackupListing& listing) {
    return _restore(tweak_id, &listing);
}

TweakResult TweakEngine::_restore(const std::string& tweak_id, const BackupListing* listing,
                                  const std::string& chosen, bool record) {
    try {
        const BaseTweak* tweak = get(tweak_id);
        if (!tweak) return failure("Tweak not found.");
        if (!tweak->meta.reversible) return failure("This tweak is not marked as reversible.");
        if (tweak->meta.requires_admin && !is_admin()) {
            return failure("Administrator privileges required to restore this tweak.");
        }
        platform::RegistryChangeSet changes;
        TweakResult result;
        bool raised = false;
        try {
            Json values = nullptr;
            Json types = nullptr;
            if (std::optional<Json> content = _backup_for(tweak_id, chosen, listing)) {
                std::tie(values, types) = backed_up_values(*content);
            }
            result = tweak->restore_exactly(values, types);
        } catch (const std::exception& e) {
            logger()->error("Error restoring {}\n{}", tweak_id, e.what());
            result = failure("Restore failed", e.what());
            raised = true;
        } catch (...) {
            logger()->error("Error restoring {}\nunknown error", tweak_id);
            result = failure("Restore failed", "unknown error");
            raised = true;
        }
        const bool wrote = !changes.changed_since(0).empty();
        const platform::RegError saved = changes.commit();
        if (wrote && saved.status != platform::RegStatus::Ok) {
            logger()->error("Error restoring {}: the registry could not be saved: {}", tweak_id,
                            saved.message);
            return failure("Restore failed", saved.message);
        }
        if (!raised) {
            logger()->info("Restore result for {}: {}", tweak_id, result.message);
        }
        if (record && result.success) {
            std::lock_guard lock(record_mutex_);
            bool rebuilt = false;
            std::vector<AppliedEntry> entries = _load_record(rebuilt);
            const std::size_t before = entries.size();
            result.also_restored = _forget(entries, *tweak, record_account());
            // A rebuilt record is written with the first change after it.
            if (entries.size() != before || rebuilt) record_.save(entries, rebuilt);
        }
        return result;
    } catch (const std::exception& e) {
        logger()->error("Error restoring {}\n{}", tweak_id, e.what());
        return failure("Restore failed", e.what());
    }
}

std::optional<Json> TweakEngine::_backup_for(const std::string& tweak_id, const std::string& chosen,
                                             const BackupListing* listing) const {
    if (!chosen.empty()) {
        std::optional<Json> content =
            backup_.load_backup(backup_.folder() / path_from_utf8(chosen));
        if (content && owned_by(*content, tweak_id)) return content;
        logger()->warn("The backup {} of {} is gone or unusable; using its latest", chosen,
                       tweak_id);
    }
    std::optional<BackupListing> own;
    const BackupListing& found = listing ? *listing : own.emplace(backup_.list_folder({tweak_id}));
    return latest_own_backup(backup_, found, tweak_id);
}

std::optional<Json> TweakEngine::undo_backup(const AppliedEntry& entry) const {
    try {
        return _backup_for(entry.id, entry.backup, nullptr);
    } catch (const std::exception& e) {
        logger()->error("Failed to read the backup of {}: {}", entry.id, e.what());
        return std::nullopt;
    }
}

std::vector<AppliedEntry> TweakEngine::_rebuild_record() {
    std::vector<AppliedEntry> entries;
    const BackupListing listing = backup_.list_folder();
    const std::string account = record_account();
    for (const auto& tweak : tweaks_) {
        const std::string& id = tweak->meta.id;
        if (listing.names_of(id).empty()) continue;
        const std::optional<std::string> oldest = oldest_own_backup(backup_, listing, id);
        if (!oldest) continue;
        try {
            if (tweak->get_current_state() != TweakStatus::APPLIED) continue;
        } catch (...) {
            continue;  // a state that cannot be told is not "in effect"
        }
        AppliedEntry entry;
        entry.id = id;
        entry.account = account;
        entry.backup = *oldest;
        // The name's stamp, YYYYMMDD_HHMMSS, as the record's time.
        const std::string stamp = oldest->substr(oldest->size() - 20, 15);
        entry.applied_at = stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" +
                           stamp.substr(6, 2) + "T" + stamp.substr(9, 2) + ":" +
                           stamp.substr(11, 2) + ":" + stamp.substr(13, 2);
        entry.set = tweak->applied_values();
        entry.rebuilt = true;
        entries.push_back(std::move(entry));
    }
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const AppliedEntry& a, const AppliedEntry& b) { return a.applied_at < b.applied_at; });
    return entries;
}

std::vector<AppliedEntry> TweakEngine::_load_record(bool& rebuilt) {
    AppliedRecordFile file = record_.load();
    if (file.status == AppliedRecordStatus::Ok) {
        rebuilt = file.rebuilt;
        return std::move(file.entries);
    }
    std::vector<AppliedEntry> entries = _rebuild_record();
    if (file.status == AppliedRecordStatus::Damaged) {
        logger()->error(
            "The record of applied tweaks cannot be used ({}); rebuilt it from the "
            "backups: {} tweak(s)",
            file.error, entries.size());
    } else if (!entries.empty()) {
        logger()->info("No record of applied tweaks; rebuilt it from the backups: {} tweak(s)",
                       entries.size());
    }
    rebuilt = file.status == AppliedRecordStatus::Damaged || !entries.empty();
    return entries;
}

std::vector<AppliedEntry> TweakEngine::applied_entries() {
    std::vector<AppliedEntry> all;
    try {
        std::lock_guard lock(record_mutex_);
        bool rebuilt = false;
        all = _load_record(rebuilt);
    } catch (const std::exception& e) {
        logger()->error("Failed to read the record of applied tweaks: {}", e.what());
        return {};
    }
    const std::string account = record_account();
    std::vector<AppliedEntry> mine;
    for (auto& entry : all) {
        if (entry.account != account) continue;  // another user's values: never touched
        if (!get(entry.id)) {
            logger()->warn("Ignoring recorded tweak '{}': it is not in the catalog", entry.id);
            continue;
        }
        // An id twice (only a hand-made file has that): the later apply counts.
        std::erase_if(mine, [&](const AppliedEntry& e) { return e.id == entry.id; });
        mine.push_back(std::move(entry));
    }
    return mine;
}

std::vector<std::string> TweakEngine::_forget(std::vector<AppliedEntry>& entries,
                                              const BaseTweak& tweak, const std::string& account) {
    const std::vector<std::string> keys = tweak.value_keys();
    std::vector<std::string> twins;
    std::erase_if(entries, [&](const AppliedEntry& entry) {
        if (entry.account != account) return false;
        if (entry.id == tweak.meta.id) return true;
        for (const auto& key : keys) {
            if (entry.set.is_object() && entry.set.contains(key)) {
                twins.push_back(entry.id);
                return true;
            }
        }
        return false;
    });
    return twins;
}

std::vector<UndoOutcome> TweakEngine::restore_all(bool create_restore_point) {
    std::vector<UndoOutcome> outcomes;
    try {
        std::vector<AppliedEntry> entries = applied_entries();
        std::reverse(entries.begin(), entries.end());  // the most recent apply first
        const int total = static_cast<int>(entries.size());
        if (total == 0) return outcomes;

        if (create_restore_point && is_admin()) {
            _report("Creating Windows System Restore Point...", 0, total);
            auto [ok, message] = restore_point_.create_restore_point(kUndoRestorePointDescription);
            if (!ok) logger()->warn("Restore point skipped/failed: {}", message);
        }

        // With the registry kept in a file, every value reaches it in one write at the end,
        // and the record is changed only after that: a run cut off leaves each tweak either
        // restored or still recorded.
        platform::RegistryChangeSet changes;
        std::vector<std::vector<std::string>> changed;
        int step = 0;
        for (const AppliedEntry& entry : entries) {
            ++step;
            const BaseTweak& tweak = *get(entry.id);
            UndoOutcome outcome;
            outcome.id = entry.id;
            const std::size_t mark = changes.mark();
            if (entry.state_before == to_string(TweakStatus::APPLIED)) {
                _report("Leaving as it is: " + tweak.meta.name, step, total);
                outcome.left_as_is = true;
                outcome.result.success = true;
                outcome.result.message =
                    "'" + tweak.meta.name + "' was in effect before; left as it is.";
            } else {
                _report("Restoring: " + tweak.meta.name, step, total);
                outcome.result = _restore(entry.id, nullptr, entry.backup, false);
            }
            changed.push_back(changes.changed_since(mark));
            outcomes.push_back(std::move(outcome));
        }
        const platform::RegError saved = changes.commit();
        if (saved.status != platform::RegStatus::Ok) {
            for (std::size_t i = 0; i < outcomes.size(); ++i) {
                if (changed[i].empty()) continue;
                logger()->error("Restore failed for {}: the registry could not be saved: {}",
                                outcomes[i].id, saved.message);
                outcomes[i].result = failure("Restore failed", saved.message);
            }
        }

        std::lock_guard lock(record_mutex_);
        bool rebuilt = false;
        std::vector<AppliedEntry> record = _load_record(rebuilt);
        const std::string account = record_account();
        auto in_run = [&](const std::string& id) {
            return std::any_of(outcomes.begin(), outcomes.end(),
                               [&](const UndoOutcome& o) { return o.id == id; });
        };
        for (auto& outcome : outcomes) {
            if (!outcome.result.success) continue;
            std::erase_if(record, [&](const AppliedEntry& e) {
                return e.id == outcome.id && e.account == account;
            });
            // The tweaks of this run that share values went through the run themselves (a
            // failed one stays recorded); only others leave with this one.
            const std::vector<std::string> keys = get(outcome.id)->value_keys();
            std::erase_if(record, [&](const AppliedEntry& e) {
                if (e.account != account || in_run(e.id) || !e.set.is_object()) return false;
                for (const auto& key : keys) {
                    if (e.set.contains(key)) {
                        outcome.result.also_restored.push_back(e.id);
                        return true;
                    }
                }
                return false;
            });
        }
        record_.save(record, rebuilt);
        _report("Completed.", total, total);
    } catch (const std::exception& e) {
        logger()->error("Unhandled error in the undo of all changes\n{}", e.what());
    }
    return outcomes;
}

int TweakEngine::clear_old_backups(int keep_newest, const std::vector<std::string>& tweak_ids) {
    std::vector<std::string> recorded;
    {
        std::lock_guard lock(record_mutex_);
        for (const auto& entry : record_.load().entries) {
            if (!entry.backup.empty()) recorded.push_back(entry.backup);
        }
    }
    return backup_.clear_old_backups(keep_newest, tweak_ids, recorded);
}

int TweakEngine::get_applied_count() const {
    int count = 0;
    for (const auto& tweak : tweaks_) {
        try {
            if (tweak->get_current_state() == TweakStatus::APPLIED) ++count;
        } catch (...) {
            // A state check that fails counts as not applied.
        }
    }
    return count;
}

}  // namespace keldo
