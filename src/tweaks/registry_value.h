#pragma once

// The record by which the catalog describes one registry value.

#include <cstdint>
#include <string>

#include "core/json.h"
#include "platform/registry.h"
#include "platform/registry_user_hive.h"

namespace keldo {

using platform::kRegDword;
using platform::kRegSz;

struct RegistryValue {
    std::string hive;  // "HKLM", "HKCU", "HKCR" or "HKU"
    std::string path;  // key path below the root, backslash-separated
    std::string name;  // empty: the key's default value
    Json value;        // a number for REG_DWORD, a string for REG_SZ
    std::uint32_t reg_type = kRegDword;

    // hive + "\" + path + "\" + name, the key under which backups record the value.
    std::string value_key() const { return hive + "\\" + path + "\\" + name; }

    // Is this a value of HKEY_CURRENT_USER, which belongs to the user the program acts for?
    bool is_per_user() const;
    // The value where the operations reach it in `user`'s hive: a per-user value of another
    // user than the process's own is "HKU" with the path below "<SID>\", and so recorded in
    // backups; any other value is returned unchanged.
    RegistryValue placed_in(const platform::UserHive& user) const;
};

}  // namespace keldo
