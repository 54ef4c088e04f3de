#pragma once

// The user's settings: one flat, ordered mapping backed by config/settings.json. Every change
// is written to disk at once. Only the interface thread uses it.

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.h"

namespace keldo {

// The defaults table, in the order of the file.
const Json& config_defaults();

class ConfigManager {
public:
    ConfigManager();  // fills the defaults, then load()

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

    std::filesystem::path path() const;

private:
    Json values_;
    // Secret fields whose stored blob could not be unprotected here: kept as stored and
    // written back unchanged, so a secret from another account is not destroyed.
    Json foreign_blobs_ = Json::object();
};

}  // namespace keldo
