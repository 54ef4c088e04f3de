/*
 * Builds the JSON description of a single tweak and the text forms of its parts. The fields common
 * to all tweaks are copied from the metadata, then the object is completed by casting to the two
 * concrete kinds that carry more: registry tweaks fill the value lists, PowerShell tweaks the
 * script fields. The same keys are written whatever the kind, so a reader can index them without
 * testing for presence.
 */
#include "cli/tweak_json.h"

#include "tweaks/powershell_tweak.h"
#include "tweaks/registry_tweak.h"
#include "tweaks/tweak_facts.h"

namespace keldo::cli {

std::string kind_name(const BaseTweak& tweak) {
    return std::string(to_string(tweak.kind()));
}

std::string reg_type_name(std::uint32_t type) {
    const std::string_view name = platform::reg_type_name(type);
    // A type the platform has no name for keeps its number: if 200 has none, the result is
    // "REG_TYPE_200".
    return name.empty() ? "REG_TYPE_" + std::to_string(type) : std::string(name);
}

Json registry_values_json(const std::vector<RegistryValue>& values) {
    Json list = Json::array();
    for (const auto& v : values) {
        // The position of the five elements is the format, since no keys are written beside them.
        list.push_back(Json::array({v.hive, v.path, v.name, v.value, reg_type_name(v.reg_type)}));
    }
    return list;
}

Json tweak_to_json(const BaseTweak& tweak) {
    const TweakMeta& m = tweak.meta;
    Json j = Json::object();
    j["id"] = m.id;
    j["name"] = m.name;
    j["category"] = m.category;
    j["kind"] = kind_name(tweak);
    j["requires_admin"] = m.requires_admin;
    j["restart_required"] = m.restart_required;
    j["reversible"] = m.reversible;
    j["backup_available"] = m.backup_available;
    j["recommended"] = m.recommended;
    j["preference_only"] = records_preference_only(tweak);
    j["description"] = m.description;
    j["what_it_changes"] = m.what_it_changes;
    j["why_it_exists"] = m.why_it_exists;
    j["expected_benefit"] = m.expected_benefit;
    j["potential_downside"] = m.potential_downside;

    const auto* reg = tweak_as<RegistryTweak>(tweak);
    // The cast gives null for other kinds of tweak, which then get empty lists instead of null.
    j["values_to_set"] = reg ? registry_values_json(reg->values_to_set) : Json::array();
    j["default_values"] = reg ? registry_values_json(reg->default_values) : Json::array();

    if (const auto* ps = tweak_as<PowerShellTweak>(tweak)) {
        j["apply_script"] = ps->apply_script;
        j["restore_script"] = ps->restore_script;
        j["state_check_script"] = ps->state_check_script;
        j["applied_indicator"] = ps->applied_indicator;
    } else {
        // Null, unlike an empty text, says that this kind of tweak has no scripts at all.
        j["apply_script"] = nullptr;
        j["restore_script"] = nullptr;
        j["state_check_script"] = nullptr;
        j["applied_indicator"] = nullptr;
    }
    return j;
}

std::string display_value(const Json& value) {
    if (value.is_null()) {
        return "absent";
    }
    // -1 keeps the output on one line. Invalid UTF-8 is replaced, where the default handler would
    // throw.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace keldo::cli
