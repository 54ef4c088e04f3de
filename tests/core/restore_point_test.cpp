/*
 * Checks how a system restore point is requested through PowerShell and how the script's result
 * becomes a message for the user. The fixture puts fakes in place of the rights check and the
 * process runner, so the tests can read the script that would have run and choose the answer it
 * gets. The description travels inside the script as a quoted literal, and one test reads it back
 * to prove that nothing in it acts as code. The last test uses the real runner and must not run on
 * real Windows.
 */
#include "core/restore_point_manager.h"

#include <memory>

#include <gtest/gtest.h>

#include "support/fake_admin.h"
#include "support/fake_process_runner.h"
#include "support/fake_tools.h"

namespace keldo {
namespace {

using platform::ProcessResult;
using testing::FakeAdmin;
using testing::FakeProcessRunner;

// The text of the single-quoted PowerShell literal that follows `marker`, with doubled quotes
// read back as one; empty when the script holds no such literal.
std::string literal_after(const std::string& script, const std::string& marker) {
    // For the script text 'It''s' this returns It's: two quotes in a row give one, and a single
    // quote ends the literal. An empty literal gives the same result as a missing one, so a caller
    // should look for text that is not empty.
    auto start = script.find(marker);
    if (start == std::string::npos) return {};
    std::size_t i = start + marker.size();
    if (i >= script.size() || script[i] != '\'') return {};
    std::string text;
    for (++i; i < script.size(); ++i) {
        if (script[i] == '\'') {
            // The second quote of a pair is skipped here. Otherwise the next round would take it
            // for the end of the literal and cut the text short.
            if (i + 1 < script.size() && script[i + 1] == '\'') {
                text += '\'';
                ++i;
                continue;
            }
            return text;
        }
        text += script[i];
    }
    return {};  // unterminated
}

class RestorePointTest : public ::testing::Test {
protected:
    // Unless a test sets another handler, the script seems to succeed. A failure in such a test
    // therefore comes from the rights check or from how the call was built.
    RestorePointTest()
        : admin_(std::make_shared<FakeAdmin>(true)),
          runner_(std::make_shared<FakeProcessRunner>([](const FakeProcessRunner::Call&) {
              return FakeProcessRunner::exited(0, "SUCCESS");
          })),
          admin_guard_(admin_),
          runner_guard_(runner_) {}

    std::shared_ptr<FakeAdmin> admin_;
    std::shared_ptr<FakeProcessRunner> runner_;
    // The guards are initialised from the two fakes above. Members are built in declaration order,
    // whatever the order in the constructor's list, so these must stay last.
    platform::ScopedAdminBackend admin_guard_;
    platform::ScopedProcessRunner runner_guard_;
};

TEST_F(RestorePointTest, WithoutAdministratorRightsNothingRuns) {
    admin_->set_admin(false);
    auto [ok, message] = RestorePointManager().create_restore_point("x");
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, "Administrator privileges are required to create a System Restore Point.");
    // The rights are checked before PowerShell is started, so a refusal costs no process.
    EXPECT_TRUE(runner_->calls().empty());
}

TEST_F(RestorePointTest, DescriptionArrivesAsAnInertLiteral) {
    const std::string descriptions[] = {"Before \"tweaks\"",
                                        "It's $(Remove-Item C:\\ -Recurse) `n $env:USERNAME",
                                        "quote\xe2\x80\x99"
                                        "); Stop-Computer; ('",
                                        ""};
    for (const std::string& description : descriptions) {
        RestorePointManager().create_restore_point(description);
        // The loop uses one fake for all descriptions, so the newest call is the one that belongs
        // to this round.
        auto call = runner_->calls().back();
        // Must stop the test on a wrong count, because the lines below reach up to the fifth
        // argument.
        ASSERT_EQ(call.args.size(), 5u);
        EXPECT_EQ(
            std::vector<std::string>(call.args.begin(), call.args.begin() + 4),
            (std::vector<std::string>{"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command"}));
        EXPECT_EQ(call.timeout, std::chrono::seconds(45));
        const std::string& script = call.args[4];
        // An empty description is replaced by the default text, so the literal in the script is
        // not empty either.
        std::string expected = description.empty() ? RestorePointManager::DESCRIPTION : description;
        // PowerShell also ends a literal at a typographic quote, so those come doubled too.
        std::string doubled;
        // literal_after turns doubled plain quotes back into single ones but leaves typographic
        // ones alone, so only those are doubled here. Such a quote is three bytes long: the first
        // is already copied, the other two follow, then the whole quote once more. Adding 2 to i,
        // with the loop's own step, moves past it.
        for (std::size_t i = 0; i < expected.size(); ++i) {
            doubled += expected[i];
            if (expected.compare(i, 3, "\xe2\x80\x99") == 0) {
                doubled += expected.substr(i + 1, 2) + "\xe2\x80\x99";
                i += 2;
            }
        }
        EXPECT_EQ(literal_after(script, "Checkpoint-Computer -Description "), doubled);
        EXPECT_NE(script.find("-RestorePointType \"MODIFY_SETTINGS\""), std::string::npos);
    }
}

struct OutcomeRow {
    const char* label;
    ProcessResult answer;
    bool ok;
    std::string message;
};

class RestorePointOutcome : public RestorePointTest,
                            public ::testing::WithParamInterface<OutcomeRow> {};

TEST_P(RestorePointOutcome, AnswersFromTheScriptsText) {
    // The answer is copied into the handler and given to whatever call comes, since these cases
    // test only how the result is read, not the command.
    runner_->set_handler(
        [answer = GetParam().answer](const FakeProcessRunner::Call&) { return answer; });
    auto [ok, message] = RestorePointManager().create_restore_point();
    EXPECT_EQ(ok, GetParam().ok);
    EXPECT_EQ(message, GetParam().message);
}

// The printed text decides: SUCCESS wins even with exit code 1, and an error text fails even with
// 0. Output and error stream are trimmed separately and joined without a blank, so "turned off"
// and "more" give "turned offmore". The exit code is mentioned only when nothing was printed. A
// script that ran out of time or never started gets its own sentence.
INSTANTIATE_TEST_SUITE_P(
    Outputs, RestorePointOutcome,
    ::testing::Values(
        OutcomeRow{"Success", FakeProcessRunner::exited(0, "SUCCESS\r\n"), true,
                   "System Restore Point created successfully."},
        OutcomeRow{"SuccessDespiteExitCode", FakeProcessRunner::exited(1, "SUCCESS"), true,
                   "System Restore Point created successfully."},
        OutcomeRow{"NoNewPoint",
                   FakeProcessRunner::exited(0, "ERROR: Windows created no new restore point."),
                   false,
                   "Could not create restore point: ERROR: Windows created no new restore point."},
        OutcomeRow{"Refused",
                   FakeProcessRunner::exited(0, " ERROR: System Restore is turned off \n", " more"),
                   false,
                   "Could not create restore point: ERROR: System Restore is turned offmore"},
        OutcomeRow{"NothingPrinted", FakeProcessRunner::exited(3, "  \n"), false,
                   "Could not create restore point: powershell ended with exit code 3 and "
                   "printed nothing"},
        OutcomeRow{"TimedOut", FakeProcessRunner::timed_out(), false,
                   "Restore point creation timed out."},
        OutcomeRow{"CannotStart", FakeProcessRunner::not_started("powershell cannot be started"),
                   false, "Error creating restore point: powershell cannot be started"}),
    [](const auto& info) { return std::string(info.param.label); });

// With the system's own PowerShell. Wine's makes no restore point (Wine has no System
// Restore), and Linux has no PowerShell at all: either way the failure must reach the user
// with its reason in words. On Windows itself the test would make a real restore point, so
// there it runs under Wine only.
TEST_F(RestorePointTest, WithTheSystemsOwnToolsAFailureNamesItsReason) {
    if (testing::on_real_windows()) {
        GTEST_SKIP() << "would create a real restore point on this Windows machine";
    }
    platform::ScopedProcessRunner real(platform::make_system_process_runner());
    auto [ok, message] = RestorePointManager().create_restore_point("x");
    EXPECT_FALSE(ok);
    // The first colon and blank divide the fixed opening from the reason, whichever of the two
    // openings it is.
    const auto reason = message.find(": ");
    ASSERT_NE(reason, std::string::npos) << message;
    EXPECT_TRUE(message.starts_with("Could not create restore point: ") ||
                message.starts_with("Error creating restore point: "))
        << message;
    // The 2 stands for the colon and blank, so the reason must be longer than ten characters; an
    // empty one or a bare number would fail.
    EXPECT_GT(message.size(), reason + 2 + 10) << "a reason in words: " << message;
    EXPECT_EQ(message.find("Unknown error"), std::string::npos) << message;
}

}  // namespace
}  // namespace keldo
