#pragma once

// Keeps the tweaks by id and runs the two pipelines that change the system: applying a list
// of tweaks and restoring one from its latest value backup.
//
// Threads: the registry of tweaks is filled before any run and read-only afterwards; the
// const readers may be called from any thread while a run is in progress. One apply run at a
// time; no restore during a run (the caller guarantees it).

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/backup_manager.h"
#include "core/restore_point_manager.h"
#include "core/tweak.h"

namespace keldo {

using TweakList = std::vector<std::unique_ptr<BaseTweak>>;
using ProgressCallback = std::function<void(const std::string& message, int current, int total)>;
// Told each tweak's outcome during an apply run, as soon as it is known.
using OutcomeCallback = std::function<void(const TweakMeta& meta, const TweakResult& result)>;

// What became of the restore point an apply run was asked to make first.
struct RestorePointReport {
    bool made = false;
    std::string reason;  // why none was made
};

class TweakEngine {
public:
    TweakEngine();
    ~TweakEngine();

    // `register` is a C++ keyword, hence the longer name.
    void register_tweak(std::unique_ptr<BaseTweak> tweak);
    void register_many(TweakList tweaks);

    const BaseTweak* get(const std::string& tweak_id) const;
    std::vector<const BaseTweak*> get_all() const;
    std::vector<const BaseTweak*> get_by_category(const std::string& category) const;
    std::vector<std::string> get_categories() const;

    void set_progress_callback(ProgressCallback callback);
    void set_outcome_callback(OutcomeCallback callback);
    // After each apply run every tweak of the run keeps its oldest backup (the values from before
    // the program first changed them) and its newest `keep` ones; the rest are deleted, so the
    // folder does not grow with every run. Set before a run (settings::backups_kept_per_tweak).
    void set_backups_kept_per_tweak(int keep) { backups_kept_ = keep; }

    std::vector<TweakResult> apply_tweaks(const std::vector<std::string>& tweak_ids,
                                          bool create_restore_point = true,
                                          bool create_value_backup = true);
    TweakResult restore_tweak(const std::string& tweak_id);
    // The same with the backups that `listing` found, for restoring several tweaks after one
    // reading of the backup folder (a restore adds no backup).
    TweakResult restore_tweak(const std::string& tweak_id, const BackupListing& listing);
    int get_applied_count() const;
    // The restore point of the latest apply run; empty when that run was not asked for one
    // (or had no tweak to apply).
    std::optional<RestorePointReport> last_restore_point() const;

    BackupManager& backup() { return backup_; }
    const BackupManager& backup() const { return backup_; }
    RestorePointManager& restore_point() { return restore_point_; }

private:
    void _report(const std::string& message, int current, int total);
    void _report_outcome(const TweakMeta& meta, const TweakResult& result);
    // Writes the value backup before an apply; false when it could not be written. `listing`
    // is the run's one reading of the backup folder and learns of the new file.
    bool _write_backup(const BaseTweak& tweak, const Json& values, BackupListing& listing);
    // Reads the backup folder itself when `listing` is null.
    TweakResult _restore(const std::string& tweak_id, const BackupListing* listing);

    std::vector<std::unique_ptr<BaseTweak>> tweaks_;      // registration order
    std::unordered_map<std::string, std::size_t> index_;  // id -> position in tweaks_
    BackupManager backup_;
    RestorePointManager restore_point_;
    std::atomic<int> backups_kept_{settings::backups_kept_per_tweak.fallback};
    std::mutex progress_mutex_;  // the callbacks may be swapped from another thread
    ProgressCallback progress_;
    OutcomeCallback outcome_;
    mutable std::mutex restore_point_mutex_;
    std::optional<RestorePointReport> last_restore_point_;
};

}  // namespace keldo
