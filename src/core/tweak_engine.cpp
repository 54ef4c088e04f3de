#include "core/tweak_engine.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <set>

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
    logger()->debug("Registered tweak: {}", id);
}

void TweakEngine::register_many(TweakList tweaks) {
    for (auto& tweak : tweaks) register_tweak(std::move(tweak));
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
            TweakResult result;
            try {
                Json values = tweak->get_current_values();
                bool go_on = true;
                if (create_value_backup && meta.backup_available) {
                    _report("Creating backup for " + meta.name + "...", step, total);
                    if (!listing) listing = backup_.list_folder(tweak_ids);
                    go_on = _write_backup(*tweak, values, *listing);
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

        _report("Completed.", total, total);
        backup_.clear_old_backups(backups_kept_, tweak_ids);
    } catch (const std::exception& e) {
        // Only an exhausted system gets here (allocation, logging); never let it reach the
        // caller's thread.
        logger()->error("Unhandled error in the apply run\n{}", e.what());
    }
    return results;
}

bool TweakEngine::_write_backup(const BaseTweak& tweak, const Json& values,
                                BackupListing& listing) {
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
        return true;
    }
    if (auto path = backup_.create_backup(id, values, tweak.meta.description)) {
        listing.add(*path);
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

TweakResult TweakEngine::_restore(const std::string& tweak_id, const BackupListing* listing) {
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
            std::optional<BackupListing> own;
            const BackupListing& found =
                listing ? *listing : own.emplace(backup_.list_folder({tweak_id}));
            if (auto content = latest_own_backup(backup_, found, tweak_id)) {
                auto original = content->find("original_values");
                if (original != content->end() && original->is_object() && !original->empty()) {
                    values = std::move(*original);
                }
            }
            result = tweak->restore(values);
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
        return result;
    } catch (const std::exception& e) {
        logger()->error("Error restoring {}\n{}", tweak_id, e.what());
        return failure("Restore failed", e.what());
    }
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
