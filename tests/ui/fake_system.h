#pragma once

// Everything a window test replaces of the system, installed for the life of the fixture:
// an in-memory registry, an administrator probe, the tool runner and the message boxes.
// Work a test left running in the background ends before the fakes go, so none of it reaches
// the next test's fakes.

#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "fake_message_boxes.h"
#include "platform/admin.h"
#include "platform/process_runner.h"
#include "platform/program_folder.h"
#include "platform/registry.h"
#include "support/fake_admin.h"
#include "support/fake_process_runner.h"
#include "ui/support/background.h"
#include "ui/tweaks/apply_preview_dialog.h"
#include "ui/tweaks/change_plan_dialog.h"

namespace keldo::testing {

// Answers the preview of a run without a dialog, and keeps each plan it was shown.
class FakePlanConfirmation : public PlanConfirmation {
public:
    bool confirm(QWidget*, const ChangePlan& plan, const QString&, const QString&,
                 const QString&) override {
        plans.push_back(plan);
        return answer;
    }
    bool answer = true;
    std::vector<ChangePlan> plans;
};

// Answers the preview of an apply run without a dialog, as a user would who leaves the
// boxes as they come (already applied tweaks left out), cancels, or takes in everything.
class FakeApplyPreview : public ApplyPreview {
public:
    enum class Answer { Defaults, Everything, Cancel };
    std::optional<std::vector<std::string>> choose(QWidget*,
                                                   const ApplyPreviewRequest& request) override {
        requests.push_back(request);
        if (answer == Answer::Cancel) return std::nullopt;
        std::vector<std::string> ids;
        for (const PlannedTweak& tweak : request.plan.tweaks) {
            if (untick.count(tweak.id) != 0) continue;
            if (answer == Answer::Everything || !tweak.already_applied) ids.push_back(tweak.id);
        }
        return ids;
    }
    Answer answer = Answer::Defaults;
    std::set<std::string> untick;  // rows the user unticks before going on
    std::vector<ApplyPreviewRequest> requests;
};

struct FakeSystem {
    // Each test starts without a record of applied tweaks from an earlier one.
    FakeSystem() {
        std::error_code ec;
        std::filesystem::remove(platform::program_folder() / "config" / "applied_tweaks.json", ec);
    }
    ~FakeSystem() { wait_for_background_work(30000); }
    FakeSystem(const FakeSystem&) = delete;
    FakeSystem& operator=(const FakeSystem&) = delete;

    platform::ScopedRegistryBackend registry{platform::make_memory_registry()};
    std::shared_ptr<FakeAdmin> admin = std::make_shared<FakeAdmin>(true);
    platform::ScopedAdminBackend admin_guard{admin};
    std::shared_ptr<FakeProcessRunner> runner = std::make_shared<FakeProcessRunner>();
    platform::ScopedProcessRunner runner_guard{runner};
    std::shared_ptr<FakeMessageBoxes> boxes = std::make_shared<FakeMessageBoxes>();
    ScopedMessageBoxBackend boxes_guard{boxes};
    std::shared_ptr<FakePlanConfirmation> plans = std::make_shared<FakePlanConfirmation>();
    ScopedPlanConfirmation plans_guard{plans};
    std::shared_ptr<FakeApplyPreview> previews = std::make_shared<FakeApplyPreview>();
    ScopedApplyPreview previews_guard{previews};
};

}  // namespace keldo::testing
