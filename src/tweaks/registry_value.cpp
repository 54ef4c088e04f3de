/*
 * Moves a per-user catalog value into another user's hive under HKU when the program acts for that
 * user, and returns other values unchanged.
 */
#include "tweaks/registry_value.h"

#include "tweaks/registry_helpers.h"

namespace keldo {

bool RegistryValue::is_per_user() const {
    return hive_from_short_form(hive) == platform::RootKey::CurrentUser;
}

RegistryValue RegistryValue::placed_in(const platform::UserHive& user) const {
    if (!user.redirected() || !is_per_user()) return *this;
    RegistryValue placed = *this;
    placed.hive = "HKU";
    placed.path = user.key_path(path);
    return placed;
}

}  // namespace keldo
