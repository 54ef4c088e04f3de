/*
 * Tests how the states of many tweaks are read at once and which of them are read again after a
 * change. Tweaks whose checks test the same setting carry the same check key, and one run of the
 * check answers for the whole group. The first and third tests build small engines by hand and
 * compare what is read, and the second looks at the keys of the real catalog. The last test covers
 * the kind tags and the cast by kind that the catalog test relies on.
 */
#include "tweaks/state_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/tweak_engine.h"
#include "platform/process_runner.h"
#include "support/fake_process_runner.h"
#include "support/fake_tweak.h"
#include "tweaks/catalog.h"
#include "tweaks/catalog_engine.h"
#include "tweaks/powershell_tweak.h"
#include "tweaks/registry_tweak.h"
#include "tweaks/service_tweak.h"

namespace keldo {
namespace {

using testing::fake_meta;
using testing::FakeProcessRunner;
using testing::FakeTweak;
using testing::FakeTweakBehaviour;

TEST(StateReader, ChecksOfTheSameSettingRunOnceAndOthersEachRun) {
    auto runner = std::make_shared<FakeProcessRunner>([](const FakeProcessRunner::Call& call) {
        // sc answers for a disabled service, PowerShell that the setting is in effect.
        return call.tool == platform::Tool::Sc
                   ? FakeProcessRunner::exited(0, "        START_TYPE         : 4   DISABLED\n")
                   : FakeProcessRunner::exited(0, "APPLIED");
    });
    // The fake runner has to be in place before the states are read, since the checks start their
    // tools through it. The test keeps its own pointer to count the calls afterwards.
    platform::ScopedProcessRunner guard(runner);
    TweakEngine engine;
    // Two checks written differently that name the one setting they test.
    engine.register_tweak(std::make_unique<PowerShellTweak>(
        fake_meta("ps_one_way"), "a", "r", "check one way", "APPLIED", "hibernation"));
    engine.register_tweak(std::make_unique<PowerShellTweak>(
        fake_meta("ps_another_way"), "a", "r", "check another way", "APPLIED", "hibernation"));
    // The same check written the same way, without a name.
    engine.register_tweak(
        std::make_unique<PowerShellTweak>(fake_meta("ps_same_a"), "a", "r", "same check"));
    // The apply scripts differ ("a" and "b") but the check script is the same, so these two still
    // share one run: only the check decides.
    engine.register_tweak(
        std::make_unique<PowerShellTweak>(fake_meta("ps_same_b"), "b", "r", "same check"));
    engine.register_tweak(
        std::make_unique<PowerShellTweak>(fake_meta("ps_other"), "a", "r", "separate check"));
    // Without a check script no tool is started for this tweak, so it adds nothing to the five
    // calls and ends as UNKNOWN.
    engine.register_tweak(std::make_unique<PowerShellTweak>(fake_meta("ps_no_check"), "a"));
    engine.register_tweak(std::make_unique<ServiceTweak>(fake_meta("svc_a"), "SysMain"));
    engine.register_tweak(std::make_unique<ServiceTweak>(fake_meta("svc_b"), "SysMain"));
    engine.register_tweak(std::make_unique<ServiceTweak>(fake_meta("svc_other"), "DiagTrack"));
    // A check that throws must not take the other nine results with it; its message ends up in the
    // error of its own entry.
    FakeTweakBehaviour broken;
    broken.throw_on_state = true;
    engine.register_tweak(std::make_unique<FakeTweak>(fake_meta("broken"), broken));

    const TweakStates states = read_states_in_parallel(engine.get_all());

    // hibernation, "same check", "separate check", SysMain, DiagTrack
    EXPECT_EQ(runner->calls().size(), 5u);
    ASSERT_EQ(states.size(), 10u);
    // A shared run is handed to each tweak of its group: eight tweaks get APPLIED from five calls.
    for (const char* id : {"ps_one_way", "ps_another_way", "ps_same_a", "ps_same_b", "ps_other",
                           "svc_a", "svc_b", "svc_other"}) {
        EXPECT_EQ(states.at(id).status, TweakStatus::APPLIED) << id;
    }
    EXPECT_EQ(states.at("ps_no_check").status, TweakStatus::UNKNOWN);
    // No status at all marks a check that failed, as opposed to UNKNOWN, the answer for a tweak
    // that has no check.
    EXPECT_FALSE(states.at("broken").status.has_value());
    EXPECT_EQ(states.at("broken").error, "state check broke");
}

// The shared checks of the catalog come from the entries themselves: exactly the entries that
// test one setting with checks of their own writing share a run.
TEST(StateReader, TheCatalogsSharedChecksAreTheSettingPairs) {
    const auto engine = make_catalog_engine();
    std::map<std::string, std::set<std::string>> groups;
    for (const BaseTweak* tweak : engine->get_all()) {
        if (std::string key = tweak->state_check_key(); !key.empty()) {
            groups[key].insert(tweak->meta.id);
        }
        // The key is empty exactly for registry tweaks and for PowerShell tweaks without a check
        // script. The kind is tested before the cast, so the cast is dereferenced only for
        // PowerShell tweaks, where it is not null.
        EXPECT_EQ(tweak->state_check_key().empty(),
                  tweak->kind() == TweakKind::Registry ||
                      (tweak->kind() == TweakKind::PowerShell &&
                       tweak_as<PowerShellTweak>(*tweak)->state_check_script.empty()))
            << tweak->meta.id;
    }
    std::set<std::set<std::string>> shared;
    for (const auto& [key, ids] : groups) {
        if (ids.size() > 1) shared.insert(ids);
    }
    // Sets of sets make the comparison independent of catalog order and of the keys' wording. A
    // new entry that shares its check with another one fails here until its group is listed.
    const std::set<std::set<std::string>> expected = {
        {"perf_disable_mem_compression", "perf_mem_compress_off"},
        {"power_high_performance", "cpu_high_perf_plan"},
        {"power_disable_hibernate", "hw_disable_hibernate"},
        {"storage_disable_defrag_ssd", "stor_disable_defrag_task"},
    };
    EXPECT_EQ(shared, expected);
}

TEST(StateReader, AfterAChangeEveryRegistryTweakAndTheSharersOfATouchedCheckAreRead) {
    TweakEngine engine;
    engine.register_tweak(std::make_unique<RegistryTweak>(
        fake_meta("reg_a"),
        std::vector<RegistryValue>{{"HKCU", "Software\\K", "a", 1, platform::kRegDword}}));
    engine.register_tweak(std::make_unique<RegistryTweak>(
        fake_meta("reg_b"),
        std::vector<RegistryValue>{{"HKCU", "Software\\K", "a", 1, platform::kRegDword}}));
    engine.register_tweak(std::make_unique<PowerShellTweak>(fake_meta("ps_one"), "a", "r", "check",
                                                            "APPLIED", "hibernation"));
    engine.register_tweak(std::make_unique<PowerShellTweak>(fake_meta("ps_two"), "a", "r",
                                                            "check 2", "APPLIED", "hibernation"));
    // The key "defrag" differs from "hibernation", so a change to ps_one must leave this tweak
    // unread.
    engine.register_tweak(std::make_unique<PowerShellTweak>(fake_meta("ps_other"), "a", "r",
                                                            "check 3", "APPLIED", "defrag"));
    engine.register_tweak(std::make_unique<FakeTweak>(fake_meta("fake")));

    // Keeps the order of the returned tweaks, so the comparisons below also pin that they come in
    // the order of registration.
    auto ids = [](const std::vector<const BaseTweak*>& tweaks) {
        std::vector<std::string> out;
        for (const BaseTweak* t : tweaks) out.push_back(t->meta.id);
        return out;
    };
    EXPECT_EQ(ids(tweaks_to_read_after(engine.get_all(), {"reg_a"})),
              (std::vector<std::string>{"reg_a", "reg_b"}))
        << "no tool check runs for a registry change";
    // ps_one brings in ps_two through the key "hibernation", fake is read because it was changed
    // itself, and both registry tweaks come along in any case.
    EXPECT_EQ(ids(tweaks_to_read_after(engine.get_all(), {"ps_one", "fake"})),
              (std::vector<std::string>{"reg_a", "reg_b", "ps_one", "ps_two", "fake"}));
    // Even an empty list of changes has the registry tweaks read.
    EXPECT_EQ(ids(tweaks_to_read_after(engine.get_all(), {})),
              (std::vector<std::string>{"reg_a", "reg_b"}));
}

TEST(TweakKind, EachKindNamesItselfAndCastsOnlyToItsOwnClass) {
    const RegistryTweak reg(fake_meta("r"), {});
    const ServiceTweak svc(fake_meta("s"), "SysMain");
    const PowerShellTweak ps(fake_meta("p"), "a");
    const FakeTweak other(fake_meta("o"));
    EXPECT_EQ(to_string(reg.kind()), "registry");
    EXPECT_EQ(to_string(svc.kind()), "service");
    EXPECT_EQ(to_string(ps.kind()), "powershell");
    EXPECT_EQ(to_string(other.kind()), "other");
    EXPECT_EQ(tweak_as<RegistryTweak>(reg), &reg);
    EXPECT_EQ(tweak_as<ServiceTweak>(svc), &svc);
    EXPECT_EQ(tweak_as<PowerShellTweak>(ps), &ps);
    // A cast to a class of another kind gives null instead of a wrongly typed pointer, so callers
    // can test the result.
    for (const BaseTweak* t : std::vector<const BaseTweak*>{&svc, &ps, &other}) {
        EXPECT_EQ(tweak_as<RegistryTweak>(*t), nullptr) << t->meta.id;
    }
    EXPECT_EQ(tweak_as<ServiceTweak>(ps), nullptr);
    EXPECT_EQ(tweak_as<PowerShellTweak>(reg), nullptr);
}

}  // namespace
}  // namespace keldo
