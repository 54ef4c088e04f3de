#pragma once

// The user's settings: one flat, ordered mapping backed by config/settings.json. Every change
// is written to disk at once and announced to the listeners. Only the interface thread uses it.

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/settings_keys.h"

namespace keldo {

// The defaults table, in the order of the file.
const Json& config_defaults();

// One value to store, named by its typed key.
struct SettingChange {
    SettingChange(const BoolSetting& key, bool value) : name(key.name), value(value) {}
    SettingChange(const IntSetting& key, int value) : name(key.name), value(value) {}
    SettingChange(const NumberSetting& key, double value) : name(key.name), value(value) {}
    SettingChange(const TextSetting& key, std::string value)
        : name(key.name), value(std::move(value)) {}
    SettingChange(const OptionalIntSetting& key, std::optional<int> value)
        : name(key.name), value(value ? Json(*value) : Json(nullptr)) {}

    std::string name;
    Json value;
};

// Told the names of the keys whose values changed, after the change is stored.
using SettingsListener = std::function<void(const std::vector<std::string>& changed)>;

// The whole number stored for `key` in the settings file, or the key's default when the file,
// or the key in it, is missing, unreadable or not a number. Reads the file without creating or
// changing it and without logging: for the command-line tool, which keeps no settings of its
// own.
int read_stored_setting(const IntSetting& key);

class ConfigManager {
public:
    ConfigManager();  // fills the defaults, then load()

    // Typed reads: the stored value when it has the key's type, otherwise the key's default
    // (an optional number: no value).
    bool get(const BoolSetting& key) const;
    int get(const IntSetting& key) const;
    double get(const NumberSetting& key) const;
    std::string get(const TextSetting& key) const;
    std::optional<int> get(const OptionalIntSetting& key) const;
    // The stored value as it is, for the few readers that give odd values a meaning of their own.
    template <typename Key>
    Json raw(const Key& key) const {
        return get(std::string(key.name));
    }

    // Stores the changes with one write of the file.
    void set(std::initializer_list<SettingChange> changes);
    template <typename Key, typename Value>
    requires std::is_constructible_v<SettingChange, const Key&, Value>
    void set(const Key& key, Value&& value) {
        set({SettingChange(key, std::forward<Value>(value))});
    }

    // Returns an id for remove_listener.
    int add_listener(SettingsListener listener);
    void remove_listener(int id);

    void load();
    bool save();

    // The stored value when the key is present (even when it is null); otherwise `def` when
    // it is not null, else the table's default, else null.
    Json get(const std::string& key, const Json& def = nullptr) const;
    void set(const std::string& key, Json value);
    void update(const Json& values);
    void reset();

    // A copy of the whole mapping.
    Json data() const;

    // The text of the secret's address setting (settings::secret_addresses) at the time the
    // secret's current value was stored: a secret may be sent only to that address. A secret
    // protected before secrets were bound to an address counts as stored for the address
    // setting's default; a secret written into the file in plain text, for the address the file
    // names beside it. Empty when the secret is empty.
    std::string secret_address(const TextSetting& secret) const;

    std::filesystem::path path() const;

private:
    // Stores `values` (an object) in one write and tells the listeners what changed.
    void _store(const Json& values);
    void _announce(const Json& before);

    Json values_;
    // Secret fields whose stored blob could not be unprotected here: kept as stored and
    // written back unchanged, so a secret from another account is not destroyed.
    Json foreign_blobs_ = Json::object();
    // Secret name → the address text its value was stored for (see secret_address).
    Json secret_addresses_ = Json::object();
    std::vector<std::pair<int, SettingsListener>> listeners_;
    int next_listener_ = 1;
};

}  // namespace keldo
