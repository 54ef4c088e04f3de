#pragma once

// The record by which the catalog describes one registry value.

#include <cstdint>
#include <string>

#include "core/json.h"
#include "platform/registry.h"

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
};

}  // namespace keldo
