#pragma once

// The model every tweak shares: its description, its state, the outcome of an operation and
// the operations themselves. Tweak objects hold only their definition and never change after
// construction, so one object may be read from several threads at once; every operation is
// const and reads the system anew.

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace keldo {

// ERROR is a macro in <wingdi.h>; Windows builds define NOGDI so these names stay usable.
enum class TweakStatus { UNKNOWN, APPLIED, DEFAULT, PARTIAL, ERROR };

// "unknown", "applied", "default", "partial", "error"
std::string_view to_string(TweakStatus status);

// What a tweak changes the system through. A tweak of kind Registry, Service or PowerShell is
// a RegistryTweak, ServiceTweak or PowerShellTweak (and only those answer so), which lets a
// caller that needs a kind's own fields reach them after checking the kind.
enum class TweakKind { Registry, Service, PowerShell, Other };

// "registry", "service", "powershell", "other"
std::string_view to_string(TweakKind kind);

struct TweakResult {
    bool success = false;
    std::string message;
    std::string details;
    bool requires_restart = false;
    Json original_values = Json::object();
    // The ids of the other tweaks a restore also brought back, because they set the same
    // values (they leave the record of applied tweaks with this one).
    std::vector<std::string> also_restored;
};

struct TweakMeta {
    std::string id;
    std::string name;
    std::string description;
    std::string category;
    std::string what_it_changes;
    std::string why_it_exists;
    std::string expected_benefit;
    std::string potential_downside;
    bool requires_admin = false;
    bool restart_required = false;
    bool reversible = true;
    bool backup_available = true;
    bool recommended = true;
};

// The values a backup records, with the registry type of each where the kind has one:
// `types` maps a value key to its type's name ("REG_EXPAND_SZ", ...) and is null for kinds
// without types.
struct ValueSnapshot {
    Json values = Json::object();
    Json types = nullptr;
};

class BaseTweak {
public:
    explicit BaseTweak(TweakMeta meta) : meta(std::move(meta)) {}
    virtual ~BaseTweak() = default;
    BaseTweak(const BaseTweak&) = delete;
    BaseTweak& operator=(const BaseTweak&) = delete;

    virtual TweakKind kind() const = 0;

    // Equal for tweaks whose state checks test the same system setting, so that one run of
    // the check can answer for all of them; empty for a tweak whose state is quick to read
    // (a registry read, or nothing to run).
    virtual std::string state_check_key() const { return {}; }

    virtual TweakStatus get_current_state() const = 0;
    // The raw values a backup of this tweak records.
    virtual Json get_current_values() const = 0;
    virtual TweakResult apply() const = 0;
    // get_current_values with each value's type, read in one pass so the two agree.
    virtual ValueSnapshot get_current_snapshot() const { return {get_current_values(), nullptr}; }
    // `original_values` is an object as produced by get_current_values, or null for "absent".
    virtual TweakResult restore(const Json& original_values) const = 0;
    // The same with the types a backup recorded beside the values (null or an object as in
    // ValueSnapshot), so that each value comes back with the type it had.
    virtual TweakResult restore_exactly(const Json& original_values,
                                        const Json& value_types) const {
        (void)value_types;
        return restore(original_values);
    }
    virtual bool is_available() const { return true; }

    // The value keys this tweak sets, for kinds that set named values (registry tweaks);
    // tweaks that share one change together.
    virtual std::vector<std::string> value_keys() const { return {}; }
    // What applying sets, as the record of applied tweaks keeps it: each value key with its
    // value, or {"state": "applied"} for kinds that reach a state by other means.
    virtual Json applied_values() const { return Json{{"state", "applied"}}; }

    const TweakMeta meta;
};

// The tweak as its kind's own class `T` (which names its kind in `T::kKind`), or nullptr when
// the tweak is of another kind.
template <class T>
const T* tweak_as(const BaseTweak& tweak) {
    return tweak.kind() == T::kKind ? static_cast<const T*>(&tweak) : nullptr;
}

}  // namespace keldo
