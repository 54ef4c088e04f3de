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

#include "core/applied_record.h"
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

// One tweak of an undo of everything.
struct UndoOutcome {
    std::string id;
    TweakResult result;
    // It was in effect before the program first applied it: nothing was written.
    bool left_as_is = false;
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

    // The tweaks the program applied and has not restored since, for the account it acts for
    // (record_account()), whose ids are registered; oldest apply first. A record that is
    // missing or damaged is rebuilt from the backups: a tweak with a backup of its own that
    // reads applied now counts as applied by the program. Reads only: a rebuilt record is
    // written by the next apply or restore.
    std::vector<AppliedEntry> applied_entries();

    // Restores every tweak of applied_entries(), the most recently applied first, each from
    // the backup its entry names (the values from before the program's change in effect);
    // one that was in effect before the program first applied it is left as it is. Each one
    // restored leaves the record, with the tweaks that share its values; a failed one stays.
    // A System Restore point first when asked for and the rights allow it. Progress goes to
    // the progress callback.
    std::vector<UndoOutcome> restore_all(bool create_restore_point);

    // The backup restore_all restores this entry from (its content), or nothing when the
    // tweak has none that can be used.
    std::optional<Json> undo_backup(const AppliedEntry& entry) const;

    // clear_old_backups of the backup store that never deletes a backup the record names.
    int clear_old_backups(int keep_newest, const std::vector<std::string>& tweak_ids = {});

    AppliedRecord& record() { return record_; }
    BackupManager& backup() { return backup_; }
    const BackupManager& backup() const { return backup_; }
    RestorePointManager& restore_point() { return restore_point_; }

private:
    void _report(const std::string& message, int current, int total);
    void _report_outcome(const TweakMeta& meta, const TweakResult& result);
    // Writes the value backup before an apply; false when it could not be written. `listing`
    // is the run's one reading of the backup folder and learns of the new file.
    // `backup_name` learns the name of the backup in effect (the new one, or the one kept).
    bool _write_backup(const BaseTweak& tweak, const ValueSnapshot& values, BackupListing& listing,
                       std::string& backup_name);
    // Reads the backup folder itself when `listing` is null. `chosen` names the backup to
    // restore from (falling back to the latest one when it is gone); `record` updates the
    // record of applied tweaks after a restore that succeeded.
    TweakResult _restore(const std::string& tweak_id, const BackupListing* listing,
                         const std::string& chosen = {}, bool record = true);

    std::optional<Json> _backup_for(const std::string& tweak_id, const std::string& chosen,
                                    const BackupListing* listing) const;
    // The whole record with a missing or damaged one rebuilt; callers hold record_mutex_.
    std::vector<AppliedEntry> _load_record(bool& rebuilt);
    std::vector<AppliedEntry> _rebuild_record();
    // Removes `tweak_id` and the entries of this account that set any of its values; the ids
    // of those others.
    static std::vector<std::string> _forget(std::vector<AppliedEntry>& entries,
                                            const BaseTweak& tweak, const std::string& account);

    std::vector<std::unique_ptr<BaseTweak>> tweaks_;      // registration order
    std::unordered_map<std::string, std::size_t> index_;  // id -> position in tweaks_
    AppliedRecord record_;
    std::mutex record_mutex_;  // one change of the record at a time in this process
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
