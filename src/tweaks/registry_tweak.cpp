#include "tweaks/registry_tweak.h"

#include "core/logging.h"
#include "tweaks/registry_helpers.h"

namespace keldo {

RegistryTweak::RegistryTweak(TweakMeta meta, std::vector<RegistryValue> values_to_set,
                             std::vector<RegistryValue> default_values)
    : BaseTweak(std::move(meta)),
      values_to_set(std::move(values_to_set)),
      default_values(std::move(default_values)) {}

TweakStatus RegistryTweak::get_current_state() const {
    if (values_to_set.empty()) return TweakStatus::UNKNOWN;
    const RegistryValue& first = values_to_set.front();
    Json current = read_registry(first.hive, first.path, first.name);
    if (current.is_null()) return TweakStatus::DEFAULT;
    // Strict: the text "1" is not the number 1. Numbers compare by value whatever their JSON
    // representation (signed or unsigned), texts byte for byte.
    bool same_kind = current.is_string() == first.value.is_string() &&
                     current.is_number() == first.value.is_number();
    return same_kind && current == first.value ? TweakStatus::APPLIED : TweakStatus::DEFAULT;
}

Json RegistryTweak::get_current_values() const {
    Json values = Json::object();
    for (const auto& entry : values_to_set) {
        values[entry.value_key()] = read_registry(entry.hive, entry.path, entry.name);
    }
    return values;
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
    TweakResult result;

    // A backup is a plain file in a user-writable folder while the program may run elevated,
    // so only this tweak's own values are ever written back from it; anything else in the file
    // is ignored. The record itself supplies hive, path and name, so a value name containing
    // a backslash is addressed correctly.
    std::vector<std::pair<const RegistryValue*, const Json*>> own;
    if (original_values.is_object()) {
        auto find_own = [this](const std::string& key) -> const RegistryValue* {
            for (const auto& entry : values_to_set) {
                if (entry.value_key() == key) return &entry;
            }
            for (const auto& entry : default_values) {
                if (entry.value_key() == key) return &entry;
            }
            return nullptr;
        };
        for (auto it = original_values.begin(); it != original_values.end(); ++it) {
            if (const RegistryValue* entry = find_own(it.key())) {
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
            std::uint32_t type = value->is_number_integer() || value->is_number_unsigned()
                                     ? platform::kRegDword
                                     : platform::kRegSz;
            if (!write_registry(entry->hive, entry->path, entry->name, *value, type)) {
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
