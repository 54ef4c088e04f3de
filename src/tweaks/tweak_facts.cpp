#include "tweaks/tweak_facts.h"

#include <algorithm>
#include <string_view>

#include "core/text.h"
#include "tweaks/registry_tweak.h"

namespace keldo {

namespace {

// The program's own key, below HKCU or HKLM.
constexpr std::string_view kOwnKey = "software\\vudavoreravuzid";

bool under_own_key(const RegistryValue& value) {
    const std::string path = ascii_lowered(value.path);
    return path.starts_with(kOwnKey) &&
           (path.size() == kOwnKey.size() || path[kOwnKey.size()] == '\\');
}

}  // namespace

bool records_preference_only(const BaseTweak& tweak) {
    const auto* registry = dynamic_cast<const RegistryTweak*>(&tweak);
    if (registry == nullptr || registry->values_to_set.empty()) return false;
    return std::all_of(registry->values_to_set.begin(), registry->values_to_set.end(),
                       under_own_key);
}

std::string shared_setting_key(const BaseTweak& tweak) {
    const auto* registry = dynamic_cast<const RegistryTweak*>(&tweak);
    if (registry == nullptr) {
        const std::string check = tweak.state_check_key();
        return check.empty() ? std::string() : "check:" + check;
    }
    if (registry->values_to_set.empty()) return {};
    // A registry entry's state is the state of its first value: entries that set that value
    // alike report one state. Registry paths and value names are case-insensitive; the data is
    // not.
    const RegistryValue& first = registry->values_to_set.front();
    return "registry:" + ascii_lowered(first.value_key()) + "=" + std::to_string(first.reg_type) +
           ":" + first.value.dump();
}

std::vector<const BaseTweak*> twins_of(const BaseTweak& tweak,
                                       const std::vector<const BaseTweak*>& all) {
    std::vector<const BaseTweak*> twins;
    const std::string key = shared_setting_key(tweak);
    if (key.empty()) return twins;
    for (const BaseTweak* other : all) {
        if (other != &tweak && other->meta.id != tweak.meta.id &&
            shared_setting_key(*other) == key) {
            twins.push_back(other);
        }
    }
    return twins;
}

}  // namespace keldo
