#pragma once

#include <string>
#include <utility>

#include "core/tweak.h"

namespace keldo {

class PowerShellTweak : public BaseTweak {
public:
    PowerShellTweak(TweakMeta meta, std::string apply_script, std::string restore_script = {},
                    std::string state_check_script = {}, std::string applied_indicator = "APPLIED",
                    std::string checked_setting = {});

    static constexpr TweakKind kKind = TweakKind::PowerShell;
    TweakKind kind() const final { return kKind; }
    // Tweaks naming the same `checked_setting` share one run of the check; others share a
    // run only with a tweak whose check is written the same.
    std::string state_check_key() const override;
    TweakStatus get_current_state() const override;
    Json get_current_values() const override;
    TweakResult apply() const override;
    TweakResult restore(const Json& original_values) const override;

    // Does one of the scripts change the settings of the account it runs as (HKCU, the
    // profile's folders, a CurrentUser scope)? Such a script cannot be pointed at another
    // user: in an elevated copy run by another account it changes that account's settings.
    bool acts_per_user() const;

    const std::string apply_script;
    const std::string restore_script;
    const std::string state_check_script;
    const std::string applied_indicator;
    // The system setting the state check tests, named where differently written checks of
    // other tweaks test the same one (they always report one state); empty otherwise.
    const std::string checked_setting;

private:
    std::pair<bool, std::string> _run_ps(const std::string& script) const;
};

}  // namespace keldo
