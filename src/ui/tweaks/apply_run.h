#pragma once

// One apply run of a list of tweaks, as the tweaks page runs it in the background. It touches
// no widget: progress leaves it through the callback, the outcome as its value.

#include <QMetaType>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "core/tweak.h"
#include "tweaks/state_reader.h"

namespace keldo {

class TweakEngine;

using TweakResults = std::vector<TweakResult>;

struct ApplyOutcome {
    // One result per id, in order; empty when the run itself failed.
    TweakResults results;
    // The state read again after the run of every tweak whose apply did not succeed and of
    // every other tweak the run may have changed, so the page can show what is true.
    TweakStates states;
    // Set when the run itself failed (not a single tweak).
    QString error;
    // Set when the run was asked for a restore point and none was made: why not.
    QString restore_point_failure;
};

using ApplyProgress = std::function<void(const QString& message, int current, int total)>;
// One tweak's outcome during the run, under the tweak's name.
using ApplyOutcomeReport = std::function<void(const QString& name, const TweakResult& result)>;

// Runs on the calling thread; never throws. `outcome_report`, when given, is told each tweak's
// outcome as soon as it is known (on the calling thread).
ApplyOutcome run_apply(TweakEngine& engine, const std::vector<std::string>& ids, bool restore_point,
                       bool backup, const ApplyProgress& progress,
                       const ApplyOutcomeReport& outcome_report = {});

}  // namespace keldo
