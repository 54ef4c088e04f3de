#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/tweak.h"
#include "tweaks/registry_value.h"

namespace keldo {

// Whether a value read now (null: missing) is the value a tweak sets: strictly, the text "1"
// is not the number 1; numbers compare by value, texts byte for byte.
bool same_registry_value(const Json& now, const Json& wanted);

class RegistryTweak : public BaseTweak {
public:
    RegistryTweak(TweakMeta meta, std::vector<RegistryValue> values_to_set,
                  std::vector<RegistryValue> default_values = {});

    static constexpr TweakKind kKind = TweakKind::Registry;
    TweakKind kind() const final { return kKind; }
    TweakStatus get_current_state() const override;
    Json get_current_values() const override;
    ValueSnapshot get_current_snapshot() const override;
    TweakResult apply() const override;
    // Without types (backups written before types were recorded) a whole number comes back
    // as REG_DWORD and anything else as REG_SZ.
    TweakResult restore(const Json& original_values) const override;
    TweakResult restore_exactly(const Json& original_values,
                                const Json& value_types) const override;
    std::vector<std::string> value_keys() const override;
    Json applied_values() const override;

    // The entry of values_to_set or default_values that a backup records under this value
    // key, where the operations reach it now (see placed_values); nothing for another key.
    std::optional<RegistryValue> own_value(const std::string& value_key) const;

    // values_to_set as the operations reach them now: the per-user ones in the hive of the
    // user the program acts for (platform::user_hive()).
    std::vector<RegistryValue> placed_values() const;

    const std::vector<RegistryValue> values_to_set;
    const std::vector<RegistryValue> default_values;
};

}  // namespace keldo
