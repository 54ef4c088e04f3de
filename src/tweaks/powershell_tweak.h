#pragma once

#include <string>
#include <utility>

#include "core/tweak.h"

namespace keldo {

class PowerShellTweak : public BaseTweak {
public:
    PowerShellTweak(TweakMeta meta, std::string apply_script, std::string restore_script = {},
                    std::string state_check_script = {},
                    std::string applied_indicator = "APPLIED");

    TweakStatus get_current_state() const override;
    Json get_current_values() const override;
    TweakResult apply() const override;
    TweakResult restore(const Json& original_values) const override;

    const std::string apply_script;
    const std::string restore_script;
    const std::string state_check_script;
    const std::string applied_indicator;

private:
    std::pair<bool, std::string> _run_ps(const std::string& script) const;
};

}  // namespace keldo
