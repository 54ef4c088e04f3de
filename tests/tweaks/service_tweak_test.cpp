/*
 * Tests a tweak that sets a service's start type and then stops or starts the service by running
 * the `sc` tool. No real process runs: a fake runner records each call and passes it to a small
 * in-memory service table, whose answers the tweak has to interpret. The tests therefore check
 * three things against each other: the tweak's results and messages, the start type left in the
 * table, and the exact sequence of commands. The last test replaces the table with a runner that
 * cannot start the tool or lets it time out.
 */
#include "tweaks/service_tweak.h"

#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "support/fake_process_runner.h"

namespace keldo {
namespace {

using platform::ProcessResult;
using platform::Tool;
using testing::FakeProcessRunner;

// Plays `sc` for a few services: `qc` prints the start type, `config ... start= <type>`
// changes it. Unknown services fail as sc does (exit code 1060).
class FakeServiceManager {
public:
    // Doubles as the list of services that exist: a name without an entry is answered as not
    // installed. Names are matched exactly, including case.
    std::map<std::string, std::string> start_types;  // service -> AUTO_START, DEMAND_START, ...

    ProcessResult operator()(const FakeProcessRunner::Call& call) {
        const auto& a = call.args;
        // Runs before the command is looked at, so each command on an unknown service fails in the
        // same way. It also keeps a[1] from being read when too few arguments were passed.
        if (a.size() < 2 || !start_types.count(a[1])) {
            return FakeProcessRunner::exited(
                1060,
                "[SC] OpenService FAILED 1060:\n\nThe specified service does not exist "
                "as an installed service.\n");
        }
        // The digit 2 is printed for whatever start type is set, so only the word after it tells
        // the types apart.
        if (a[0] == "qc") {
            return FakeProcessRunner::exited(
                0, "[SC] QueryServiceConfig SUCCESS\n\nSERVICE_NAME: " + a[1] +
                       "\n        START_TYPE         : 2   " + start_types[a[1]] + "\n");
        }
        // "start=" and its value have to arrive as two separate arguments, for example config,
        // SysMain, start=, disabled. A joined "start=disabled" would fall through to the usage
        // error.
        if (a[0] == "config" && a.size() == 4 && a[2] == "start=") {
            static const std::map<std::string, std::string> names{
                {"auto", "AUTO_START"}, {"demand", "DEMAND_START"}, {"disabled", "DISABLED"}};
            // An unlisted type is refused before the table is changed.
            if (!names.count(a[3])) return FakeProcessRunner::exited(1, "bad start type");
            start_types[a[1]] = names.at(a[3]);
            return FakeProcessRunner::exited(0, "[SC] ChangeServiceConfig SUCCESS\n");
        }
        // Success is reported without recording a running state, so tests can see a stop or start
        // only in the list of calls.
        if (a[0] == "stop" || a[0] == "start") return FakeProcessRunner::exited(0, "");
        return FakeProcessRunner::exited(1, "usage");
    }
};

TweakMeta service_meta() {
    TweakMeta meta;
    meta.id = "disable_sysmain";
    meta.name = "Disable SysMain";
    meta.restart_required = true;
    return meta;
}

// Members are initialised in the order of declaration: the table first, because the runner's
// callback copies the pointer to it, then the runner, then the guard that installs it. Destruction
// goes the other way, so the guard is gone before the runner and the table are released.
class ServiceTweakTest : public ::testing::Test {
protected:
    ServiceTweakTest()
        : manager_(std::make_shared<FakeServiceManager>()),
          runner_(std::make_shared<FakeProcessRunner>(
              [m = manager_](const FakeProcessRunner::Call& call) { return (*m)(call); })),
          guard_(runner_) {
        manager_->start_types["SysMain"] = "AUTO_START";
    }

    std::shared_ptr<FakeServiceManager> manager_;
    std::shared_ptr<FakeProcessRunner> runner_;
    platform::ScopedProcessRunner guard_;
};

TEST_F(ServiceTweakTest, ApplyConfiguresStopsAndRestoreSetsManual) {
    // No desired start type is given; the calls checked at the end show that this leads to
    // "disabled" followed by a stop.
    ServiceTweak tweak(service_meta(), "SysMain");
    EXPECT_EQ(tweak.get_current_state(), TweakStatus::DEFAULT);

    TweakResult applied = tweak.apply();
    EXPECT_TRUE(applied.success);
    EXPECT_EQ(applied.message, "Service 'SysMain' configured successfully.");
    EXPECT_TRUE(applied.requires_restart);
    EXPECT_EQ(applied.original_values["service"], "SysMain");
    // The original query must hold the start type from before the change, so apply() has to run
    // its query ahead of the config command.
    EXPECT_NE(applied.original_values["query"].get<std::string>().find("AUTO_START"),
              std::string::npos);
    EXPECT_EQ(tweak.get_current_state(), TweakStatus::APPLIED);

    // The backup records AUTO_START, yet restoring does not go back to it: the service is set to
    // manual start whatever the query text says.
    TweakResult restored = tweak.restore(applied.original_values);
    EXPECT_TRUE(restored.success);
    EXPECT_EQ(restored.message, "Service 'SysMain' set back to Manual.");
    EXPECT_EQ(manager_->start_types["SysMain"], "DEMAND_START");  // not the AUTO_START before

    std::vector<std::vector<std::string>> args;
    for (const auto& call : runner_->calls()) {
        EXPECT_EQ(call.tool, Tool::Sc);
        EXPECT_EQ(call.timeout, std::chrono::seconds(30));
        args.push_back(call.args);
    }
    using V = std::vector<std::string>;
    // In order: the query for the first state check, then apply() with its query for the original
    // values, the config and the stop, then the second state check, and finally the restore, which
    // issues one config command without a query or a start.
    EXPECT_EQ(args,
              (std::vector<V>{V{"qc", "SysMain"}, V{"qc", "SysMain"},
                              V{"config", "SysMain", "start=", "disabled"}, V{"stop", "SysMain"},
                              V{"qc", "SysMain"}, V{"config", "SysMain", "start=", "demand"}}));
}

TEST_F(ServiceTweakTest, DesiredRunningServiceIsStartedEvenWhenConfigFails) {
    ServiceTweak tweak(service_meta(), "SysMain", "weird", "running");
    // An unknown start type is replaced before the command is built. Had "weird" been passed on,
    // the fake would have refused it and left AUTO_START in place.
    TweakResult result = tweak.apply();  // "weird" maps to disabled
    EXPECT_TRUE(result.success);
    EXPECT_EQ(manager_->start_types["SysMain"], "DISABLED");
    // The desired state "running" selects start in place of stop, and it has to come after the
    // config command.
    EXPECT_EQ(runner_->calls().back().args, (std::vector<std::string>{"start", "SysMain"}));
}

TEST_F(ServiceTweakTest, MissingServiceIsUnknownRecordsUnknownAndFailsToConfigure) {
    ServiceTweak tweak(service_meta(), "NoSuchService");
    EXPECT_EQ(tweak.get_current_state(), TweakStatus::UNKNOWN);
    // When the query fails, the word "unknown" is recorded instead of the tool's error text.
    EXPECT_EQ(tweak.get_current_values(),
              (Json{{"service", "NoSuchService"}, {"query", "unknown"}}));

    TweakResult result = tweak.apply();
    EXPECT_FALSE(result.success);
    // The fake's output ends in a line break that the message lacks, so the text is trimmed at the
    // end while the blank line inside it stays.
    EXPECT_EQ(result.message,
              "Failed to configure service: [SC] OpenService FAILED 1060:\n\nThe specified "
              "service does not exist as an installed service.");

    TweakResult restored = tweak.restore(nullptr);
    EXPECT_FALSE(restored.success);
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(restored.message.rfind("Could not restore service: [SC] OpenService FAILED", 0), 0u);
}

struct StartTypeRow {
    const char* label;
    std::string desired;
    std::string reported;
    TweakStatus expected;
};

class ServiceState : public ServiceTweakTest, public ::testing::WithParamInterface<StartTypeRow> {};

TEST_P(ServiceState, MatchesTheQueryInAnyLetterCase) {
    // Replaces the AUTO_START set by the fixture, so the reported type comes from the row alone.
    manager_->start_types["SysMain"] = GetParam().reported;
    ServiceTweak tweak(service_meta(), "SysMain", GetParam().desired);
    EXPECT_EQ(tweak.get_current_state(), GetParam().expected);
}

// "manual" has to be matched with DEMAND_START, the word the query uses for it, while "auto" and
// "disabled" resemble their reported words. The mixed-case row keeps the comparison independent of
// letter case.
INSTANTIATE_TEST_SUITE_P(
    StartTypes, ServiceState,
    ::testing::Values(
        StartTypeRow{"AutoUpper", "auto", "AUTO_START", TweakStatus::APPLIED},
        StartTypeRow{"AutoMixed", "auto", "Auto_Start", TweakStatus::APPLIED},
        StartTypeRow{"AutoAgainstDisabled", "auto", "DISABLED", TweakStatus::DEFAULT},
        StartTypeRow{"Disabled", "disabled", "DISABLED", TweakStatus::APPLIED},
        StartTypeRow{"ManualIsRecognised", "manual", "DEMAND_START", TweakStatus::APPLIED},
        StartTypeRow{"ManualAgainstAuto", "manual", "AUTO_START", TweakStatus::DEFAULT}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ServiceTweakTool, MissingToolOrTimeOutFailsWithTheRunnersText) {
    // Only config times out; other commands, including the query, fail to start. The two texts
    // differ so that the message shows which failure was reported.
    auto runner = std::make_shared<FakeProcessRunner>([](const FakeProcessRunner::Call& call) {
        return call.args[0] == "config" ? FakeProcessRunner::timed_out("sc timed out after 30 s")
                                        : FakeProcessRunner::not_started("sc cannot be started");
    });
    platform::ScopedProcessRunner guard(runner);
    ServiceTweak tweak(service_meta(), "SysMain");
    EXPECT_EQ(tweak.get_current_state(), TweakStatus::UNKNOWN);
    TweakResult result = tweak.apply();
    EXPECT_FALSE(result.success);
    // The text comes from the config call although the query fails as well, so a failed query does
    // not keep apply() from trying to configure the service.
    EXPECT_EQ(result.message, "Failed to configure service: sc timed out after 30 s");
}

}  // namespace
}  // namespace keldo
