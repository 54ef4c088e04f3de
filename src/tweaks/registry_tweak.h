#pragma once

#include <vector>

#include "core/tweak.h"
#include "tweaks/registry_value.h"

namespace keldo {

class RegistryTweak : public BaseTweak {
public:
    RegistryTweak(TweakMeta meta, std::vector<RegistryValue> values_to_set,
                  std::vector<RegistryValue> default_values = {});

    static constexpr TweakKind kKind = TweakKind::Registry;
    TweakKind kind() const final { return kKind; }
    TweakStatus get_current_state() const override;
    Json get_current_values() const override;
    TweakResult apply() const override;
    TweakResult restore(const Json& original_values) const override;

    // values_to_set as the operations reach them now: the per-user ones in the hive of the
    // user the program acts for (platform::user_hive()).
    std::vector<RegistryValue> placed_values() const;

    const std::vector<RegistryValue> values_to_set;
    const std::vector<RegistryValue> default_values;
};

}  // namespace keldo
