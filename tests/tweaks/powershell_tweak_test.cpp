/*
 * Drives PowerShellTweak through a fake process runner, so no real PowerShell is started. The fake
 * picks its answer by script text and keeps one flag that "apply" sets, "restore" clears and
 * "check" reports, which lets a test separate a clean exit code from a real effect. Recorded calls
 * show which scripts ran and in what order. Tests replace single answers to imitate timeouts,
 * error output and scripts that change nothing. The per-user test at the end needs no runner,
 * because it only looks at the text of the scripts.
 */
#include "tweaks/powershell_tweak.h"

#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "support/fake_process_runner.h"

namespace keldo {
namespace {

using platform::ProcessResult;
using platform::Tool;
using testing::FakeProcessRunner;

TweakMeta ps_meta(bool restart = false) {
    TweakMeta meta;
    meta.id = "ps_tweak";
    meta.name = "Power plan";
    meta.restart_required = restart;
    return meta;
}

// Plays PowerShell: each script text has a fixed answer; running "apply" or "restore" flips
// a piece of state that the "check" script reports.
class PowerShellTest : public ::testing::Test {
protected:
    // The lambda captures this and runs only when a script is started, by which time the members
    // it reads have been built. guard_ is declared after runner_, so it is destroyed first, while
    // the runner is still held.
    PowerShellTest()
        : runner_(std::make_shared<FakeProcessRunner>(
              [this](const FakeProcessRunner::Call& call) { return answer(call); })),
          guard_(runner_) {}

    // Overrides are looked up first and return at once, so an overridden "apply" or "restore"
    // leaves the flag alone. The script is the last argument, after -Command. An unexpected text
    // exits with 1, so it shows up as a failure instead of passing quietly.
    ProcessResult answer(const FakeProcessRunner::Call& call) {
        const std::string& script = call.args.back();
        if (auto it = answers.find(script); it != answers.end()) return it->second;
        if (script == "apply") {
            if (apply_takes_effect) applied = true;
            // The spaces and the CRLF are there so that the tests can see the output being
            // trimmed.
            return FakeProcessRunner::exited(0, "  APPLIED\r\n");
        }
        if (script == "restore") {
            applied = false;
            return FakeProcessRunner::exited(0, "RESTORED\n");
        }
        if (script == "check") return FakeProcessRunner::exited(0, applied ? "APPLIED" : "DEFAULT");
        return FakeProcessRunner::exited(1, "", "unknown script");
    }

    std::vector<std::string> scripts_run() const {
        std::vector<std::string> scripts;
        for (const auto& call : runner_->calls()) scripts.push_back(call.args.back());
        return scripts;
    }

    std::map<std::string, ProcessResult> answers;  // overrides
    bool applied = false;
    // When false, "apply" still exits with 0 and prints APPLIED, but "check" goes on reporting
    // DEFAULT.
    bool apply_takes_effect = true;
    std::shared_ptr<FakeProcessRunner> runner_;
    platform::ScopedProcessRunner guard_;
};

// With no check script, apply starts exactly one process, so the single recorded call is the
// script itself. The script has to come last, because PowerShell takes what follows -Command as
// the command to run.
TEST_F(PowerShellTest, RunsPowerShellWithoutProfileAndWithASixtySecondLimit) {
    PowerShellTweak tweak(ps_meta(), "apply");
    tweak.apply();
    ASSERT_EQ(runner_->calls().size(), 1u);
    const auto call = runner_->calls()[0];
    EXPECT_EQ(call.tool, Tool::PowerShell);
    EXPECT_EQ(call.args, (std::vector<std::string>{"-NoProfile", "-ExecutionPolicy", "Bypass",
                                                   "-Command", "apply"}));
    EXPECT_EQ(call.timeout, std::chrono::seconds(60));
}

TEST_F(PowerShellTest, ApplyConfirmedByTheStateCheckThenRestoreConfirmedToo) {
    PowerShellTweak tweak(ps_meta(true), "apply", "restore", "check");
    EXPECT_EQ(tweak.get_current_state(), TweakStatus::DEFAULT);

    TweakResult applied = tweak.apply();
    EXPECT_TRUE(applied.success);
    EXPECT_EQ(applied.message, "'Power plan' applied.");
    EXPECT_EQ(applied.details, "APPLIED");  // trimmed
    EXPECT_TRUE(applied.requires_restart);
    // The state is read before the script runs; reading it afterwards would record APPLIED as the
    // original.
    EXPECT_EQ(applied.original_values, (Json{{"state", "DEFAULT"}}));
    EXPECT_EQ(tweak.get_current_state(), TweakStatus::APPLIED);

    TweakResult restored = tweak.restore(nullptr);
    EXPECT_TRUE(restored.success);
    EXPECT_EQ(restored.message, "'Power plan' restored.");
    EXPECT_EQ(restored.details, "RESTORED");
    // The seven calls are the first state query, the check that records the original state, apply
    // and its confirming check, the second state query, then restore and its confirming check.
    // Restore takes no reading beforehand.
    EXPECT_EQ(scripts_run(), (std::vector<std::string>{"check", "check", "apply", "check", "check",
                                                       "restore", "check"}));
}

// The script claims success twice, by exit code and by output, but the check that follows still
// says DEFAULT and overrules both. The script's own output is kept in details.
TEST_F(PowerShellTest, ExitCodeZeroWithoutEffectIsAFailureWhenTheStateCanBeTold) {
    apply_takes_effect = false;
    PowerShellTweak tweak(ps_meta(), "apply", "restore", "check");
    TweakResult result = tweak.apply();
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Apply failed: state check reports DEFAULT");
    EXPECT_EQ(result.details, "APPLIED");

    PowerShellTweak unchecked(ps_meta(), "apply");
    EXPECT_TRUE(unchecked.apply().success);  // nothing to confirm with: the exit code decides
}

TEST_F(PowerShellTest, RestoreThatLeavesTheTweakInEffectFails) {
    applied = true;
    // The override returns before the flag is cleared, so the confirming check still prints
    // APPLIED.
    answers["restore"] = FakeProcessRunner::exited(0, "RESTORED");  // but changes nothing
    PowerShellTweak tweak(ps_meta(), "apply", "restore", "check");
    TweakResult result = tweak.restore(nullptr);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Restore failed: state check reports APPLIED");
}

// No check script is given, so the result of the run alone decides. A timeout passes on the
// runner's message, while a non-zero exit with empty output falls back to the error text, trimmed.
TEST_F(PowerShellTest, FailuresCarryTheRunnersText) {
    answers["apply"] = FakeProcessRunner::timed_out("powershell timed out after 60 s");
    answers["restore"] = FakeProcessRunner::exited(1, "", "  Access denied  \n");
    PowerShellTweak tweak(ps_meta(), "apply", "restore");
    TweakResult applied = tweak.apply();
    EXPECT_FALSE(applied.success);
    EXPECT_EQ(applied.message, "Apply failed: powershell timed out after 60 s");
    TweakResult restored = tweak.restore(nullptr);
    EXPECT_FALSE(restored.success);
    EXPECT_EQ(restored.message, "Restore failed: Access denied");  // error text when no output
}

// Without a check script the state is UNKNOWN rather than DEFAULT, and there are no values to
// record. Restore fails before it starts a process, as the empty call list shows.
TEST_F(PowerShellTest, WithoutScriptsNothingRuns) {
    PowerShellTweak tweak(ps_meta(), "apply");
    EXPECT_EQ(tweak.get_current_state(), TweakStatus::UNKNOWN);
    EXPECT_EQ(tweak.get_current_values(), Json::object());
    TweakResult restored = tweak.restore(nullptr);
    EXPECT_FALSE(restored.success);
    EXPECT_EQ(restored.message, "No restore script defined for this tweak.");
    EXPECT_TRUE(runner_->calls().empty());
}

// state is what get_current_state returns for the answer; recorded is what get_current_values
// stores under "state".
struct CheckRow {
    const char* label;
    ProcessResult answer;
    TweakStatus state;
    Json recorded;
};

class PowerShellStateCheck : public PowerShellTest,
                             public ::testing::WithParamInterface<CheckRow> {};

// Both queries see the same answer but treat a failed check differently: the state falls back to
// DEFAULT, while the recorded value becomes "unknown" so that it does not pass for a real reading.
TEST_P(PowerShellStateCheck, OnlyASuccessfulCheckShowingTheIndicatorIsApplied) {
    answers["check"] = GetParam().answer;
    PowerShellTweak tweak(ps_meta(), "apply", "restore", "check");
    EXPECT_EQ(tweak.get_current_state(), GetParam().state);
    EXPECT_EQ(tweak.get_current_values(), (Json{{"state", GetParam().recorded}}));
}

// The indicator is searched for as a case-sensitive substring, so "NOT APPLIED" counts as applied
// and "applied" does not. The exit code comes first: printing APPLIED and exiting with 1 still
// gives DEFAULT.
INSTANTIATE_TEST_SUITE_P(
    Outputs, PowerShellStateCheck,
    ::testing::Values(CheckRow{"Applied", FakeProcessRunner::exited(0, "APPLIED\n"),
                               TweakStatus::APPLIED, "APPLIED"},
                      CheckRow{"Default", FakeProcessRunner::exited(0, "DEFAULT"),
                               TweakStatus::DEFAULT, "DEFAULT"},
                      CheckRow{"IndicatorInsideLongerText",
                               FakeProcessRunner::exited(0, "NOT APPLIED"), TweakStatus::APPLIED,
                               "NOT APPLIED"},
                      CheckRow{"IndicatorIsCaseSensitive", FakeProcessRunner::exited(0, "applied"),
                               TweakStatus::DEFAULT, "applied"},
                      CheckRow{"NonZeroExit", FakeProcessRunner::exited(1, "APPLIED"),
                               TweakStatus::DEFAULT, "unknown"},
                      CheckRow{"CannotStart",
                               FakeProcessRunner::not_started("powershell cannot be started"),
                               TweakStatus::DEFAULT, "unknown"}),
    [](const auto& info) { return std::string(info.param.label); });

// A script changing the account's own settings cannot be pointed at another user's hive.
TEST(PowerShellPerUser, ScriptsTouchingTheAccountsOwnSettingsAreNamed) {
    // Only builds the tweak and asks about its scripts; nothing is run, so no fake runner is
    // installed.
    const auto acts = [](const std::string& apply, const std::string& restore = {}) {
        return PowerShellTweak(ps_meta(), apply, restore).acts_per_user();
    };
    EXPECT_TRUE(acts("Set-ItemProperty -Path 'HKCU:\\Control Panel\\Mouse' -Name X -Value 0"));
    EXPECT_TRUE(acts("reg add HKEY_CURRENT_USER\\Software\\X /f"));
    // Only the restore script mentions the user's folder here, so this row fails if the apply
    // script alone is examined.
    EXPECT_TRUE(acts("powercfg /x 0", "Remove-Item $env:APPDATA\\X"));
    EXPECT_TRUE(acts("Set-ExecutionPolicy -Scope CurrentUser Bypass"));
    EXPECT_FALSE(acts("powercfg /setactive SCHEME_MIN", "powercfg /setactive SCHEME_BALANCED"));
    // The cmdlet is the same as in the first row and only the hive differs, so it is the path that
    // decides.
    EXPECT_FALSE(acts("Set-ItemProperty -Path 'HKLM:\\SOFTWARE\\X' -Name Y -Value 1"));
}

}  // namespace
}  // namespace keldo
