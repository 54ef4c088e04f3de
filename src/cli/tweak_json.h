#pragma once

// How the tool describes a tweak: its kind, its registry writes and the JSON object that
// `list --json` and `show --json` print.

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/tweak.h"
#include "tweaks/registry_value.h"

namespace keldo::cli {

// "registry", "powershell", "service" or "other".
std::string kind_name(const BaseTweak& tweak);

// "REG_DWORD", "REG_SZ", ... as Windows names the type.
std::string reg_type_name(std::uint32_t type);

// Each value as [hive, path, name, value, type].
Json registry_values_json(const std::vector<RegistryValue>& values);

// What `list`, `show` and `status` print beside a tweak that records a preference only.
inline constexpr const char* kPreferenceOnlyNote = "preference only";

// The object with the keys id, name, category, kind, the flags (preference_only among them: the
// tweak writes under the program's own key and changes nothing in Windows), the five texts,
// values_to_set, default_values and the four script fields.
Json tweak_to_json(const BaseTweak& tweak);

// A value as a person reads it: numbers as digits, texts in double quotes, null as "absent".
std::string display_value(const Json& value);

}  // namespace keldo::cli
