/*
 * Works out what undoing or applying tweaks would change and presents it as JSON or text.
 * plan_undo_all goes through the engine's applied entries, while plan_apply takes ids and known
 * states, reads the missing states and looks for other catalog entries whose state would flip.
 * Both fill a ChangePlan with one PlannedTweak per entry, choosing its content by the kind of
 * tweak. plan_to_json and print_plan then render either sort of plan, so a field that one of them
 * leaves empty must be handled there.
 */
#include "tweaks/change_plan.h"

#include <algorithm>
#include <unordered_map>

#include "core/text.h"
#include "platform/registry_user_hive.h"
#include "tweaks/powershell_tweak.h"
#include "tweaks/registry_helpers.h"
#include "tweaks/registry_tweak.h"
#include "tweaks/service_tweak.h"
#include "tweaks/tweak_facts.h"

namespace keldo {

std::string_view to_string(PlannedAction action) {
    switch (action) {
        case PlannedAction::Values: return "values";
        case PlannedAction::Script: return "script";
        case PlannedAction::Keep: return "keep";
        case PlannedAction::Nothing: return "nothing";
    }
    // Reached only for a value outside the enumerators, since the switch returns for those it
    // lists.
    return "nothing";
}

// Strings keep their JSON quotes, so the text "1" stays distinct from the number 1. Invalid UTF-8
// is replaced, because the default handler of dump would throw on it.
std::string shown_value(const Json& value) {
    if (value.is_null()) return "absent";
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

// The type a restore writes the value with (as RegistryTweak::restore_exactly decides it).
std::string restore_type_name(const Json& value, const Json& types, const std::string& key) {
    // A recorded type wins over a guess from the data. Without one, the integer 5 gets the name of
    // kRegDword and the string "5" that of kRegSz; a recorded type that is not a string becomes
    // "unknown".
    if (types.is_object()) {
        auto recorded = types.find(key);
        if (recorded != types.end()) {
            return recorded->is_string() ? recorded->get<std::string>() : std::string("unknown");
        }
    }
    return registry_type_name(value.is_number_integer() || value.is_number_unsigned()
                                  ? platform::kRegDword
                                  : platform::kRegSz);
}

// Pairs the value as it is in the registry at this moment with the one to be written. A null after
// means that the value will be deleted, and the type is then left empty.
PlannedValue planned(const RegistryValue& entry, const Json& after, std::string type) {
    PlannedValue value;
    value.key = entry.value_key();
    value.now = read_registry(entry.hive, entry.path, entry.name);
    value.deleted = after.is_null();
    value.after = after;
    if (!value.deleted) value.type = std::move(type);
    return value;
}

// Tries the backup first, then the tweak's default values, and reports Nothing when neither gives
// a value. The action is set only in that last case; otherwise the one PlannedTweak starts with
// stands.
void plan_registry(const RegistryTweak& tweak, const std::optional<Json>& backup,
                   PlannedTweak& out) {
    if (backup) {
        const Json& values = (*backup)["original_values"];
        // A backup may lack value_types; the null Json used instead makes restore_type_name derive
        // the type from the data.
        const Json types = backup->contains("value_types") ? (*backup)["value_types"] : Json();
        for (auto it = values.begin(); it != values.end(); ++it) {
            // A restore writes only the tweak's own values; so does the plan.
            if (const std::optional<RegistryValue> entry = tweak.own_value(it.key())) {
                out.values.push_back(
                    planned(*entry, it.value(), restore_type_name(it.value(), types, it.key())));
            }
        }
        // A backup with no value belonging to this tweak falls through to the defaults, as if
        // there were none.
        if (!out.values.empty()) return;
    }
    if (!tweak.default_values.empty()) {
        out.note = "No backup: restored to the Windows defaults.";
        const auto user = platform::user_hive();
        for (const auto& original : tweak.default_values) {
            // The default is placed in the user hive before planned reads it, so the key shown and
            // the current value both belong to the placed entry.
            const RegistryValue entry = original.placed_in(*user);
            out.values.push_back(planned(entry, entry.value, registry_type_name(entry.reg_type)));
        }
        return;
    }
    out.action = PlannedAction::Nothing;
    out.note = "No backup or default values available to restore.";
}

}  // namespace

ChangePlan plan_undo_all(TweakEngine& engine, bool create_restore_point) {
    ChangePlan plan;
    plan.restore_point = create_restore_point;
    std::vector<AppliedEntry> entries = engine.applied_entries();
    std::reverse(entries.begin(), entries.end());  // as restore_all goes
    for (const auto& entry : entries) {
        // Relies on applied entries naming tweaks registered in the engine, as the pointer from
        // get is dereferenced directly.
        const BaseTweak& tweak = *engine.get(entry.id);
        PlannedTweak planned_tweak;
        planned_tweak.id = tweak.meta.id;
        planned_tweak.name = tweak.meta.name;
        planned_tweak.kind = std::string(to_string(tweak.kind()));
        // This test comes before those on the kind, so a tweak already in effect beforehand is
        // kept even if a backup for it exists.
        if (entry.state_before == to_string(TweakStatus::APPLIED)) {
            planned_tweak.action = PlannedAction::Keep;
            planned_tweak.note = "It was in effect before the program applied it: left as it is.";
        } else if (const auto* reg = tweak_as<RegistryTweak>(tweak)) {
            plan_registry(*reg, engine.undo_backup(entry), planned_tweak);
        } else if (tweak_as<PowerShellTweak>(tweak)) {
            planned_tweak.action = PlannedAction::Script;
            planned_tweak.note =
                "Restored by its script to the Windows default, not to what it was before.";
        } else if (const auto* svc = tweak_as<ServiceTweak>(tweak)) {
            planned_tweak.action = PlannedAction::Script;
            planned_tweak.note = "Restored by its script to start type Manual for service '" +
                                 svc->service_name + "', not to what it was before.";
        } else {
            planned_tweak.action = PlannedAction::Script;
            planned_tweak.note = "Restored by its own restore step, not to what it was before.";
        }
        plan.tweaks.push_back(std::move(planned_tweak));
    }
    return plan;
}

namespace {

PlannedTwin twin(const BaseTweak& tweak) {
    return {tweak.meta.id, tweak.meta.name, tweak.meta.category};
}

// The catalog looked up once for a whole plan: which entries share a setting, and which
// registry entries take their state from a value key (their first value).
struct SettingIndex {
    // Holds plain pointers into the given tweaks, so the index must not outlive their owner.
    explicit SettingIndex(const std::vector<const BaseTweak*>& all) {
        for (const BaseTweak* tweak : all) {
            const std::string key = shared_setting_key(*tweak);
            // An empty key means no shared setting. Indexing it would group unrelated tweaks,
            // which would then be reported as turning each other on.
            if (!key.empty()) by_setting[key].push_back(tweak);
            if (const auto* reg = tweak_as<RegistryTweak>(*tweak);
                reg != nullptr && !reg->values_to_set.empty()) {
                // Keys are lowered here and at the lookup, because registry names ignore case and
                // two entries may spell the same key differently.
                by_state_key[ascii_lowered(reg->values_to_set.front().value_key())].push_back(reg);
            }
        }
    }
    std::unordered_map<std::string, std::vector<const BaseTweak*>> by_setting;
    std::unordered_map<std::string, std::vector<const RegistryTweak*>> by_state_key;
};

// Relies on placed_values matching values_to_set index by index: the placed entry is what gets
// read and written, the original one gives the key for the lookup.
void plan_registry_apply(const RegistryTweak& tweak, const SettingIndex& index, PlannedTweak& out) {
    const std::vector<RegistryValue> placed = tweak.placed_values();
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const RegistryValue& entry = placed[i];
        PlannedValue value = planned(entry, entry.value, registry_type_name(entry.reg_type));
        // An entry whose state is this value and that wants other data than this tweak writes
        // reads applied now and no longer does afterwards.
        const std::string state_key = ascii_lowered(tweak.values_to_set[i].value_key());
        if (auto found = index.by_state_key.find(state_key); found != index.by_state_key.end()) {
            for (const RegistryTweak* other : found->second) {
                if (other == &tweak) continue;
                const RegistryValue& wanted = other->values_to_set.front();
                // Another entry wanting the same type and data stays in effect after this write,
                // so it is not turned off.
                if (wanted.reg_type == entry.reg_type && wanted.value == entry.value) continue;
                // Only an entry whose wanted value is there now can be lost. With 0 present and 1
                // to be written, an entry wanting 0 is listed, while one wanting 2 was not in
                // effect and is passed over.
                if (same_registry_value(value.now, wanted.value)) {
                    out.turns_off.push_back(twin(*other));
                }
            }
        }
        out.values.push_back(std::move(value));
    }
}

}  // namespace

// Plans the tweaks in the order of ids and skips ids the engine does not know. States passed in
// are trusted as they are; only the missing ones are read, together in one parallel pass.
ChangePlan plan_apply(const TweakEngine& engine, const std::vector<std::string>& ids,
                      bool create_restore_point, const TweakStates& states) {
    ChangePlan plan;
    plan.restore_point = create_restore_point;
    std::vector<const BaseTweak*> tweaks;
    std::vector<const BaseTweak*> unread;
    for (const std::string& id : ids) {
        const BaseTweak* tweak = engine.get(id);
        if (tweak == nullptr) continue;
        tweaks.push_back(tweak);
        if (!states.contains(id)) unread.push_back(tweak);
    }
    const TweakStates read = read_states_in_parallel(unread);
    // Built from the whole engine rather than the chosen ids, so effects on tweaks that were not
    // selected show up too.
    const SettingIndex index(engine.get_all());

    for (const BaseTweak* tweak : tweaks) {
        PlannedTweak out;
        out.id = tweak->meta.id;
        out.name = tweak->meta.name;
        out.kind = std::string(to_string(tweak->kind()));
        const StateReading* reading = nullptr;
        if (auto given = states.find(out.id); given != states.end()) {
            reading = &given->second;
        } else if (auto fresh = read.find(out.id); fresh != read.end()) {
            reading = &fresh->second;
        }
        // A tweak without any reading counts as not applied, so its changes are still listed in
        // full.
        out.already_applied = reading != nullptr && reading->status == TweakStatus::APPLIED;
        if (const auto* reg = tweak_as<RegistryTweak>(*tweak)) {
            plan_registry_apply(*reg, index, out);
        } else if (const auto* ps = tweak_as<PowerShellTweak>(*tweak)) {
            out.action = PlannedAction::Script;
            out.script = ps->apply_script;
            out.note = "Runs PowerShell.";
        } else if (const auto* svc = tweak_as<ServiceTweak>(*tweak)) {
            out.action = PlannedAction::Script;
            out.start_type_now = svc->current_start_type();
            out.start_type_after = svc->desired_start_type;
            out.note = "Sets the start type of service '" + svc->service_name + "'.";
        } else {
            out.action = PlannedAction::Script;
            out.note = "Runs its own apply step.";
        }
        // Entries that test the same setting for the same value read applied with it; when
        // this one is in effect already, they do too and nothing changes for them.
        if (!out.already_applied) {
            // A tweak without a shared setting has an empty key, which the index never holds, so
            // the lookup finds no group.
            if (auto group = index.by_setting.find(shared_setting_key(*tweak));
                group != index.by_setting.end()) {
                for (const BaseTweak* other : group->second) {
                    if (other != tweak) out.turns_on.push_back(twin(*other));
                }
            }
        }
        plan.tweaks.push_back(std::move(out));
    }
    return plan;
}

// An empty list gives an empty array rather than null, so readers can iterate without a check.
Json twins_json(const std::vector<PlannedTwin>& twins) {
    Json list = Json::array();
    for (const PlannedTwin& twin : twins) list.push_back({{"id", twin.id}, {"name", twin.name}});
    return list;
}

namespace {

// Only the service branch of plan_apply fills the start types, so other tweaks, and those in an
// undo plan, get null here.
Json start_type_json(const PlannedTweak& tweak) {
    if (tweak.start_type_after.empty()) return nullptr;
    return {{"now", tweak.start_type_now}, {"new", tweak.start_type_after}};
}

}  // namespace

// Two entries come out as "First (a), Second (b)"; an empty list gives an empty string.
std::string twin_names(const std::vector<PlannedTwin>& twins) {
    std::string names;
    for (const PlannedTwin& twin : twins) {
        names += (names.empty() ? "" : ", ") + twin.name + " (" + twin.id + ")";
    }
    return names;
}

// A deleted value has a null type, and a tweak without script text has a null script, so absence
// is distinct from an empty string.
Json plan_to_json(const ChangePlan& plan) {
    Json tweaks = Json::array();
    for (const auto& tweak : plan.tweaks) {
        Json values = Json::array();
        for (const auto& value : tweak.values) {
            values.push_back({{"key", value.key},
                              {"now", value.now},
                              {"after", value.after},
                              {"deleted", value.deleted},
                              {"type", value.deleted ? Json() : Json(value.type)}});
        }
        tweaks.push_back({{"id", tweak.id},
                          {"name", tweak.name},
                          {"kind", tweak.kind},
                          {"action", std::string(to_string(tweak.action))},
                          {"note", tweak.note},
                          {"values", std::move(values)},
                          {"already_applied", tweak.already_applied},
                          {"script", tweak.script.empty() ? Json() : Json(tweak.script)},
                          {"start_type", start_type_json(tweak)},
                          {"turns_on", twins_json(tweak.turns_on)},
                          {"turns_off", twins_json(tweak.turns_off)}});
    }
    return {{"restore_point", plan.restore_point}, {"tweaks", std::move(tweaks)}};
}

// Writes the optional parts of a tweak only when they are filled, so undo and apply plans share
// this one layout.
void print_plan(std::ostream& out, const ChangePlan& plan) {
    if (plan.restore_point) out << "A System Restore point would be created first.\n";
    for (const auto& tweak : plan.tweaks) {
        out << '\n' << tweak.id << ": " << tweak.name << '\n';
        if (tweak.already_applied) out << "  already applied: applying it again changes nothing\n";
        if (!tweak.note.empty()) out << "  " << tweak.note << '\n';
        if (!tweak.start_type_after.empty()) {
            out << "  start type: " << tweak.start_type_now << " -> " << tweak.start_type_after
                << '\n';
        }
        for (const auto& value : tweak.values) {
            out << "  " << value.key << ": " << shown_value(value.now) << " -> "
                << (value.deleted ? std::string("deleted")
                                  : shown_value(value.after) + " (" + value.type + ")")
                << '\n';
        }
        if (!tweak.script.empty()) {
            std::string line;
            // Prints the script line by line to indent each one. For "a\nb", of size 3, the first
            // pass ends at 1 and the second starts at 2; find then fails, min turns that into 3,
            // and at becomes 4, which stops the loop. A script ending in a newline gives one last
            // blank line.
            for (std::size_t at = 0; at <= tweak.script.size();) {
                const std::size_t end = std::min(tweak.script.find('\n', at), tweak.script.size());
                out << "    " << tweak.script.substr(at, end - at) << '\n';
                at = end + 1;
            }
        }
        if (!tweak.turns_on.empty())
            out << "  also turns on: " << twin_names(tweak.turns_on) << '\n';
        if (!tweak.turns_off.empty()) {
            out << "  also turns off: " << twin_names(tweak.turns_off) << '\n';
        }
    }
}

}  // namespace keldo
