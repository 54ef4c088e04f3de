#include "tweaks/registry_tweak.h"

#include <stdexcept>

#include "core/logging.h"
#include "platform/session_users.h"
#include "tweaks/registry_helpers.h"

namespace keldo {

namespace {

bool any_per_user(const std::vector<RegistryValue>& values) {
    for (const auto& entry : values) {
        if (entry.is_per_user()) return true;
    }
    return false;
}

// Why the per-user values cannot be reached now; empty when they can or none is involved.
std::string unreachable(const std::vector<RegistryValue>& values, const platform::UserHive& user) {
    return any_per_user(values) ? user.unavailable_reason() : std::string();
}

// How one entry of a backup relates to the tweak's own values.
enum class Owner { Own, OtherUser, None };

struct BackupEntry {
    Owner owner = Owner::None;
    RegistryValue place;    // Own: where the value goes back to
    bool per_user = false;  // Own: in the hive of the user the restore acts for
    std::string sid;        // OtherUser: whose value it is
};

}  // namespace

RegistryTweak::RegistryTweak(TweakMeta meta, std::vector<RegistryValue> values_to_set,
                             std::vector<RegistryValue> default_values)
    : BaseTweak(std::move(meta)),
      values_to_set(std::move(values_to_set)),
      default_values(std::move(default_values)) {}

std::vector<RegistryValue> RegistryTweak::placed_values() const {
    const auto user = platform::user_hive();
    std::vector<RegistryValue> placed;
    placed.reserve(values_to_set.size());
    for (const auto& entry : values_to_set) placed.push_back(entry.placed_in(*user));
    return placed;
}

TweakStatus RegistryTweak::get_current_state() const {
    if (values_to_set.empty()) return TweakStatus::UNKNOWN;
    const RegistryValue first = values_to_set.front().placed_in(*platform::user_hive());
    Json current = read_registry(first.hive, first.path, first.name);
    if (current.is_null()) return TweakStatus::DEFAULT;
    // Strict: the text "1" is not the number 1. Numbers compare by value whatever their JSON
    // representation (signed or unsigned), texts byte for byte.
    bool same_kind = current.is_string() == first.value.is_string() &&
                     current.is_number() == first.value.is_number();
    return same_kind && current == first.value ? TweakStatus::APPLIED : TweakStatus::DEFAULT;
}

Json RegistryTweak::get_current_values() const {
    const auto user = platform::user_hive();
    // Values read from a hive that is not there would all be "absent", and a backup of them
    // would later delete the user's true values.
    if (std::string reason = unreachable(values_to_set, *user); !reason.empty()) {
        throw std::runtime_error(reason);
    }
    Json values = Json::object();
    for (const auto& original : values_to_set) {
        const RegistryValue entry = original.placed_in(*user);
        values[entry.value_key()] = read_registry(entry.hive, entry.path, entry.name);
    }
    return values;
}

TweakResult RegistryTweak::apply() const {
    TweakResult result;
    const auto user = platform::user_hive();
    if (std::string reason = unreachable(values_to_set, *user); !reason.empty()) {
        result.success = false;
        result.message = "'" + meta.name + "' was not applied: " + reason;
        return result;
    }
    result.original_values = get_current_values();

    std::string failed;
    for (const auto& original : values_to_set) {
        const RegistryValue entry = original.placed_in(*user);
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
    const auto user = platform::user_hive();

    // A backup is a plain file in a user-writable folder while the program may run elevated,
    // so only this tweak's own values are ever written back from it; anything else in the file
    // is ignored. The record itself supplies hive, path and name, so a value name containing
    // a backslash is addressed correctly. A per-user value is recorded as "HKCU\…" or, when it
    // was another account's, as "HKU\<SID>\…": the latter is taken only for the user this
    // restore acts for, so a planted file cannot steer a write into someone else's profile.
    auto classify = [this, &user](const std::string& key) {
        BackupEntry found;
        const bool hku = key.size() > 4 && key.compare(0, 4, "HKU\\") == 0;
        const std::size_t sid_end = hku ? key.find('\\', 4) : std::string::npos;
        const std::string sid =
            sid_end == std::string::npos ? std::string() : key.substr(4, sid_end - 4);
        const std::string below =
            sid_end == std::string::npos ? std::string() : key.substr(sid_end + 1);
        for (const auto* list : {&values_to_set, &default_values}) {
            for (const auto& entry : *list) {
                const RegistryValue place = entry.placed_in(*user);
                if (key == place.value_key() || (entry.is_per_user() && key == entry.value_key())) {
                    return BackupEntry{Owner::Own, place, entry.is_per_user(), {}};
                }
                if (!entry.is_per_user() || sid.empty() ||
                    below != entry.path + "\\" + entry.name || !platform::is_well_formed_sid(sid)) {
                    continue;
                }
                if (!user->sid().empty() && sid == user->sid()) {
                    return BackupEntry{Owner::Own, place, true, {}};
                }
                found = BackupEntry{Owner::OtherUser, {}, false, sid};
            }
        }
        return found;
    };

    std::vector<std::pair<RegistryValue, const Json*>> own;
    bool own_per_user = false;
    std::string other_user;
    if (original_values.is_object()) {
        for (auto it = original_values.begin(); it != original_values.end(); ++it) {
            BackupEntry entry = classify(it.key());
            if (entry.owner == Owner::Own) {
                own_per_user = own_per_user || entry.per_user;
                own.emplace_back(std::move(entry.place), &it.value());
            } else if (entry.owner == Owner::OtherUser) {
                if (other_user.empty()) other_user = entry.sid;
            } else {
                get_logger("Tweaks.Base")
                    ->warn("Skipped backup entry '{}': not a value of tweak '{}'", it.key(),
                           meta.id);
            }
        }
    }

    if (!other_user.empty()) {
        // Neither into this user's hive nor into HKEY_CURRENT_USER: only that user's own
        // restore may write these values back.
        result.success = false;
        result.message = "'" + meta.name + "' was not restored: its backup holds the settings of " +
                         other_user + ", not of the user this restore acts for";
        return result;
    }

    if (!own.empty()) {
        if (std::string reason = own_per_user ? user->unavailable_reason() : std::string();
            !reason.empty()) {
            result.success = false;
            result.message = "'" + meta.name + "' was not restored: " + reason;
            return result;
        }
        std::string failed;
        for (const auto& [entry, value] : own) {
            if (value->is_null()) {
                // The value did not exist before the apply.
                delete_registry_value(entry.hive, entry.path, entry.name);
                continue;
            }
            std::uint32_t type = value->is_number_integer() || value->is_number_unsigned()
                                     ? platform::kRegDword
                                     : platform::kRegSz;
            if (!write_registry(entry.hive, entry.path, entry.name, *value, type)) {
                if (!failed.empty()) failed += ", ";
                failed += "'" + entry.value_key() + "'";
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
        if (std::string reason = unreachable(default_values, *user); !reason.empty()) {
            result.success = false;
            result.message = "'" + meta.name + "' was not restored: " + reason;
            return result;
        }
        for (const auto& original : default_values) {
            const RegistryValue entry = original.placed_in(*user);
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
