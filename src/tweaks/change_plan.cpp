#include "tweaks/change_plan.h"

#include <algorithm>

#include "platform/registry_user_hive.h"
#include "tweaks/powershell_tweak.h"
#include "tweaks/registry_helpers.h"
#include "tweaks/registry_tweak.h"
#include "tweaks/service_tweak.h"

namespace keldo {

std::string_view to_string(PlannedAction action) {
    switch (action) {
        case PlannedAction::Values: return "values";
        case PlannedAction::Script: return "script";
        case PlannedAction::Keep: return "keep";
        case PlannedAction::Nothing: return "nothing";
    }
    return "nothing";
}

std::string shown_value(const Json& value) {
    if (value.is_null()) return "absent";
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

// The type a restore writes the value with (as RegistryTweak::restore_exactly decides it).
std::string restore_type_name(const Json& value, const Json& types, const std::string& key) {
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

PlannedValue planned(const RegistryValue& entry, const Json& after, std::string type) {
    PlannedValue value;
    value.key = entry.value_key();
    value.now = read_registry(entry.hive, entry.path, entry.name);
    value.deleted = after.is_null();
    value.after = after;
    if (!value.deleted) value.type = std::move(type);
    return value;
}

void plan_registry(const RegistryTweak& tweak, const std::optional<Json>& backup,
                   PlannedTweak& out) {
    if (backup) {
        const Json& values = (*backup)["original_values"];
        const Json types = backup->contains("value_types") ? (*backup)["value_types"] : Json();
        for (auto it = values.begin(); it != values.end(); ++it) {
            // A restore writes only the tweak's own values; so does the plan.
            if (const std::optional<RegistryValue> entry = tweak.own_value(it.key())) {
                out.values.push_back(
                    planned(*entry, it.value(), restore_type_name(it.value(), types, it.key())));
            }
        }
        if (!out.values.empty()) return;
    }
    if (!tweak.default_values.empty()) {
        out.note = "No backup: restored to the Windows defaults.";
        const auto user = platform::user_hive();
        for (const auto& original : tweak.default_values) {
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
        const BaseTweak& tweak = *engine.get(entry.id);
        PlannedTweak planned_tweak;
        planned_tweak.id = tweak.meta.id;
        planned_tweak.name = tweak.meta.name;
        planned_tweak.kind = std::string(to_string(tweak.kind()));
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
                          {"values", std::move(values)}});
    }
    return {{"restore_point", plan.restore_point}, {"tweaks", std::move(tweaks)}};
}

void print_plan(std::ostream& out, const ChangePlan& plan) {
    if (plan.restore_point) out << "A System Restore point would be created first.\n";
    for (const auto& tweak : plan.tweaks) {
        out << '\n' << tweak.id << ": " << tweak.name << '\n';
        if (!tweak.note.empty()) out << "  " << tweak.note << '\n';
        for (const auto& value : tweak.values) {
            out << "  " << value.key << ": " << shown_value(value.now) << " -> "
                << (value.deleted ? std::string("deleted")
                                  : shown_value(value.after) + " (" + value.type + ")")
                << '\n';
        }
    }
}

}  // namespace keldo
