// The plan of an apply run: built from what the registry and the tools report now, and
// changing nothing. Runs against the real registry under Wine.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "core/tweak_engine.h"
#include "support/fake_process_runner.h"
#include "tweaks/change_plan.h"
#include "tweaks/powershell_tweak.h"
#include "tweaks/registry_helpers.h"
#include "tweaks/registry_test_fixture.h"
#include "tweaks/registry_tweak.h"
#include "tweaks/service_tweak.h"

namespace keldo {
namespace {

using testing::FakeProcessRunner;

// Every other field of TweakMeta keeps its default, so the metadata of the tweaks below differs
// only in id and name.
TweakMeta meta(const std::string& id, const std::string& name) {
    TweakMeta m;
    m.id = id;
    m.name = name;
    m.category = "System";
    return m;
}

// Keeps the order in which the plan lists the twins, so comparing the result with a vector checks
// both membership and order.
std::vector<std::string> ids_of(const std::vector<PlannedTwin>& twins) {
    std::vector<std::string> ids;
    for (const PlannedTwin& twin : twins) ids.push_back(twin.id);
    return ids;
}

// A registry pair that sets the same value alike (twins), a third entry that wants another
// value there, a PowerShell tweak and a service tweak. `sc qc` reports the service as
// starting automatically; the PowerShell check reports "applied".
class ApplyPlanTest : public testing::RegistryTest {
protected:
    // Members are initialised in the order they are declared: the runner exists before the guard
    // takes it, and key_ has its path before the body builds registry tweaks from it.
    ApplyPlanTest()
        : runner_(std::make_shared<FakeProcessRunner>([](const FakeProcessRunner::Call& call) {
              // Only `sc qc` gets the service text. Every other call, whatever its tool, exits
              // with 0 and prints APPLIED, which is what makes the PowerShell tweak read as
              // already in effect.
              if (call.tool == platform::Tool::Sc && call.args.at(0) == "qc") {
                  return FakeProcessRunner::exited(
                      0, "SERVICE_NAME: KeldoSvc\n        START_TYPE         : 2   AUTO_START\n");
              }
              return FakeProcessRunner::exited(0, "APPLIED");
          })),
          guard_(runner_),
          key_(fresh_path()) {
        // All three entries write Level under the same key. Only level_one adds Mode, as a second
        // value, so it and its twin agree in their first value but not in their whole list.
        auto registry = [this](const std::string& id, const std::string& name, int value,
                               bool with_mode) {
            std::vector<RegistryValue> values{{"HKCU", key_, "Level", value, platform::kRegDword}};
            if (with_mode) values.push_back({"HKCU", key_, "Mode", "fast", platform::kRegSz});
            return std::make_unique<RegistryTweak>(meta(id, name), values);
        };
        engine_.register_tweak(registry("level_one", "Level One", 1, true));
        engine_.register_tweak(registry("level_one_twin", "Level One Again", 1, false));
        engine_.register_tweak(registry("level_two", "Level Two", 2, false));
        engine_.register_tweak(std::make_unique<PowerShellTweak>(
            meta("ps_thing", "Thing"), "Set-Thing -On\nWrite-Output 'APPLIED'", "Set-Thing -Off",
            "Get-Thing"));
        engine_.register_tweak(
            std::make_unique<ServiceTweak>(meta("svc_off", "Service Off"), "KeldoSvc", "disabled"));
    }

    std::shared_ptr<FakeProcessRunner> runner_;
    // Must stay below runner_, which it is built from. Being declared later, it is also destroyed
    // before it.
    platform::ScopedProcessRunner guard_;
    std::string key_;
    TweakEngine engine_;
};

TEST_F(ApplyPlanTest, EachKindSaysWhatItWillChangeAndNothingIsWritten) {
    // With Level at 2 and Mode absent, level_two is in effect and neither Level One entry is.
    // Applying level_one therefore has one entry to turn on and one to turn off.
    ASSERT_TRUE(write_registry("HKCU", key_, "Level", 2, platform::kRegDword));

    const ChangePlan plan =
        plan_apply(engine_, {"level_one", "ps_thing", "svc_off", "no_such_id"}, true);

    // Four ids go in and three plans come out, in the order asked for. A wrong size has to stop
    // the test here, because the lines below index into the list.
    ASSERT_EQ(plan.tweaks.size(), 3u) << "an id the engine does not hold has no place in it";
    EXPECT_TRUE(plan.restore_point);
    const PlannedTweak& reg = plan.tweaks[0];
    EXPECT_EQ(reg.name, "Level One");
    EXPECT_EQ(reg.kind, "registry");
    EXPECT_FALSE(reg.already_applied);
    ASSERT_EQ(reg.values.size(), 2u);
    EXPECT_EQ(reg.values[0].key, "HKCU\\" + key_ + "\\Level");
    EXPECT_EQ(reg.values[0].now, 2);
    EXPECT_EQ(reg.values[0].after, 1);
    EXPECT_EQ(reg.values[0].type, "REG_DWORD");
    EXPECT_TRUE(reg.values[1].now.is_null()) << "absent now";
    EXPECT_EQ(reg.values[1].after, "fast");
    EXPECT_EQ(reg.values[1].type, "REG_SZ");
    // Its twin reads applied afterwards; the entry that wants 2 there, applied now, no longer.
    EXPECT_EQ(ids_of(reg.turns_on), std::vector<std::string>{"level_one_twin"});
    EXPECT_EQ(ids_of(reg.turns_off), std::vector<std::string>{"level_two"});

    const PlannedTweak& ps = plan.tweaks[1];
    EXPECT_EQ(ps.kind, "powershell");
    EXPECT_EQ(ps.script, "Set-Thing -On\nWrite-Output 'APPLIED'");
    EXPECT_TRUE(ps.already_applied) << "its check reports it in effect";
    EXPECT_TRUE(ps.values.empty());

    const PlannedTweak& svc = plan.tweaks[2];
    EXPECT_EQ(svc.kind, "service");
    // The fake's START_TYPE line reads "2   AUTO_START"; the plan gives it as "auto", in the same
    // short form as the tweak's target, "disabled".
    EXPECT_EQ(svc.start_type_now, "auto");
    EXPECT_EQ(svc.start_type_after, "disabled");

    // Only reads: the values are as they were, and no tool was asked to change anything.
    EXPECT_EQ(read_registry("HKCU", key_, "Level"), 2);
    EXPECT_TRUE(read_registry("HKCU", key_, "Mode").is_null());
    for (const auto& call : runner_->calls()) {
        if (call.tool == platform::Tool::Sc) {
            EXPECT_EQ(call.args.at(0), "qc");
        } else {
            // The check script is "Get-Thing", while the apply and restore scripts both contain
            // "Set-Thing". Finding that text in the last argument would mean one of those two had
            // been run.
            EXPECT_EQ(call.args.back().find("Set-Thing"), std::string::npos) << "ran the script";
        }
    }

    std::ostringstream text;
    print_plan(text, plan);
    // The printed text is searched for fragments instead of being compared whole. Spacing and
    // quotes still count: "fast" is quoted as a string, and the script's second line must carry
    // its indent too.
    EXPECT_NE(text.str().find("HKCU\\" + key_ + "\\Mode: absent -> \"fast\" (REG_SZ)"),
              std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("  also turns on: Level One Again (level_one_twin)"),
              std::string::npos);
    EXPECT_NE(text.str().find("  start type: auto -> disabled"), std::string::npos);
    EXPECT_NE(text.str().find("    Write-Output 'APPLIED'"), std::string::npos);
    const Json json = plan_to_json(plan);
    EXPECT_EQ(json["tweaks"][2]["start_type"], (Json{{"now", "auto"}, {"new", "disabled"}}));
    EXPECT_EQ(json["tweaks"][0]["turns_on"][0]["id"], "level_one_twin");
    EXPECT_EQ(json["tweaks"][1]["already_applied"], true);
}

TEST_F(ApplyPlanTest, AnAppliedTweakTurnsNoTwinOnAndGivenStatesAreTrusted) {
    // Both values of level_one are now in place, which also puts its twin in effect, while
    // level_two, wanting 2, is not.
    ASSERT_TRUE(write_registry("HKCU", key_, "Level", 1, platform::kRegDword));
    ASSERT_TRUE(write_registry("HKCU", key_, "Mode", "fast", platform::kRegSz));

    const ChangePlan read_now = plan_apply(engine_, {"level_one", "level_two"}, false);
    ASSERT_EQ(read_now.tweaks.size(), 2u);
    EXPECT_TRUE(read_now.tweaks[0].already_applied);
    EXPECT_TRUE(read_now.tweaks[0].turns_on.empty()) << "the twin is in effect already";
    EXPECT_TRUE(read_now.tweaks[0].turns_off.empty());
    EXPECT_FALSE(read_now.tweaks[1].already_applied);
    // Moving Level from 1 to 2 breaks the first value of both Level One entries, so both are
    // listed.
    EXPECT_EQ(ids_of(read_now.tweaks[1].turns_off),
              (std::vector<std::string>{"level_one", "level_one_twin"}));

    // The window passes what its cards show; the plan reads no state of its own then.
    const ChangePlan given =
        plan_apply(engine_, {"ps_thing"}, false, {{"ps_thing", {TweakStatus::DEFAULT, {}}}});
    // The fake would answer APPLIED, so false can only come from the DEFAULT passed in. The empty
    // call list below covers the first plan of this test too, whose registry tweaks need no tool.
    EXPECT_FALSE(given.tweaks.at(0).already_applied);
    EXPECT_TRUE(runner_->calls().empty());
}

}  // namespace
}  // namespace keldo
