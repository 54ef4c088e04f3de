#include "ui/tweaks/apply_run.h"

#include <QCoreApplication>

#include <exception>

#include "core/logging.h"
#include "core/tweak_engine.h"

namespace keldo {

ApplyOutcome run_apply(TweakEngine& engine, const std::vector<std::string>& ids, bool restore_point,
                       bool backup, const ApplyProgress& progress,
                       const ApplyOutcomeReport& outcome_report) {
    ApplyOutcome outcome;
    engine.set_progress_callback([&progress](const std::string& message, int current, int total) {
        try {
            if (progress) progress(QString::fromStdString(message), current, total);
        } catch (...) {
            // A progress report must never end the run.
        }
    });
    if (outcome_report) {
        engine.set_outcome_callback(
            [&outcome_report](const TweakMeta& meta, const TweakResult& result) {
                try {
                    outcome_report(QString::fromStdString(meta.name), result);
                } catch (...) {
                    // Like a progress report, an outcome report must never end the run.
                }
            });
    }
    try {
        outcome.results = engine.apply_tweaks(ids, restore_point, backup);
    } catch (const std::exception& e) {
        outcome.error = QString::fromUtf8(e.what());
        outcome.results.clear();
    } catch (...) {
        outcome.error = QCoreApplication::translate("ApplyRun", "unknown error");
        outcome.results.clear();
    }
    engine.set_progress_callback({});
    engine.set_outcome_callback({});
    if (const auto point = engine.last_restore_point(); point && !point->made) {
        outcome.restore_point_failure = QString::fromStdString(point->reason).trimmed();
        if (outcome.restore_point_failure.isEmpty()) {
            outcome.restore_point_failure =
                QCoreApplication::translate("ApplyRun", "the reason is unknown.");
        }
    }

    // Read again here, off the interface thread: what did not apply (a PowerShell check takes
    // a while, and the card should show the system's state, not a guess) and every other tweak
    // the run may have changed, such as one that shares a value with an applied tweak.
    std::vector<const BaseTweak*> to_read = tweaks_to_read_after(engine.get_all(), ids);
    std::erase_if(to_read, [&](const BaseTweak* tweak) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] == tweak->meta.id) {
                return outcome.results.size() == ids.size() && outcome.results[i].success;
            }
        }
        return false;
    });
    try {
        outcome.states = read_states_in_parallel(to_read);
    } catch (const std::exception& e) {
        get_logger("TweaksPage")->warn("Could not read states after apply: {}", e.what());
    }
    return outcome;
}

}  // namespace keldo
