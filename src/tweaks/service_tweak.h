#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/tweak.h"

namespace keldo {

class ServiceTweak : public BaseTweak {
public:
    ServiceTweak(TweakMeta meta, std::string service_name,
                 std::string desired_start_type = "disabled",
                 std::string desired_state = "stopped");

    static constexpr TweakKind kKind = TweakKind::Service;
    TweakKind kind() const final { return kKind; }
    // Tweaks of the same service and start type share one run of sc.
    std::string state_check_key() const override;
    TweakStatus get_current_state() const override;
    Json get_current_values() const override;
    TweakResult apply() const override;
    TweakResult restore(const Json& original_values) const override;
    // The start type `sc qc` reports now: "auto", "manual", "disabled", or "unknown" when
    // the query fails or names another one.
    std::string current_start_type() const;

    const std::string service_name;
    const std::string desired_start_type;
    const std::string desired_state;

private:
    std::pair<bool, std::string> _run_sc(const std::vector<std::string>& args) const;
};

}  // namespace keldo
