#pragma once

// The three helpers all registry work goes through.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/json.h"
#include "platform/registry.h"

namespace keldo {

// A value that cannot be put into the requested type (a text for REG_DWORD, a number out of
// range). Not a failure of the system: raised to the engine, which reports it.
class RegistryValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "HKLM", "HKCU", "HKCR", "HKU" compared in upper case; anything else is HKEY_CURRENT_USER.
platform::RootKey hive_from_short_form(const std::string& hive);

// Any failure returns `def`: null (absent) unless the caller passes another.
Json read_registry(const std::string& hive, const std::string& path, const std::string& name,
                   const Json& def = nullptr);

// A value read with its type: `value` in read_registry's form (null when the value is missing
// or cannot be read), `type` the registry's type code (REG_NONE when missing).
struct RegistryReading {
    Json value = nullptr;
    std::uint32_t type = platform::kRegNone;
    bool present() const { return !value.is_null(); }
};
RegistryReading read_registry_typed(const std::string& hive, const std::string& path,
                                    const std::string& name);

// "REG_DWORD", "REG_SZ", ... as Windows names the type; "REG_TYPE_<n>" for a code without a
// name.
std::string registry_type_name(std::uint32_t type);
// The code of a name registry_type_name gives; nothing for any other text.
std::optional<std::uint32_t> registry_type_from_name(std::string_view name);

// Throws RegistryValueError when `value` does not fit `reg_type`.
bool write_registry(const std::string& hive, const std::string& path, const std::string& name,
                    const Json& value, std::uint32_t reg_type = platform::kRegDword);

bool delete_registry_value(const std::string& hive, const std::string& path,
                           const std::string& name);

}  // namespace keldo
