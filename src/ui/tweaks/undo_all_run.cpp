/*
 * Collects drift reports and drives the undo of every recorded change from plan to closing
 * message. start_undo_all has a plan built in the background, asks for confirmation, then hands
 * run_undo_all to a second background job. Progress goes back through a UiChannel to the dialog,
 * and the outcome reaches a shared finish step that words it with undo_summary. The page's hooks
 * are held in one shared object, because callbacks that run after start_undo_all has returned
 * still need them. Once running(true) has been sent, each way a callback ends the flow must send
 * running(false).
 */
#include "ui/tweaks/undo_all_run.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>

#include <exception>

#include "core/admin_rights.h"
#include "tweaks/change_plan.h"
#include "ui/support/background.h"
#include "ui/support/running_work.h"
#include "ui/tweaks/change_plan_dialog.h"
#include "ui/tweaks/progress_dialog.h"

namespace keldo {

namespace {

// Falls back to the id when the engine does not know the tweak, so a message can still name an
// entry that has no matching tweak.
QString name_of(const TweakEngine& engine, const std::string& id) {
    const BaseTweak* tweak = engine.get(id);
    return QString::fromStdString(tweak != nullptr ? tweak->meta.name : id);
}

}  // namespace

// The pointers lead into this summary's own reports, so they hold only while the summary lives and
// its reports vector is left unchanged.
std::vector<const DriftReport*> DriftSummary::drifted() const {
    std::vector<const DriftReport*> found;
    for (const auto& report : reports) {
        if (report.status == DriftStatus::Reverted || report.status == DriftStatus::Partial) {
            found.push_back(&report);
        }
    }
    return found;
}

DriftSummary read_drift(TweakEngine& engine) {
    DriftSummary summary;
    // The record is read once and used for both the count and the check, so the two describe the
    // same set of entries.
    const std::vector<AppliedEntry> entries = engine.applied_entries();
    summary.applied = static_cast<int>(entries.size());
    summary.reports = check_drift(engine, entries);
    return summary;
}

UndoAllOutcome run_undo_all(TweakEngine& engine, bool restore_point,
                            const ApplyProgress& progress) {
    UndoAllOutcome outcome;
    // The callback holds progress by reference, which is valid only during this call. That is why
    // it is taken off the engine again before returning, and why both catch blocks below fall
    // through to that step instead of returning early.
    engine.set_progress_callback([&progress](const std::string& message, int current, int total) {
        try {
            if (progress) progress(QString::fromStdString(message), current, total);
        } catch (...) {
            // A progress report must never end the run.
        }
    });
    try {
        outcome.outcomes = engine.restore_all(restore_point);
    } catch (const std::exception& e) {
        // A failure of the whole run becomes text in the outcome. Failures of single tweaks arrive
        // as unsuccessful entries in outcomes, and undo_summary treats the two differently.
        outcome.error = QString::fromUtf8(e.what());
    } catch (...) {
        outcome.error = QCoreApplication::translate("ApplyRun", "unknown error");
    }
    engine.set_progress_callback({});
    return outcome;
}

std::pair<QString, QString> undo_summary(const TweakEngine& engine, const UndoAllOutcome& outcome) {
    // An error of the run itself outranks the per-tweak results, which are then not counted at
    // all.
    if (!outcome.error.isEmpty()) {
        return {QCoreApplication::translate("UndoAll", "Undo error: %1").arg(outcome.error),
                QStringLiteral("error")};
    }
    int restored = 0;
    QStringList failed;
    QStringList with_others;
    for (const auto& undo : outcome.outcomes) {
        if (undo.result.success) {
            ++restored;
        } else {
            // Both values go into one arg() call, so a "%2" inside a tweak's name is not taken for
            // a placeholder.
            failed << QStringLiteral("%1 — %2").arg(name_of(engine, undo.id),
                                                    QString::fromStdString(undo.result.message));
        }
        // Tweaks restored along with another are gathered for successful and failed entries alike.
        // They are listed by name but not added to the restored count.
        for (const auto& twin : undo.result.also_restored) with_others << name_of(engine, twin);
    }
    // With three outcomes of which one failed, this gives "2 restored, 1 failed: " followed by
    // that tweak's name and message, at level "warning". The joined failures are filled in last,
    // so percent signs in them cannot be hit by a later arg().
    QString text =
        failed.isEmpty()
            ? QCoreApplication::translate("UndoAll", "✓  %n tweak(s) restored to how they were.",
                                          nullptr, restored)
            : QCoreApplication::translate("UndoAll", "%1 restored, %2 failed: %3")
                  .arg(restored)
                  .arg(failed.size())
                  .arg(failed.join(QStringLiteral("; ")));
    if (!with_others.isEmpty()) {
        text += QLatin1Char(' ') + QCoreApplication::translate(
                                       "UndoAll", "Restored with them, as they share values: %1.")
                                       .arg(with_others.join(QStringLiteral(", ")));
    }
    return {text, failed.isEmpty() ? QStringLiteral("success") : QStringLiteral("warning")};
}

void start_undo_all(QWidget* owner, std::shared_ptr<TweakEngine> engine, bool restore_point,
                    UndoAllHooks hooks) {
    auto shared = std::make_shared<UndoAllHooks>(std::move(hooks));
    // The refusal comes before running(true), so the page gets a notification but no change of its
    // running state.
    if (const auto work = RunningWork::current()) {
        shared->notify(refusal_text(*work, CutOffAction::retry), QStringLiteral("warning"));
        return;
    }
    shared->running(true);
    // Decided once and used for both the plan and the run, so the preview and the undo agree on
    // the restore point. Without administrator rights the request for one is dropped.
    const bool point = restore_point && is_admin();
    run_in_background(
        owner, [engine, point] { return plan_undo_all(*engine, point); },
        [owner, engine, point, shared](const ChangePlan& plan) {
            // An empty plan ends the flow here, before any dialog opens.
            if (plan.tweaks.empty()) {
                shared->running(false);
                shared->notify(
                    QCoreApplication::translate(
                        "UndoAll",
                        "Nothing to undo: no tweak applied by this program is recorded."),
                    QStringLiteral("info"));
                return;
            }
            const QString intro =
                QCoreApplication::translate("UndoAll",
                                            "%n tweak(s) go back to how they were before this "
                                            "program changed them, the most recently applied "
                                            "first. Nothing is changed until you confirm.",
                                            nullptr, int(plan.tweaks.size()));
            if (!plan_confirmation()->confirm(
                    owner, plan, QCoreApplication::translate("UndoAll", "Undo all changes"), intro,
                    QCoreApplication::translate("UndoAll", "Undo all changes"))) {
                shared->running(false);
                return;
            }
            // The dialog is a child of owner and can be destroyed with it while the worker still
            // runs. The QPointer then turns null, which is what the checks before each use rely
            // on.
            QPointer<ProgressDialog> dialog = new ProgressDialog(owner);
            dialog->setWindowTitle(QCoreApplication::translate("UndoAll", "Undoing all changes"));
            dialog->show();
            const UiChannel progress(owner);
            const ApplyProgress report = [dialog, progress](const QString& message, int current,
                                                            int total) {
                // report is called from the background job, so it only posts the update. Whether
                // the dialog still exists is tested inside the posted function, at the moment the
                // update is applied.
                progress.post([dialog, message, current, total] {
                    if (dialog) dialog->update_progress(message, current, total);
                });
            };
            // Serves both the normal result and the error callback, so the dialog is closed and
            // running(false) is sent either way. It holds engine by shared pointer because
            // undo_summary still looks up names there.
            auto finish = [engine, dialog, shared](const UndoAllOutcome& outcome) {
                if (dialog) {
                    dialog->close();
                    dialog->deleteLater();
                }
                shared->running(false);
                const auto [text, level] = undo_summary(*engine, outcome);
                shared->notify(text, level);
                shared->history(QCoreApplication::translate("UndoAll", "Undid all changes"));
                shared->done(outcome);
            };
            run_in_background(
                owner,
                [engine, point, report, progress] {
                    // run_undo_all reports a failed restore in its outcome instead of throwing, so
                    // the channel is closed after a failed restore too.
                    UndoAllOutcome outcome = run_undo_all(*engine, point, report);
                    progress.close();
                    return outcome;
                },
                finish,
                [finish](const QString& error) {
                    // The error text is wrapped in an otherwise empty outcome, which makes
                    // undo_summary take its error branch.
                    UndoAllOutcome failed;
                    failed.error = error;
                    finish(failed);
                });
        },
        [shared](const QString& error) {
            // Reached when the planning job fails. No progress dialog exists yet, so only the
            // running state and the message need handling.
            shared->running(false);
            shared->notify(QCoreApplication::translate("UndoAll", "Undo error: %1").arg(error),
                           QStringLiteral("error"));
        });
}

}  // namespace keldo
