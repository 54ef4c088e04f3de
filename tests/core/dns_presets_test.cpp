/*
 * Checks how a DNS preset is applied to network adapters and how the outcome is afterwards
 * compared with the servers in use. Most tests put a fake in place of the process runner, so the
 * code under test produces tool calls that are answered by command line and read back as text in
 * the order they were made. Adapter names come from a netsh listing or else from PowerShell, then
 * the adapters are set one after another, and a cache flush ends the run. The fakes are installed
 * by guards, not passed as arguments, so a guard must be alive before the tested function is
 * called. The comparison tests start no process and work on made-up reports and server lists.
 */
#include "core/dns_presets.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/admin.h"
#include "platform/process_runner.h"
#include "support/fake_admin.h"
#include "support/fake_process_runner.h"
#include "support/fake_tools.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace keldo::dns {
namespace {

using platform::ProcessResult;
using ::testing::ElementsAre;
using testing::FakeAdmin;
using testing::FakeProcessRunner;
using ::testing::IsEmpty;

// Reads the file in binary mode, so line ends and bytes of an OEM code page reach the tests
// unchanged. A missing file is noted with EXPECT, because ASSERT cannot be used in a function that
// returns a value; the caller then goes on with an empty string.
std::string fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(KELDO_TEST_DATA_DIR) / name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A call as the Windows command line would read it, so the quoting of a name shows.
std::string rendered(const FakeProcessRunner::Call& call) {
    std::string line = platform::tool_name(call.tool);
    // Each argument is quoted on its own: "name=Ethernet" stays bare, while "name=VPN Ethernet 2"
    // appears inside double quotes. The keys given to answer() and the expected command lines must
    // be spelled in that same form, or they match nothing.
    for (const auto& arg : call.args) line += " " + platform::quote_windows_argument(arg);
    return line;
}

// These three lines serve both as keys for answer() and as expected entries of commands(), so they
// must equal what rendered() builds, down to the quotes around the PowerShell script.
const std::string kListing = "netsh interface show interface";
const std::string kFallback =
    "powershell -NoProfile -Command \"Get-NetAdapter | Where-Object {$_.Status -eq 'Up'} | "
    "Select-Object -ExpandProperty Name\"";
const std::string kFlush = "ipconfig /flushdns";

// Plays netsh, powershell and ipconfig from a table of answers by command line; a command
// without an answer succeeds silently, as netsh's set commands do.
class DnsTest : public ::testing::Test {
protected:
    DnsTest() {
        // The table is searched when a call is made, not when the handler is set, so a test may
        // add answers at any time before the call. The blank default output holds no adapter line,
        // which is why an unanswered listing leads on to the PowerShell fallback.
        runner_->set_handler([this](const FakeProcessRunner::Call& call) {
            auto it = answers_.find(rendered(call));
            return it == answers_.end() ? FakeProcessRunner::exited(0, "\r\n") : it->second;
        });
    }

    // A second answer for the same command replaces the first, so one test can play two outcomes
    // in a row.
    void answer(const std::string& command, ProcessResult result) { answers_[command] = result; }

    // Reads the calls from whatever runner_ points to at that moment. A test that installs another
    // fake must therefore store it in runner_ too, or the commands it sees are those of the old
    // one.
    std::vector<std::string> commands() const {
        std::vector<std::string> lines;
        for (const auto& call : runner_->calls()) lines.push_back(rendered(call));
        return lines;
    }

    std::shared_ptr<FakeAdmin> admin_ = std::make_shared<FakeAdmin>(true);
    std::shared_ptr<FakeProcessRunner> runner_ = std::make_shared<FakeProcessRunner>();
    std::map<std::string, ProcessResult> answers_;

private:
    // Members are built in the order of declaration, so the guards must stay below the fakes they
    // are given. They are also destroyed first, while the fakes are still held here.
    platform::ScopedAdminBackend admin_guard_{admin_};
    platform::ScopedProcessRunner runner_guard_{runner_};
};

// One netsh output and the adapter names that must come out of it, in the order of the lines. The
// name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct ListingCase {
    std::string name;
    std::string output;
    std::vector<std::string> adapters;
};

class ListingTest : public DnsTest, public ::testing::WithParamInterface<ListingCase> {};

// The name is the rest of the line after three columns, in any language; a disconnected
// adapter is left out; the fallback is not needed.
TEST_P(ListingTest, NamesAreTakenByColumn) {
    answer(kListing, FakeProcessRunner::exited(0, GetParam().output));
    EXPECT_EQ(list_adapters(), GetParam().adapters);
    // A single entry shows that a listing with at least one usable line is enough and PowerShell
    // is not started.
    EXPECT_THAT(commands(), ElementsAre(kListing));
    EXPECT_EQ(runner_->calls().front().tool, platform::Tool::Netsh);
    EXPECT_EQ(runner_->calls().front().timeout, std::chrono::seconds(25));
}

// In OddLines only the last of five lines gives a name. The first ends after three columns, and
// the next three leave Name, Interface and Loopback, which are dropped. "Tabbed  Name" keeps its
// two inner blanks but loses those at the end. Several literals are split after an escape such as
// \x9f because a following "e" or "2" is a hexadecimal digit and would be read as part of the
// escape.
INSTANTIATE_TEST_SUITE_P(
    Outputs, ListingTest,
    ::testing::Values(
        ListingCase{"English", fixture("netsh_interfaces_en.txt"), {"Ethernet", "VPN Ethernet 2"}},
        // The type column reads "Dediziert", so nothing but the column tells where a name
        // with blanks begins.
        ListingCase{"German", fixture("netsh_interfaces_de.txt"), {"WLAN 2", "VPN Ethernet"}},
        // What the runner makes of OEM bytes: "ü", a no-break space, and "à", whose UTF-8
        // ends in the byte 0xA0, are no separators.
        ListingCase{"DecodedAccents",
                    "Aktiviert      Verbunden      Dediziert        B\xc3\xbcro-LAN\xc2\xa0"
                    "2 \xc3\xa0 Stra\xc3\x9f"
                    "e\r\n",
                    {"B\xc3\xbcro-LAN\xc2\xa0"
                     "2 \xc3\xa0 Stra\xc3\x9f"
                     "e"}},
        // The state may be in any column and any case; a line without a name, and the words
        // the header uses, are no adapters.
        ListingCase{"OddLines",
                    "Enabled CONNECTED Dedicated\n"
                    "Connected x y Name\n"
                    "verbunden  a  b   Interface  \n"
                    "a b connected Loopback\n"
                    "Enabled\tConnected\tDedicated\tTabbed  Name  \n",
                    {"Tabbed  Name"}}),
    [](const auto& info) { return info.param.name; });

// A failed listing and a listing without usable lines are different cases: only the second leads
// to PowerShell. The three failures are a non-zero exit code, a tool that does not start and one
// that runs out of time.
TEST_F(DnsTest, WhenNetshFailsNoFallbackIsTried) {
    for (const ProcessResult& failure :
         {FakeProcessRunner::exited(1, "The following command was not found: interface show."),
          FakeProcessRunner::not_started("netsh cannot be started"),
          FakeProcessRunner::timed_out("netsh did not finish within 25 seconds")}) {
        // A new fake for each failure starts with an empty call list, so the expected single
        // command is not mixed with those of the round before. The guard ends with the round.
        runner_ = std::make_shared<FakeProcessRunner>(
            [failure](const FakeProcessRunner::Call&) { return failure; });
        platform::ScopedProcessRunner guard(runner_);
        EXPECT_THAT(list_adapters(), IsEmpty());
        EXPECT_THAT(commands(), ElementsAre(kListing));
    }
}

TEST_F(DnsTest, WhenNoLineCountsPowerShellListsTheAdapters) {
    // netsh succeeds here, but the header and a disconnected adapter leave no name, and that is
    // what brings the fallback in.
    answer(kListing, FakeProcessRunner::exited(0,
                                               "Admin State    State    Type    Interface Name\r\n"
                                               "Enabled  Disconnected  Dedicated  WLAN\r\n"));
    // PowerShell prints one name per line. The blanks around "WLAN 2" are trimmed and the two
    // blank lines add no empty adapter name.
    answer(kFallback, FakeProcessRunner::exited(0, "Ethernet\r\n  WLAN 2  \r\n\r\n   \r\n"));
    EXPECT_THAT(list_adapters(), ElementsAre("Ethernet", "WLAN 2"));
    EXPECT_THAT(commands(), ElementsAre(kListing, kFallback));
    EXPECT_EQ(runner_->calls().back().timeout, std::chrono::seconds(25));

    // The listing keeps its earlier answer, so the fallback is reached again and now fails. Its
    // error text must not be taken for an adapter name.
    answer(kFallback, FakeProcessRunner::exited(1, "Get-NetAdapter : not recognized"));
    EXPECT_THAT(list_adapters(), IsEmpty());
}

// The whole road: the real runner starts a netsh by its absolute path in the tool folder, the
// output arrives in the OEM code page and is decoded before the names are taken.
TEST_F(DnsTest, ListsNamesFromTheToolsOwnCodePage) {
#ifdef _WIN32
    // The expected names hold only for code pages that decode the fixture's bytes alike, so on a
    // machine with another OEM code page the test is skipped rather than failed.
    const UINT oem = GetOEMCP();
    if (oem != 437 && oem != 850) GTEST_SKIP() << "OEM code page " << oem;
    // "ü", the no-break space and "ß" sit at the same places in code pages 437 and 850.
    const std::vector<std::string> expected = {
        "B\xc3\xbcro-LAN\xc2\xa0"
        "2",
        "Ethernet Stra\xc3\x9f"
        "e"};
#else
    // Elsewhere tools write UTF-8; the stray bytes become U+FFFD and the names stay whole.
    const std::vector<std::string> expected = {
        "B\xef\xbf\xbdro-LAN\xef\xbf\xbd"
        "2",
        "Ethernet Stra\xef\xbf\xbd"
        "e"};
#endif
    testing::FakeToolFolder tools({platform::Tool::Netsh});
    // The answer for the fake tool goes into a file beside it, named like the tool's full path
    // with ".answer" appended.
    auto answer_file = platform::tool_path(platform::Tool::Netsh, tools.path());
    answer_file += ".answer";
    {
        // The inner block closes the stream, so the whole answer is on disk before list_adapters()
        // starts the tool. Binary mode keeps the code page bytes and line ends as the fixture has
        // them.
        std::ofstream out(answer_file, std::ios::binary);
        out << fixture("netsh_interfaces_cp850.txt");
    }
    // Takes the place of the fixture's fake for the rest of this test, so runner_ and its table of
    // answers play no part here.
    platform::ScopedProcessRunner real(platform::make_system_process_runner(tools.path()));
    EXPECT_EQ(list_adapters(), expected);
}

// A process result together with the pair that _run must make of it: whether it succeeded and the
// text to show.
struct RunCase {
    std::string name;
    ProcessResult result;
    bool ok;
    std::string text;
};

class RunTest : public DnsTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RunTest, GivesTheExitCodeAndTheJoinedOutput) {
    answer("ipconfig /all", GetParam().result);
    // The first element of the list names the tool and the rest are its arguments, so the key in
    // the table is the whole line "ipconfig /all".
    EXPECT_EQ(_run({"ipconfig", "/all"}), std::make_pair(GetParam().ok, GetParam().text));
    ASSERT_EQ(runner_->calls().size(), 1u);
    EXPECT_EQ(runner_->calls().front().timeout, std::chrono::seconds(25));
}

// White space around the text is removed, so "\r\n Ok.\r\n" with a blank error stream gives "Ok.",
// while " out " and "err\r\n" give "out err" with one blank between them. When the tool did not
// start or finish, the runner's own message is the text.
INSTANTIATE_TEST_SUITE_P(
    Results, RunTest,
    ::testing::Values(
        RunCase{"Success", FakeProcessRunner::exited(0, "\r\n Ok.\r\n", "  \r\n"), true, "Ok."},
        RunCase{"OutputThenError", FakeProcessRunner::exited(1, " out ", "err\r\n"), false,
                "out err"},
        RunCase{"NotStarted", FakeProcessRunner::not_started("ipconfig cannot be started: gone"),
                false, "ipconfig cannot be started: gone"},
        RunCase{"TimedOut",
                [] {
                    auto r = FakeProcessRunner::timed_out("ipconfig did not finish");
                    // Output collected before the time ran out must not show in the result: the
                    // expected text is the timeout message alone, without "partial".
                    r.out = "partial";
                    return r;
                }(),
                false, "ipconfig did not finish"}),
    [](const auto& info) { return info.param.name; });

// With the system's own tools. Wine's netsh lists no interfaces and its PowerShell knows no
// Get-NetAdapter, so under Wine (as on Linux, which has neither tool) no adapter is found:
// the apply must say so in words and change nothing. On Windows itself the test would change
// the machine's DNS servers, so there it runs under Wine only.
TEST_F(DnsTest, WithTheSystemsOwnToolsAndNoAdapterTheApplySaysSo) {
    if (testing::on_real_windows()) {
        GTEST_SKIP() << "would change the DNS servers of this Windows machine";
    }
    platform::ScopedProcessRunner real(platform::make_system_process_runner());
    EXPECT_TRUE(list_adapters().empty());
    // An empty adapter name asks for all listed adapters, so this goes through the same listing
    // that has just come back empty.
    const ApplyReport report = apply_dns_report("cloudflare", "");
    EXPECT_FALSE(report.success);
    EXPECT_EQ(report.message, kNoAdaptersMessage);
    EXPECT_TRUE(report.adapters.empty());
}

TEST_F(DnsTest, RunStartsOnlyTheSystemTools) {
    // An empty command has no tool to start. It must come back as a failure and not read a first
    // element that does not exist.
    EXPECT_FALSE(_run({}).first);
    const auto [ok, text] = _run({"cmd", "/c", "echo"});
    EXPECT_FALSE(ok);
    EXPECT_NE(text.find("cmd cannot be started"), std::string::npos) << text;
    // Both commands above were turned down before they reached the runner, so not even a failed
    // start is recorded.
    EXPECT_TRUE(runner_->calls().empty());
    // A timeout given by the caller replaces the 25 seconds that the other tests see.
    _run({"netsh", "x"}, std::chrono::seconds(3));
    EXPECT_EQ(runner_->calls().back().timeout, std::chrono::seconds(3));

    // An exception from the runner must not leave _run. It comes back as a failed result whose
    // text names the tool and carries the exception's own words.
    runner_->set_handler([](const FakeProcessRunner::Call&) -> ProcessResult {
        throw std::runtime_error("no more processes");
    });
    EXPECT_EQ(_run({"ipconfig", "/flushdns"}),
              std::make_pair(false, std::string("ipconfig cannot be started: no more processes")));
}

TEST_F(DnsTest, AnUnknownPresetIsNamedBeforeTheRightsAreChecked) {
    admin_->set_admin(false);
    EXPECT_EQ(apply_dns("nextdns"),
              std::make_pair(false, std::string("Unknown DNS preset: nextdns")));
    // Zero probes prove the order: the preset name is looked up first, so a mistyped name is
    // reported as such even to a user without rights.
    EXPECT_EQ(admin_->probes(), 0);
    EXPECT_TRUE(runner_->calls().empty());
}

TEST_F(DnsTest, WithoutRightsNothingRunsNotEvenTheListing) {
    admin_->set_admin(false);
    // The empty name would need a listing and "Ethernet" would not. Both must stop at the rights
    // check, before any process is started.
    for (const std::string adapter : {"", "Ethernet"}) {
        EXPECT_EQ(
            apply_dns("cloudflare", adapter),
            std::make_pair(false, std::string("Administrator rights are required to change DNS "
                                              "settings.")));
    }
    EXPECT_TRUE(runner_->calls().empty());
}

TEST_F(DnsTest, WithoutAdaptersNothingIsChangedOrFlushed) {
    const ApplyReport report = apply_dns_report("google");
    EXPECT_FALSE(report.success);
    // The sentence is written out here, which pins its wording; a comparison with the constant
    // alone would still pass after the text was changed.
    EXPECT_EQ(report.message, "No active network adapters found.");
    EXPECT_THAT(report.adapters, IsEmpty());
    // The list ends after the two attempts to find adapters: no set command and no flush follow.
    EXPECT_THAT(commands(), ElementsAre(kListing, kFallback));
}

TEST_F(DnsTest, OneFailingAdapterOfTwoStillSucceedsAndIsNamed) {
    answer(kListing, FakeProcessRunner::exited(0, fixture("netsh_interfaces_en.txt")));
    // Only the primary of the second adapter fails. Its secondary has no entry in the table and
    // therefore succeeds, yet the adapter still counts as failed. The reason arrives on the error
    // stream and is trimmed before it goes into the message.
    answer("netsh interface ip set dns \"name=VPN Ethernet 2\" static 1.1.1.1 primary",
           FakeProcessRunner::exited(1, "",
                                     "The filename, directory name, or volume label syntax "
                                     "is incorrect.\r\n"));
    const ApplyReport report = apply_dns_report("cloudflare");
    // One adapter that took the preset is enough for overall success, so a caller must look at the
    // message or at the entries per adapter to learn of the other one.
    EXPECT_TRUE(report.success);
    EXPECT_EQ(report.message,
              "Ethernet: 1.1.1.1 / 1.0.0.1; VPN Ethernet 2: failed (The filename, directory name, "
              "or volume label syntax is incorrect.)");
    // The secondary is added even where the primary failed; nothing is rolled back.
    EXPECT_THAT(
        commands(),
        ElementsAre(kListing, "netsh interface ip set dns name=Ethernet static 1.1.1.1 primary",
                    "netsh interface ip add dns name=Ethernet 1.0.0.1 index=2",
                    "netsh interface ip set dns \"name=VPN Ethernet 2\" static 1.1.1.1 "
                    "primary",
                    "netsh interface ip add dns \"name=VPN Ethernet 2\" 1.0.0.1 index=2", kFlush));
    for (const auto& call : runner_->calls()) {
        EXPECT_EQ(call.timeout, std::chrono::seconds(25)) << rendered(call);
    }
    // ASSERT ends the test here if the size is wrong, so the two lines below do not index past the
    // end.
    ASSERT_EQ(report.adapters.size(), 2u);
    EXPECT_TRUE(report.adapters[0].success);
    EXPECT_FALSE(report.adapters[1].success);
}

// The secondary has its own flag and its own wording in the message. The adapter and the whole
// report stay successful, because the primary was set.
TEST_F(DnsTest, AFailedSecondaryIsReportedWhileThePrimaryDecides) {
    answer("netsh interface ip add dns name=Ethernet 1.0.0.1 index=2",
           FakeProcessRunner::exited(1, "The object already exists.\r\n"));
    const ApplyReport report = apply_dns_report("cloudflare", "Ethernet");
    EXPECT_TRUE(report.success);
    EXPECT_EQ(report.message,
              "Ethernet: 1.1.1.1 (secondary 1.0.0.1 failed: The object already "
              "exists.)");
    ASSERT_EQ(report.adapters.size(), 1u);
    EXPECT_TRUE(report.adapters[0].secondary_failed);
    // The one given adapter is used as it is: no listing.
    EXPECT_EQ(commands().front(),
              "netsh interface ip set dns name=Ethernet static 1.1.1.1 primary");
}

// Going back to DHCP takes one command for the adapter, with no second address to add, and the
// cache is flushed as it is after a fixed preset.
TEST_F(DnsTest, DhcpRestoresTheAutomaticServers) {
    EXPECT_EQ(apply_dns("dhcp", "WLAN 2"),
              std::make_pair(true, std::string("WLAN 2: DHCP DNS restored")));
    EXPECT_THAT(commands(),
                ElementsAre("netsh interface ip set dns \"name=WLAN 2\" source=dhcp", kFlush));
}

// Only the first 120 characters of the output, counted as characters: a character that
// straddles the cut is never split into invalid text.
TEST_F(DnsTest, ALongFailureIsCutTo120Characters) {
    // 118 letters, a two-byte "é" and a three-byte dash are 120 characters in 123 bytes. A cut
    // after 120 bytes would end behind the "é" and lose the dash. The second "é", added below, is
    // character 121 and must be gone.
    const std::string head = std::string(118, 'x') + "\xc3\xa9\xe2\x80\x94";  // 120 characters
    answer("netsh interface ip set dns name=Ethernet source=dhcp",
           FakeProcessRunner::exited(1, head + "\xc3\xa9 and more that is cut"));
    EXPECT_EQ(apply_dns("dhcp", "Ethernet"),
              std::make_pair(false, "Ethernet: failed (" + head + ")"));

    // Text of exactly 120 characters sits on the bound and must stay whole.
    const std::string exact(120, 'y');
    answer("netsh interface ip set dns name=Ethernet static 9.9.9.9 primary",
           FakeProcessRunner::exited(1, exact));
    // Primary and secondary both fail here. The message gives only the primary's reason, so none
    // of this text may appear in it.
    answer("netsh interface ip add dns name=Ethernet 149.112.112.112 index=2",
           FakeProcessRunner::exited(1, std::string(300, 'z')));
    EXPECT_EQ(apply_dns("quad9", "Ethernet").second, "Ethernet: failed (" + exact + ")");
}

TEST_F(DnsTest, TheCacheIsFlushedEvenWhenEveryAdapterFailed) {
    // This handler replaces the table, because here every command except the listing has to fail.
    // The flush fails as well, and the expected message does not mention it.
    runner_->set_handler([](const FakeProcessRunner::Call& call) {
        if (call.args == std::vector<std::string>{"interface", "show", "interface"}) {
            return FakeProcessRunner::exited(0, fixture("netsh_interfaces_de.txt"));
        }
        if (call.tool == platform::Tool::Ipconfig) return FakeProcessRunner::not_started("gone");
        return FakeProcessRunner::exited(1, "Element nicht gefunden.");
    });
    EXPECT_EQ(apply_dns("opendns"),
              std::make_pair(false, std::string("WLAN 2: failed (Element nicht gefunden.); "
                                                "VPN Ethernet: failed (Element nicht gefunden.)")));
    EXPECT_EQ(commands().back(), kFlush);
}

// --- what the adapters use afterwards -------------------------------------------------------

ApplyReport changed(std::vector<std::string> adapters, std::vector<bool> success) {
    ApplyReport report;
    // The two vectors run in parallel: success must have at least as many elements as adapters,
    // since each index is read from both.
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        report.adapters.push_back({adapters[i], success[i], false, adapters[i] + ": ..."});
        // One successful adapter makes the whole report successful, the same rule the apply tests
        // expect.
        report.success = report.success || success[i];
    }
    return report;
}

platform::DnsServerList servers(std::vector<platform::AdapterDnsServers> adapters) {
    platform::DnsServerList list;
    // A list without this flag counts as a failed read, which the test with the list named failed
    // relies on.
    list.ok = true;
    list.adapters = std::move(adapters);
    return list;
}

using platform::DnsSource;

// One adapter's state as the system reports it, with the verdict and the line to show for a given
// preset. The report always says that the change succeeded, so only the preset and the state vary.
struct CheckCase {
    std::string name;
    std::string preset;
    platform::AdapterDnsServers now;
    DnsCheck result;
    std::string line;
};

class CheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckTest, ComparesWhatTheAdapterUsesWithThePreset) {
    const auto& c = GetParam();
    const auto checks =
        check_dns_applied(c.preset, changed({"Ethernet"}, {true}), servers({c.now}));
    ASSERT_EQ(checks.size(), 1u);
    // The name is taken from the report, not from the system's list. In the case where the system
    // says "ETHERNET" the result still reads "Ethernet".
    EXPECT_EQ(checks[0].adapter, "Ethernet");
    EXPECT_EQ(checks[0].result, c.result);
    EXPECT_EQ(checks[0].line, c.line);
}

// The source counts as much as the addresses. For a fixed preset, matching servers are accepted
// from a static or unknown source but not from an automatic one. For "dhcp" the addresses do not
// matter: automatic matches, static differs, and an unknown source leaves the verdict open.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckTest,
    ::testing::Values(
        CheckCase{"Took",
                  "cloudflare",
                  {"Ethernet", {"1.1.1.1", "1.0.0.1"}, DnsSource::Static},
                  DnsCheck::Matches,
                  "Ethernet: now 1.1.1.1, 1.0.0.1"},
        CheckCase{"OtherCaseOfTheName",
                  "google",
                  {"ETHERNET", {"8.8.8.8", "8.8.4.4"}, DnsSource::Unknown},
                  DnsCheck::Matches,
                  "Ethernet: now 8.8.8.8, 8.8.4.4"},
        CheckCase{"StillTheOldServers",
                  "cloudflare",
                  {"Ethernet", {"8.8.8.8"}, DnsSource::Static},
                  DnsCheck::Differs,
                  "Ethernet: reported success, but it now uses 8.8.8.8, not the preset's servers"},
        // The same addresses handed out by DHCP are not the preset set on the adapter.
        CheckCase{"SameServersFromDhcp",
                  "cloudflare",
                  {"Ethernet", {"1.1.1.1", "1.0.0.1"}, DnsSource::Automatic},
                  DnsCheck::Differs,
                  "Ethernet: reported success, but it now uses automatic (1.1.1.1, 1.0.0.1), "
                  "not the preset's servers"},
        CheckCase{"BackToDhcp",
                  "dhcp",
                  {"Ethernet", {"192.168.1.1"}, DnsSource::Automatic},
                  DnsCheck::Matches,
                  "Ethernet: now automatic (192.168.1.1)"},
        CheckCase{"DhcpButStillFixed",
                  "dhcp",
                  {"Ethernet", {"9.9.9.9"}, DnsSource::Static},
                  DnsCheck::Differs,
                  "Ethernet: reported success, but it now uses 9.9.9.9, not servers assigned "
                  "by DHCP"},
        CheckCase{"DhcpSourceUnknown",
                  "dhcp",
                  {"", {"10.0.0.1"}, DnsSource::Unknown},
                  DnsCheck::Unknown,
                  "Ethernet: now 10.0.0.1 (whether they are assigned by DHCP is not known)"}),
    [](const auto& info) { return info.param.name; });

TEST(DnsCheckTest, OnlyChangedAdaptersAreCheckedAndMissingOnesAreUnknown) {
    // WLAN failed, so it gets no check. VPN reports success but is missing from the server list,
    // so it gets one with an unknown result and no state. That makes two checks from three
    // adapters.
    const auto report = changed({"Ethernet", "WLAN", "VPN"}, {true, false, true});
    const auto checks = check_dns_applied(
        "quad9", report,
        servers({{"Ethernet", {"9.9.9.9", "149.112.112.112"}, DnsSource::Static}}));
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[0].result, DnsCheck::Matches);
    EXPECT_EQ(checks[1].adapter, "VPN");
    EXPECT_EQ(checks[1].result, DnsCheck::Unknown);
    EXPECT_EQ(checks[1].line, "VPN: its DNS servers could not be read");
    EXPECT_FALSE(checks[1].now.has_value());

    // The read as a whole failed. Each changed adapter still gets its line, now with the reason in
    // brackets. An unknown preset has nothing to compare with and gives no checks at all.
    platform::DnsServerList failed;
    failed.error = "cannot read the network adapters: denied";
    const auto unread = check_dns_applied("quad9", report, failed);
    ASSERT_EQ(unread.size(), 2u);
    EXPECT_EQ(unread[0].line,
              "Ethernet: its DNS servers could not be read (cannot read the network adapters: "
              "denied)");
    EXPECT_THAT(check_dns_applied("nope", report, failed), IsEmpty());
}

TEST(DnsCheckTest, ReadsTheSystemOnlyWhenAnAdapterChanged) {
    struct CountingBackend : platform::DnsServerBackend {
        // Counts the reads, which shows whether the form of check_dns_applied without a server
        // list asks the system at all.
        int reads = 0;
        platform::DnsServerList read() override {
            ++reads;
            return servers({{"Ethernet", {"1.1.1.1", "1.0.0.1"}, DnsSource::Static}});
        }
    };
    auto backend = std::make_shared<CountingBackend>();
    platform::ScopedDnsServerBackend guard(backend);
    // No adapter was changed, so there is nothing to compare and the system is left unread.
    EXPECT_THAT(check_dns_applied("cloudflare", changed({"Ethernet"}, {false})), IsEmpty());
    EXPECT_EQ(backend->reads, 0);
    const auto checks = check_dns_applied("cloudflare", changed({"Ethernet"}, {true}));
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].result, DnsCheck::Matches);
    EXPECT_EQ(backend->reads, 1);
}

TEST(DnsDescribeTest, ShowsTheServersOrWhereTheyComeFrom) {
    EXPECT_EQ(describe_dns_servers(nullptr), "unknown");
    // With no servers the source decides the word: automatic gives "automatic" and static gives
    // "none". Once there are static servers, their addresses are shown instead.
    platform::AdapterDnsServers entry{"Ethernet", {}, DnsSource::Automatic};
    EXPECT_EQ(describe_dns_servers(&entry), "automatic");
    entry.source = DnsSource::Static;
    EXPECT_EQ(describe_dns_servers(&entry), "none");
    entry.servers = {"1.1.1.1", "1.0.0.1"};
    EXPECT_EQ(describe_dns_servers(&entry), "1.1.1.1, 1.0.0.1");
}

}  // namespace
}  // namespace keldo::dns
