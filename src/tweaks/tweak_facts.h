#pragma once

// What can be told of a catalog entry from what it writes: whether it changes Windows at all,
// and which other entries set the very same thing.

#include <string>
#include <vector>

#include "core/tweak.h"

namespace keldo {

// True for an entry whose every value lives under the program's own registry key: switching it
// records the user's choice and changes nothing in Windows.
bool records_preference_only(const BaseTweak& tweak);

// Equal for entries whose state checks test the same setting for the same value, so that
// applying one turns the others on as well; empty for an entry that shares its setting with none by
// construction.
std::string shared_setting_key(const BaseTweak& tweak);

// The entries of `all` other than `tweak` with the same shared setting key, in `all`'s order.
std::vector<const BaseTweak*> twins_of(const BaseTweak& tweak,
                                       const std::vector<const BaseTweak*>& all);

}  // namespace keldo
