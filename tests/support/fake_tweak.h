#pragma once

// A tweak that touches nothing: its answers are set by the test and every call is recorded.
// The recording lives in a shared, locked log, so the tweak itself stays const like every
// other tweak and can be observed after the engine took ownership of it.

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/tweak.h"

namespace keldo::testing {

struct FakeTweakLog {
    std::mutex mutex;
    int value_reads = 0;
    int state_reads = 0;
    int applies = 0;
    std::vector<Json> restores;  // the values each restore was given (null for absent)
};

struct FakeTweakBehaviour {
    Json values = Json::object();
    TweakStatus state = TweakStatus::DEFAULT;
    bool throw_on_state = false;
    bool throw_on_apply = false;
    bool throw_on_restore = false;
    bool apply_succeeds = true;
};

class FakeTweak : public BaseTweak {
public:
    FakeTweak(TweakMeta meta, FakeTweakBehaviour behaviour = {},
              std::shared_ptr<FakeTweakLog> log = std::make_shared<FakeTweakLog>());

    TweakKind kind() const override { return TweakKind::Other; }
    TweakStatus get_current_state() const override;
    Json get_current_values() const override;
    TweakResult apply() const override;
    TweakResult restore(const Json& original_values) const override;

    const std::shared_ptr<FakeTweakLog> log;

private:
    const FakeTweakBehaviour behaviour_;
};

// Metadata with everything a test does not care about left at its default.
TweakMeta fake_meta(const std::string& id, const std::string& category = "System",
                    bool requires_admin = false);

}  // namespace keldo::testing
