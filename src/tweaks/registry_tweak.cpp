#include "tweaks/registry_tweak.h"

#include <optional>

#include "core/logging.h"
#include "tweaks/registry_helpers.h"

namespace keldo {

RegistryTweak::RegistryTweak(TweakMeta meta, std::vector<RegistryValue> values_to_set,
                             std::vector<RegistryValue> default_values)
    : BaseTweak(std::move(meta)),
      values_to_set(std::move(values_to_set)),
      default_values(std::move(default_values)) {}

bool same_registry_value(const Json& now, const Json& wanted) {
    if (now.is_null()) return false;
    // Numbers compare by value whatever their JSON representation (signed or unsigned).
    const bool same_kind =
        now.is_string() == wanted.is_string() && now.is_number() == wanted.is_number();
    return same_kind && now == wanted;
}

TweakStatus RegistryTweak::get_current_state() const {
    if (values_to_set.empty()) return TweakStatus::UNKNOWN;
    const RegistryValue& first = values_to_set.front();
    return same_registry_value(read_registry(first.hive, first.path, first.name), first.value)
               ? TweakStatus::APPLIED
               : TweakStatus::DEFAULT;
}

const RegistryValue* RegistryTweak::own_value(const std::string& value_key) const {
    for (const auto& entry : values_to_set) {
        if (entry.value_key() == value_key) return &entry;
    }
    for (const auto& entry : default_values) {
        if (entry.value_key() == value_key) return &entry;
    }
    return nullptr;
}

Json RegistryTweak::get_current_values() const {
    Json values = Json::object();
    for (const auto& entry : values_to_set) {
        values[entry.value_key()] = read_registry(entry.hive, entry.path, entry.name);
    }
    return values;
}

std::vector<std::string> RegistryTweak::value_keys() const {
    std::vector<std::string> keys;
    for (const auto& entry : values_to_set) keys.push_back(entry.value_key());
    return keys;
}

Json RegistryTweak::applied_values() const {
    Json set = Json::object();
    for (const auto& entry : values_to_set) set[entry.value_key()] = entry.value;
    return set;
}

ValueSnapshot RegistryTweak::get_current_snapshot() const {
    ValueSnapshot snapshot;
    snapshot.types = Json::object();
    for (const auto& entry : values_to_set) {
        const std::string key = entry.value_key();
        RegistryReading reading = read_registry_typed(entry.hive, entry.path, entry.name);
        if (reading.present()) {
            snapshot.types[key] = registry_type_name(reading.type);
        } else {
            snapshot.types.erase(key);
        }
        snapshot.values[key] = std::move(reading.value);
    }
    return snapshot;
}

TweakResult RegistryTweak::apply() const {
    TweakResult result;
    result.original_values = get_current_values();

    std::string failed;
    for (const auto& entry : values_to_set) {
        // A value that does not fit its type throws; the engine reports it.
        if (!write_registry(entry.hive, entry.path, entry.name, entry.value, entry.reg_type)) {
            if (!failed.empty()) failed += ", ";
            failed += entry.value_key();
        }
    }
    if (!failed.empty()) {
        result.success = false;
        result.message = "Failed to write: " + failed;
        return result;
    }
    result.success = true;
    result.message = "'" + meta.name + "' applied successfully.";
    result.requires_restart = meta.restart_required;
    return result;
}

TweakResult RegistryTweak::restore(const Json& original_values) const {
    return restore_exactly(original_values, nullptr);
}

namespace {

// The type to write a backed-up value with: the recorded one, or, for a backup that recorded
// none, REG_DWORD for a whole number and REG_SZ for anything else. Nothing when a type was
// recorded but is not one this program writes.
std::optional<std::uint32_t> restore_type(const Json& value, const Json& value_types,
                                          const std::string& key) {
    if (value_types.is_object()) {
        auto recorded = value_types.find(key);
        if (recorded != value_types.end()) {
            if (!recorded->is_string()) return std::nullopt;
            return registry_type_from_name(recorded->get_ref<const std::string&>());
        }
    }
    return value.is_number_integer() || value.is_number_unsigned() ? platform::kRegDword
                                                                   : platform::kRegSz;
}

}  // namespace

TweakResult RegistryTweak::restore_exactly(const Json& original_values,
                                           const Json& value_types) const {
    TweakResult result;

    // A backup is a plain file in a user-writable folder while the program may run elevated,
    // so only this tweak's own values are ever written back from it; anything else in the file
    // is ignored. The record itself supplies hive, path and name, so a value name containing
    // a backslash is addressed correctly.
    std::vector<std::pair<const RegistryValue*, const Json*>> own;
    if (original_values.is_object()) {
        for (auto it = original_values.begin(); it != original_values.end(); ++it) {
            if (const RegistryValue* entry = own_value(it.key())) {
                own.emplace_back(entry, &it.value());
            } else {
                get_logger("Tweaks.Base")
                    ->warn("Skipped backup entry '{}': not a value of tweak '{}'", it.key(),
                           meta.id);
            }
        }
    }

    if (!own.empty()) {
        std::string failed;
        for (const auto& [entry, value] : own) {
            if (value->is_null()) {
                // The value did not exist before the apply.
                delete_registry_value(entry->hive, entry->path, entry->name);
                continue;
            }
            const std::optional<std::uint32_t> type =
                restore_type(*value, value_types, entry->value_key());
            if (!type) {
                get_logger("Tweaks.Base")
                    ->warn("Skipped backup entry '{}' of tweak '{}': its recorded type is unknown",
                           entry->value_key(), meta.id);
            }
            // A value that does not fit its recorded type throws; the engine reports it.
            if (!type || !write_registry(entry->hive, entry->path, entry->name, *value, *type)) {
                if (!failed.empty()) failed += ", ";
                failed += "'" + entry->value_key() + "'";
            }
        }
        if (!failed.empty()) {
            result.success = false;
            result.message = "Partial restore failure: [" + failed + "]";
            return result;
        }
        result.success = true;
        result.message = "'" + meta.name + "' restored from backup.";
        return result;
    }

    if (!default_values.empty()) {
        for (const auto& entry : default_values) {
            write_registry(entry.hive, entry.path, entry.name, entry.value, entry.reg_type);
        }
        result.success = true;
        result.message = "'" + meta.name + "' restored to defaults.";
        return result;
    }

    result.success = false;
    result.message = "No backup or default values available to restore.";
    return result;
}

}  // namespace keldo
