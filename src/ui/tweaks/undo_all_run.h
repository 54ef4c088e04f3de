#pragma once

// The window's side of "what the program changed": the drift check the dashboard and the
// tweaks page show, and "Undo all changes…" with its preview, progress and summary.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/tweak_engine.h"
#include "tweaks/drift_check.h"
#include "ui/tweaks/apply_run.h"

namespace keldo {

// What the check found: how many tweaks the program applied, and each one's report.
struct DriftSummary {
    int applied = 0;
    std::vector<DriftReport> reports;

    // The reports that are "reverted" or "partial".
    std::vector<const DriftReport*> drifted() const;
};

// Reads the record and checks it; for a pool thread (it may run state checks).
DriftSummary read_drift(TweakEngine& engine);

struct UndoAllOutcome {
    std::vector<UndoOutcome> outcomes;
    QString error;  // set when the run itself failed
};

// Runs TweakEngine::restore_all on the calling thread; never throws.
UndoAllOutcome run_undo_all(TweakEngine& engine, bool restore_point, const ApplyProgress& progress);

// The one notification for an undo, naming the failures and the tweaks restored with others,
// and its level ("success", "warning", "error").
std::pair<QString, QString> undo_summary(const TweakEngine& engine, const UndoAllOutcome& outcome);

// How the flow of "Undo all changes…" reaches the page that runs it.
struct UndoAllHooks {
    // A notification: message and level ("success", "warning", "error", "info").
    std::function<void(const QString& message, const QString& level)> notify;
    // One line for the activity history.
    std::function<void(const QString& line)> history;
    // True when the flow begins, false when it ends (with nothing done on a cancel).
    std::function<void(bool running)> running;
    // The outcome of a run that took place.
    std::function<void(const UndoAllOutcome& outcome)> done;
};

// "Undo all changes…" for the page `owner`: refused while other work runs; builds the plan in
// the background, shows the preview, and after a confirmation runs the undo with the progress
// dialog, then gives the summary. Results are dropped when `owner` is gone.
void start_undo_all(QWidget* owner, std::shared_ptr<TweakEngine> engine, bool restore_point,
                    UndoAllHooks hooks);

}  // namespace keldo
