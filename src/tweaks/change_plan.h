#pragma once

// What a run would change, tweak by tweak and value by value, before anything is written:
// the preview the user confirms, and the command line's --dry-run. One shape for every run
// that changes tweaks, so the window and the command line show the same plan.
//
// Building a plan reads the registry and the backups; it writes nothing and runs no tool.

#include <ostream>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/tweak_engine.h"
#include "tweaks/state_reader.h"

namespace keldo {

struct PlannedValue {
    std::string key;       // the value key
    Json now;              // what it holds now (null: missing)
    Json after;            // what it will hold (null when it will be deleted)
    bool deleted = false;  // it will be deleted
    std::string type;      // the registry type it will have ("REG_SZ", ...); empty when deleted
};

enum class PlannedAction {
    Values,   // writes the values listed
    Script,   // runs the tweak's own restore (a script, a service setting): a fixed state
    Keep,     // left as it is
    Nothing,  // nothing can be done: no backup and no defaults
};

// "values", "script", "keep", "nothing"
std::string_view to_string(PlannedAction action);

// Another catalog entry that the run switches along, because it tests the same setting.
struct PlannedTwin {
    std::string id;
    std::string name;
    std::string category;  // tells apart twins that share a name
};

struct PlannedTweak {
    std::string id;
    std::string name;
    std::string kind;  // "registry", "powershell", ...
    PlannedAction action = PlannedAction::Values;
    std::string note;  // a sentence for the person, empty when the values say it all
    std::vector<PlannedValue> values;
    // Only in the plan of an apply: it is in effect now, so applying it changes nothing.
    bool already_applied = false;
    std::string script;                 // the PowerShell the tweak runs; empty for other kinds
    std::string start_type_now;         // a service's start type now ("auto", "manual", "disabled",
    std::string start_type_after;       // "unknown"), and the one it will have; empty otherwise
    std::vector<PlannedTwin> turns_on;  // entries that read applied afterwards
    std::vector<PlannedTwin> turns_off;  // entries applied now that no longer read so
};

struct ChangePlan {
    bool restore_point = false;  // a System Restore point is created first
    std::vector<PlannedTweak> tweaks;
};

// The plan of TweakEngine::restore_all: its tweaks in its order (the most recent apply
// first), each from the backup it would use.
ChangePlan plan_undo_all(TweakEngine& engine, bool create_restore_point);

// The plan of TweakEngine::apply_tweaks for `ids` (known ids, each once), in their order.
// Whether a tweak is applied comes from `states` where it holds the tweak, and is read
// otherwise (the slow checks in parallel).
ChangePlan plan_apply(const TweakEngine& engine, const std::vector<std::string>& ids,
                      bool create_restore_point, const TweakStates& states = {});

Json plan_to_json(const ChangePlan& plan);
// [{"id", "name"}, ...]
Json twins_json(const std::vector<PlannedTwin>& twins);
// "Name (id), Name (id)"
std::string twin_names(const std::vector<PlannedTwin>& twins);
// One paragraph per tweak: "id: name", then one line per value ("key: now -> after (type)").
void print_plan(std::ostream& out, const ChangePlan& plan);

// A value as a person reads it: numbers as digits, texts in double quotes, null as "absent".
std::string shown_value(const Json& value);

}  // namespace keldo
