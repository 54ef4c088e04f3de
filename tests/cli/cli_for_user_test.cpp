// --for-user: whose per-user settings apply, status and restore change when another account
// approved the elevation.

#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "support/fake_tweak.h"
#include "tweaks/powershell_tweak.h"
#include "tweaks/registry_helpers.h"

namespace keldo::testing {
namespace {

// Expected when Admin approved the elevation while ana owns the desktop, and no option names
// another account.
const std::string kNotice = "Elevated by Admin \u2014 per-user tweaks are applied to ana";

class CliForUserTest : public CliTest {
protected:
    // Admin runs the tool and ana owns the desktop. The key named by her SID under HKU stands for
    // her loaded profile: the HiveNotLoaded row below names a SID without such a key and expects a
    // refusal.
    CliForUserTest() {
        users_->elevated_by(kAdmin, kAna);
        EXPECT_EQ(platform::registry()->create_key(platform::RootKey::Users, kAna.sid),
                  platform::RegStatus::Ok);
    }

    // Reads the same subkey as in_hkcu but under ana's SID, so comparing the two shows which
    // account a command wrote to.
    static Json in_ana(const std::string& name) {
        return read("HKU", kAna.sid + "\\" + kAlphaKey, name);
    }
    static Json in_hkcu(const std::string& name) { return read("HKCU", kAlphaKey, name); }
};

TEST_F(CliForUserTest, ByDefaultTheDesktopUsersSettingsChangeAndTheToolSaysSo) {
    // The 7 is neither the 1 that the tweak writes nor its default 0. Finding 7 again after the
    // restore therefore proves that the saved original came back, not the catalog's default.
    ASSERT_TRUE(write_registry("HKU", kAna.sid + "\\" + kAlphaKey, "Value", 7));

    const CliRun applied = run({"apply", "test_reg"});
    ASSERT_EQ(applied.status, 0) << applied.err;
    EXPECT_NE(applied.err.find(kNotice + "\n"), std::string::npos) << applied.err;
    // The notice belongs to standard error alone, so standard output holds only the command's own
    // result.
    EXPECT_EQ(applied.out.find("Elevated by"), std::string::npos);
    EXPECT_EQ(in_ana("Value"), 1);
    EXPECT_EQ(in_ana("Mode"), "fast");
    EXPECT_EQ(in_hkcu("Value"), nullptr);

    const CliRun status = run({"status", "test_reg"});
    EXPECT_NE(status.out.find("applied"), std::string::npos) << status.out;
    // With self, status looks at HKCU, where the apply above wrote nothing, so the same tweak must
    // not show as applied there.
    EXPECT_EQ(run({"status", "--for-user", "self", "test_reg"}).out.find("applied"),
              std::string::npos);

    const CliRun restored = run({"restore", "test_reg"});
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_NE(restored.err.find(kNotice), std::string::npos);
    EXPECT_EQ(in_ana("Value"), 7);
    // Mode did not exist before the apply, so restoring it means removing it.
    EXPECT_EQ(in_ana("Mode"), nullptr);
    EXPECT_EQ(in_hkcu("Value"), nullptr);
}

TEST_F(CliForUserTest, SelfAndTheUsersSidChooseTheHive) {
    const CliRun self = run({"apply", "--for-user", "self", "test_reg"});
    ASSERT_EQ(self.status, 0) << self.err;
    EXPECT_NE(self.err.find("Elevated by Admin \u2014 per-user tweaks are applied to Admin"),
              std::string::npos)
        << self.err;
    EXPECT_EQ(in_hkcu("Value"), 1);
    // This null also prepares the next step: the 1 found under ana's SID after the second apply
    // can only come from that run.
    EXPECT_EQ(in_ana("Value"), nullptr);

    const CliRun by_sid = run({"apply", "--for-user=" + kAna.sid, "test_reg"});
    ASSERT_EQ(by_sid.status, 0) << by_sid.err;
    EXPECT_EQ(in_ana("Value"), 1);

    // The dry run shows the value keys where the values would go.
    const CliRun plan = run({"apply", "--dry-run", "test_reg"});
    EXPECT_NE(plan.out.find("HKU\\" + kAna.sid + "\\" + kAlphaKey + "\\Value"), std::string::npos)
        << plan.out;
}

// The label becomes the end of the test's name, so it must be unique and made of letters, digits
// or underscores. The last field is a fragment to look for in standard error.
struct RefusalRow {
    const char* label;
    std::vector<std::string> args;
    int status;
    const char* says;
};

class CliForUserRefusal : public CliForUserTest,
                          public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(CliForUserRefusal, NothingIsWritten) {
    const RefusalRow& row = GetParam();
    // Replaces the pairing set by the constructor for each row, though only
    // NoInteractiveUserAskedFor expects the reason given here to come back in its message.
    users_->without_interactive(kAdmin, "the program runs in session 0");
    const CliRun result = run(row.args);
    EXPECT_EQ(result.status, row.status) << result.err;
    EXPECT_NE(result.err.find(row.says), std::string::npos) << result.err;
    EXPECT_EQ(in_hkcu("Value"), nullptr);
    EXPECT_EQ(in_ana("Value"), nullptr);
    // An empty backup folder shows that the refusal came before any original value was saved, not
    // merely before the write.
    EXPECT_TRUE(backup_files().empty());
}

// Status 2 stands for a value that is no valid choice, such as a word or a malformed SID, and
// status 1 for a valid choice that cannot be carried out on this machine.
INSTANTIATE_TEST_SUITE_P(
    Choices, CliForUserRefusal,
    ::testing::Values(
        RefusalRow{"MalformedSid",
                   {"apply", "--for-user", "S-1-5-21-1\\..\\S-1-5-18", "test_reg"},
                   2,
                   "'--for-user' takes 'interactive', 'self' or a SID"},
        RefusalRow{
            "UnknownWord", {"restore", "--for-user", "everyone", "test_reg"}, 2, "not 'everyone'"},
        RefusalRow{"HiveNotLoaded",
                   {"apply", "--for-user", "S-1-5-21-1-2-3-4242", "test_reg"},
                   1,
                   "the profile of S-1-5-21-1-2-3-4242 is not loaded: that user is not signed in"},
        RefusalRow{"NoInteractiveUserAskedFor",
                   {"apply", "--for-user", "interactive", "test_reg"},
                   1,
                   "no interactive user was found: the program runs in session 0"}),
    [](const auto& info) { return std::string(info.param.label); });

// The counterpart of NoInteractiveUserAskedFor: with the same missing desktop user, a run without
// --for-user falls back to the running account and succeeds, while one that asks for 'interactive'
// by name fails with status 1.
TEST_F(CliForUserTest, WithoutADesktopUserTheToolActsForItselfAndSaysSo) {
    users_->without_interactive(kAdmin, "the program runs in session 0");
    const CliRun applied = run({"apply", "test_reg"});
    ASSERT_EQ(applied.status, 0) << applied.err;
    EXPECT_NE(applied.err.find("No interactive user was found (the program runs in session 0): "
                               "per-user tweaks are applied to Admin"),
              std::string::npos)
        << applied.err;
    EXPECT_EQ(in_hkcu("Value"), 1);
}

TEST_F(CliForUserTest, ADryRunNamesTheScriptsThatChangeTheElevatingAccountsSettings) {
    cli::CliEnvironment env;
    env.make_catalog = [] {
        TweakList list;
        // This script writes below HKCU:, while the next one only sets a power scheme, so just the
        // first should carry the note.
        list.push_back(std::make_unique<PowerShellTweak>(
            fake_meta("ps_user"), "Set-ItemProperty -Path 'HKCU:\\Software\\X' -Name Y -Value 1"));
        list.push_back(std::make_unique<PowerShellTweak>(fake_meta("ps_machine"),
                                                         "powercfg /setactive SCHEME_MIN"));
        return list;
    };
    const std::string note = "applies to the account that approved the elevation";
    const CliRun plan = run({"apply", "--dry-run", "ps_user", "ps_machine"}, env);
    ASSERT_EQ(plan.status, 0) << plan.err;
    const auto user_part = plan.out.find("ps_user:");
    const auto machine_part = plan.out.find("ps_machine:");
    ASSERT_NE(machine_part, std::string::npos) << plan.out;
    const auto noted = plan.out.find(note);
    // A missing note needs no check of its own: find then gives npos, the largest size_t, which
    // cannot be below machine_part. A missing ps_user heading fails the other half likewise, since
    // nothing is greater than npos.
    EXPECT_TRUE(noted > user_part && noted < machine_part) << plan.out;
    // Searching on from one past the first hit makes sure the note is printed once, not once per
    // script.
    EXPECT_EQ(plan.out.find(note, noted + 1), std::string::npos) << plan.out;

    // Here the chosen account is the elevating one itself, so there is no difference left to point
    // out.
    const CliRun self = run({"apply", "--dry-run", "--for-user", "self", "ps_user"}, env);
    EXPECT_EQ(self.out.find(note), std::string::npos) << self.out;
}

}  // namespace
}  // namespace keldo::testing
