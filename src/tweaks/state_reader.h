#pragma once

// Reads the current state of many tweaks at once. Most tweaks answer from one registry read;
// a few start PowerShell or sc, which takes a noticeable time per run. Those slow checks run in
// parallel, and tweaks whose checks test the same system setting (BaseTweak::state_check_key)
// share one run of that check. Runs on any thread.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/tweak.h"

namespace keldo {

// What reading one tweak's state gave: the state, or no state and the reason the read failed.
struct StateReading {
    std::optional<TweakStatus> status;
    std::string error;
};

using TweakStates = std::unordered_map<std::string, StateReading>;

// Asks the tweak for its state; an exception becomes a reading without a state.
StateReading read_state(const BaseTweak& tweak);

// One tweak after the other, on the calling thread.
TweakStates read_states_one_by_one(const std::vector<const BaseTweak*>& tweaks);

// Every slow check on its own thread (a check shared by several tweaks runs once), the quick
// registry reads together on one more; returns when all are done.
TweakStates read_states_in_parallel(const std::vector<const BaseTweak*>& tweaks);

// The tweaks of `all` whose state may have changed after the tweaks `changed_ids` were applied
// or restored: every tweak that reads only the registry (a read costs microseconds, and many
// tweaks share values), the changed tweaks themselves, and the tweaks whose tool check tests the
// same setting as a changed one. In the order of `all`.
std::vector<const BaseTweak*> tweaks_to_read_after(const std::vector<const BaseTweak*>& all,
                                                   const std::vector<std::string>& changed_ids);

}  // namespace keldo
