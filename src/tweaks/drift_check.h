#pragma once

// Whether what the program applied still holds: for each tweak of the record of applied
// tweaks, its state now. Reads only; it writes nothing and starts nothing but the tweaks' own
// state checks. Runs on any thread.

#include <string>
#include <string_view>
#include <vector>

#include "core/applied_record.h"
#include "core/json.h"
#include "core/tweak_engine.h"

namespace keldo {

enum class DriftStatus {
    Holds,     // every value it set is still there
    Reverted,  // every value it set differs now
    Partial,   // some of its values differ
    Unknown,   // its state check failed, or needs a tool that is missing
};

// "holds", "reverted", "partial", "unknown"
std::string_view to_string(DriftStatus status);

struct DriftValue {
    std::string key;  // the value key
    Json set;         // what the program set
    Json now;         // what the registry holds now (null: missing)
};

struct DriftReport {
    std::string id;
    std::string name;
    DriftStatus status = DriftStatus::Unknown;
    // The values that differ from what the program set, in the tweak's order.
    std::vector<DriftValue> changed;
};

// One report per entry, in the order of `entries`; entries whose id `engine` does not know
// are passed over.
std::vector<DriftReport> check_drift(const TweakEngine& engine,
                                     const std::vector<AppliedEntry>& entries);

// The reports as the command line's JSON: id, name, status and values (key, set, now).
Json drift_to_json(const std::vector<DriftReport>& reports);

}  // namespace keldo
