#pragma once

// The model every tweak shares: its description, its state, the outcome of an operation and
// the operations themselves. Tweak objects hold only their definition and never change after
// construction, so one object may be read from several threads at once; every operation is
// const and reads the system anew.

#include <string>
#include <string_view>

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
    // `original_values` is an object as produced by get_current_values, or null for "absent".
    virtual TweakResult restore(const Json& original_values) const = 0;
    virtual bool is_available() const { return true; }

    const TweakMeta meta;
};

// The tweak as its kind's own class `T` (which names its kind in `T::kKind`), or nullptr when
// the tweak is of another kind.
template <class T>
const T* tweak_as(const BaseTweak& tweak) {
    return tweak.kind() == T::kKind ? static_cast<const T*>(&tweak) : nullptr;
}

}  // namespace keldo
