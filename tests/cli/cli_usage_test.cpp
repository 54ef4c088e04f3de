// Usage errors and unknown ids: exit status 2, the offending word named on standard error,
// nothing on standard output and nothing changed.

#include <gtest/gtest.h>

#include "cli_fixture.h"

namespace keldo::testing {
namespace {

// The name becomes part of the test's name, where googletest accepts letters, digits and
// underscores but no spaces or dashes.
struct UsageCase {
    std::string name;
    std::vector<std::string> args;
    std::string named;  // must appear on standard error
};

class CliUsageTest : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

// The four checks at the end look for traces of work: a registry value, a backup file, a started
// process. They matter most for the rows that mix a known id with a bad word, where a command
// working from left to right would already have changed something.
TEST_P(CliUsageTest, ExitsWithTwoAndNamesTheWord) {
    // With rights granted, missing rights cannot be the reason why nothing was changed.
    admin_->set_admin(true);
    const CliRun r = run(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(GetParam().named), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(read("HKCU", kAlphaKey, "Value").is_null());
    EXPECT_TRUE(backup_files().empty());
    EXPECT_TRUE(runner_->calls().empty());
}

// test_reg and test_ps are ids the fixture's catalog knows, so ShowTwoIds fails for the extra word
// and not for an unknown id. ApplyUnknownIds wants both bad ids in one message, which means the
// check goes through the whole list before it reports. The function at the end turns each row's
// name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsageTest,
    ::testing::Values(
        UsageCase{"NoCommand", {}, "Usage: keldos-optimizer-cli COMMAND"},
        UsageCase{"UnknownCommand", {"frobnicate"}, "unknown command 'frobnicate'"},
        UsageCase{"UnknownGlobalOption", {"--verbose"}, "unknown option '--verbose'"},
        UsageCase{"UnknownOption", {"list", "--bogus"}, "unknown option '--bogus' for 'list'"},
        UsageCase{"FlagWithValue", {"list", "--json=yes"}, "'--json' takes no value"},
        UsageCase{"OptionTwice", {"status", "--json", "--json"}, "'--json' given twice"},
        UsageCase{"CategoryWithoutValue", {"list", "--category"}, "'--category' needs a value"},
        UsageCase{"UnknownCategory", {"list", "--category", "Nope"}, "unknown category 'Nope'"},
        UsageCase{"ListPositional", {"list", "extra"}, "unexpected argument 'extra'"},
        UsageCase{"ShowWithoutId", {"show"}, "'show' needs a tweak id"},
        UsageCase{"ShowUnknownId", {"show", "nope_id"}, "unknown tweak id 'nope_id'"},
        UsageCase{"ShowTwoIds", {"show", "test_reg", "test_ps"}, "unexpected argument 'test_ps'"},
        UsageCase{"StatusUnknownId", {"status", "test_reg", "nope_id"}, "'nope_id'"},
        UsageCase{"ApplyNothing", {"apply", "--no-backup"}, "'apply' needs a tweak id"},
        // One bad id stops the whole run before anything is touched.
        UsageCase{"ApplyUnknownIds",
                  {"apply", "test_reg", "nope_a", "nope_b"},
                  "unknown tweak ids 'nope_a', 'nope_b'"},
        UsageCase{"DryRunUnknownId", {"apply", "--dry-run", "nope_id"}, "'nope_id'"},
        UsageCase{"RestoreNothing", {"restore"}, "'restore' needs at least one tweak id"},
        UsageCase{"RestoreUnknownId", {"restore", "nope_id"}, "unknown tweak id 'nope_id'"},
        UsageCase{"BackupsUnknownId", {"backups", "nope_id"}, "unknown tweak id 'nope_id'"},
        UsageCase{
            "BackupsTwoIds", {"backups", "test_reg", "test_ps"}, "unexpected argument 'test_ps'"},
        UsageCase{"InfoPositional", {"info", "extra"}, "unexpected argument 'extra' for 'info'"},
        UsageCase{"InfoUnknownOption", {"info", "--all"}, "unknown option '--all' for 'info'"},
        UsageCase{"HelpUnknownCommand", {"help", "frobnicate"}, "unknown command 'frobnicate'"}),
    [](const auto& info) { return info.param.name; });

TEST_F(CliTest, UsageErrorPointsToTheCommandsHelp) {
    EXPECT_NE(run({"apply", "--bogus"}).err.find("Try 'keldos-optimizer-cli apply --help'."),
              std::string::npos);
}

TEST_F(CliTest, EveryCommandHasHelp) {
    // The unknown id in front of --help would give status 2 if ids were checked first.
    for (const std::string command :
         {"list", "show", "status", "apply", "restore", "backups", "dns", "info"}) {
        // --help wins over everything else on the line, even a missing or unknown id.
        const CliRun r = run({command, "nope_id", "--help"});
        EXPECT_EQ(r.status, 0) << command;
        // rfind with position 0 can match at the start alone, so this asks whether the output
        // begins with the usage line. Finding the text further on would give npos and fail.
        EXPECT_EQ(r.out.rfind("Usage: keldos-optimizer-cli " + command, 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
        // Both ways of asking must print the same text, so they cannot drift apart.
        EXPECT_EQ(run({"help", command}).out, r.out);
    }
    const CliRun overview = run({"--help"});
    EXPECT_EQ(overview.status, 0);
    EXPECT_NE(overview.out.find("Exit status: 0"), std::string::npos);
}

TEST_F(CliTest, NoCommandEverThrows) {
    cli::CliEnvironment env;
    // The exception comes from building the catalog, before any command has work to do. It must
    // end as status 1 with its message on standard error, apart from the 2 kept for usage errors.
    env.make_catalog = []() -> TweakList { throw std::runtime_error("catalog exploded"); };
    const CliRun r = run({"list"}, env);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("catalog exploded"), std::string::npos);
}

}  // namespace
}  // namespace keldo::testing
