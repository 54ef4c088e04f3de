// dns and dns apply against a fake netsh and fixed DNS server answers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli_fixture.h"
#include "platform/dns_servers.h"

namespace keldo::testing {
namespace {

using platform::DnsSource;

// Drives the dns commands with two substitutes: a process runner whose handler plays netsh, and a
// server backend that returns a list held by the test. The tool takes the active adapters from the
// first and their current servers from the second, so a test can make the two disagree, for
// example to imitate a change that reported success but had no effect. Tests adjust the list, the
// handler or failing_ before calling run, then check status, output and the recorded commands. The
// runner keeps its calls across several runs within one test. The parameterized suite at the end
// covers wrong command lines.
std::string fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(KELDO_TEST_DATA_DIR) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct FixedDnsServers : platform::DnsServerBackend {
    platform::DnsServerList list;
    // Returns the current content at every call, so a test can change the list between two runs
    // and the next run sees it.
    platform::DnsServerList read() override { return list; }
};

// netsh lists "Ethernet" and "VPN Ethernet 2" (a disconnected "WLAN" too); every change
// succeeds unless `failing` names its adapter argument.
class CliDnsTest : public CliTest {
protected:
    CliDnsTest() {
        // The guard member is already constructed when this body runs; filling the list now still
        // works because the list is only read when a command asks for it.
        servers_->list.ok = true;
        servers_->list.adapters = {
            {"Ethernet", {"1.1.1.1", "1.0.0.1"}, DnsSource::Static},
            {"VPN Ethernet 2", {"192.168.1.1"}, DnsSource::Automatic},
            {"WLAN", {}, DnsSource::Automatic},
        };
        // Captures this rather than a copy of failing_, so a test may name another failing adapter
        // between two runs.
        runner_->set_handler([this](const FakeProcessRunner::Call& call) {
            if (call.args == std::vector<std::string>{"interface", "show", "interface"}) {
                return FakeProcessRunner::exited(0, fixture("netsh_interfaces_en.txt"));
            }
            for (const auto& arg : call.args) {
                // Compares the whole argument: with failing_ set to "Ethernet", "name=Ethernet"
                // fails but "name=VPN Ethernet 2" still succeeds. An empty failing_ makes nothing
                // fail.
                if (!failing_.empty() && arg == "name=" + failing_) {
                    return FakeProcessRunner::exited(1, "The interface is unknown.");
                }
            }
            return FakeProcessRunner::exited(0, "");
        });
    }

    // The netsh set and add commands run, each as "ADAPTER-ARGUMENT ADDRESS-OR-SOURCE".
    std::vector<std::string> changes() const {
        std::vector<std::string> out;
        for (const auto& call : runner_->calls()) {
            // The size check must come before the indexing below, and it also drops the three-word
            // interface listing. Attempts are recorded whether they succeeded or not.
            if (call.tool == platform::Tool::Netsh && call.args.size() > 5 &&
                call.args[1] == "ip") {
                // Argument 5 of a static change is the word "static", so the primary address does
                // not appear in this summary; for the added secondary it is the address itself.
                out.push_back(call.args[4] + " " + call.args[5]);
            }
        }
        return out;
    }

    std::shared_ptr<FixedDnsServers> servers_ = std::make_shared<FixedDnsServers>();
    std::string failing_;

private:
    // Must stay declared after servers_: members are initialized in declaration order, and the
    // guard is built from that pointer.
    platform::ScopedDnsServerBackend servers_guard_{servers_};
};

TEST_F(CliDnsTest, ListsPresetsAdaptersAndTheirServers) {
    const CliRun r = run({"dns"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The full text is compared, so column widths count: names are padded to the longest plus two
    // spaces, which puts the servers 16 characters after the start of "Ethernet" as well as of
    // "VPN Ethernet 2". WLAN is missing because netsh reports it as disconnected, although the
    // backend knows it.
    EXPECT_EQ(r.out,
              "Presets:\n"
              "  dhcp        Automatic (DHCP)  automatic\n"
              "  cloudflare  Cloudflare        1.1.1.1 / 1.0.0.1\n"
              "  google      Google DNS        8.8.8.8 / 8.8.4.4\n"
              "  quad9       Quad9             9.9.9.9 / 149.112.112.112\n"
              "  adguard     AdGuard DNS       94.140.14.14 / 94.140.15.15\n"
              "  opendns     OpenDNS           208.67.222.222 / 208.67.220.220\n"
              "\n"
              "Active adapters and their DNS servers:\n"
              "  Ethernet        1.1.1.1, 1.0.0.1\n"
              "  VPN Ethernet 2  automatic (192.168.1.1)\n");
    EXPECT_TRUE(changes().empty());
}

TEST_F(CliDnsTest, ListingShowsWhatIsNotKnown) {
    // Linux: no netsh, one resolver configuration for every adapter.
    runner_->set_handler({});
    // An entry with an empty name stands for all adapters together and is printed on a line of its
    // own.
    servers_->list.adapters = {{"", {"10.0.0.53"}, DnsSource::Unknown}};
    const CliRun linux_like = run({"dns"});
    ASSERT_EQ(linux_like.status, 0);
    EXPECT_NE(linux_like.out.find("\nActive adapters: none detected\n\n"
                                  "DNS servers of every adapter: 10.0.0.53\n"),
              std::string::npos)
        << linux_like.out;

    // Replaces the whole list, so the ok flag and the adapters set by the constructor are gone and
    // only the error text remains.
    servers_->list = {};
    servers_->list.error = "cannot read the network adapters: denied";
    const Json json = run_json({"dns", "--json"});
    EXPECT_EQ(json["adapters"], Json::array());
    EXPECT_EQ(json["shared"], nullptr);
    EXPECT_EQ(json["dns_servers_error"], "cannot read the network adapters: denied");
}

TEST_F(CliDnsTest, ListingAsJson) {
    // Drops "VPN Ethernet 2" from the server list while netsh still lists it as active, which is
    // why its "now" is null further down.
    servers_->list.adapters.erase(servers_->list.adapters.begin() + 1);
    const Json json = run_json({"dns", "--json"});
    ASSERT_EQ(json["presets"].size(), 6u);
    // The raw string needs the "json" delimiter: the text contains a closing parenthesis followed
    // by a quote, in "Automatic (DHCP)", which would end a plain raw string.
    EXPECT_EQ(json["presets"][0], Json::parse(R"json({"id": "dhcp", "name": "Automatic (DHCP)",
        "primary": null, "secondary": null,
        "description": "Let your router / ISP assign DNS automatically."})json"));
    EXPECT_EQ(json["presets"][3]["secondary"], "149.112.112.112");
    EXPECT_EQ(json["adapters"], Json::parse(R"([
        {"name": "Ethernet", "now": {"dns_servers": ["1.1.1.1", "1.0.0.1"], "source": "static"}},
        {"name": "VPN Ethernet 2", "now": null}])"));
    EXPECT_EQ(json["shared"], nullptr);
    EXPECT_EQ(json["dns_servers_error"], nullptr);
}

TEST_F(CliDnsTest, ApplyChangesEveryAdapterAndShowsWhatTheyUseAfterwards) {
    admin_->set_admin(true);
    // What the system reports after the change: the VPN adapter kept its DHCP servers.
    servers_->list.adapters = {{"Ethernet", {"8.8.8.8", "8.8.4.4"}, DnsSource::Static},
                               {"VPN Ethernet 2", {"192.168.1.1"}, DnsSource::Automatic}};
    const CliRun r = run({"dns", "apply", "google"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Ethernet: 8.8.8.8 / 8.8.4.4\n"
              "VPN Ethernet 2: 8.8.8.8 / 8.8.4.4\n"
              "\n"
              "Afterwards:\n"
              "  Ethernet: now 8.8.8.8, 8.8.4.4\n"
              "  VPN Ethernet 2: reported success, but it now uses automatic (192.168.1.1), not "
              "the preset's servers\n");
    // Each adapter is finished before the next one starts, and the static setting comes before the
    // secondary address is added.
    EXPECT_EQ(changes(), (std::vector<std::string>{"name=Ethernet static", "name=Ethernet 8.8.4.4",
                                                   "name=VPN Ethernet 2 static",
                                                   "name=VPN Ethernet 2 8.8.4.4"}));
    // Checked apart because changes() keeps netsh commands only: an ipconfig call must follow the
    // last change.
    EXPECT_EQ(runner_->calls().back().tool, platform::Tool::Ipconfig);
}

TEST_F(CliDnsTest, ApplyAsJsonAndTheExitStatusFollowsTheOutcome) {
    admin_->set_admin(true);
    failing_ = "VPN Ethernet 2";
    Json json = run_json({"dns", "apply", "cloudflare", "--json"});
    EXPECT_EQ(json["preset"], "cloudflare");
    // One adapter that took the change is enough for overall success; the failed one shows in the
    // message and in its own entry.
    EXPECT_EQ(json["success"], true);
    EXPECT_EQ(json["message"],
              "Ethernet: 1.1.1.1 / 1.0.0.1; VPN Ethernet 2: failed (The interface is unknown.)");
    ASSERT_EQ(json["adapters"].size(), 2u);
    // The check comes out as "matches" because the constructor's list already gives Ethernet the
    // two Cloudflare addresses.
    EXPECT_EQ(json["adapters"][0], Json::parse(R"({"name": "Ethernet", "success": true,
        "secondary_failed": false, "line": "Ethernet: 1.1.1.1 / 1.0.0.1", "check": "matches",
        "check_line": "Ethernet: now 1.1.1.1, 1.0.0.1",
        "now": {"dns_servers": ["1.1.1.1", "1.0.0.1"], "source": "static"}})"));
    // A failed adapter is not compared at all, even though the backend has an entry for it.
    EXPECT_EQ(json["adapters"][1]["check"], nullptr);
    EXPECT_EQ(json["adapters"][1]["success"], false);

    // Now the only selected adapter fails, so nothing succeeded: the status becomes 1, with the
    // JSON result still on standard output.
    failing_ = "Ethernet";
    const CliRun none = run({"dns", "apply", "cloudflare", "--adapter", "Ethernet", "--json"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(Json::parse(none.out)["success"], false);
}

TEST_F(CliDnsTest, AnAdapterOptionMustNameAnActiveAdapter) {
    admin_->set_admin(true);
    // Written in lower case on purpose: the option matches without regard to case.
    const CliRun one = run({"dns", "apply", "dhcp", "--adapter", "vpn ethernet 2"});
    ASSERT_EQ(one.status, 0) << one.err;
    // The listed spelling is used, and only that adapter is changed.
    EXPECT_EQ(changes(), std::vector<std::string>{"name=VPN Ethernet 2 source=dhcp"});
    EXPECT_NE(one.out.find("VPN Ethernet 2: DHCP DNS restored\n"), std::string::npos) << one.out;

    // WLAN is known to the backend but not connected; the other name only begins with an active
    // one, so a prefix match or a split at spaces would show up here.
    for (const std::string name : {"WLAN", "Ethernet static 9.9.9.9"}) {
        const CliRun r = run({"dns", "apply", "dhcp", "--adapter", name});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("no active adapter is named '" + name +
                             "' (active: Ethernet, VPN Ethernet 2); nothing was changed"),
                  std::string::npos)
            << r.err;
    }
    // The count covers all runs of this test, so the one change is the first run's and the two
    // refused runs added none.
    EXPECT_EQ(changes().size(), 1u);
}

// An adapter name and netsh's answer are outside text: a name that clears the screen, sets
// the terminal's title, reverses the line or starts a forged one reaches the terminal escaped.
TEST_F(CliDnsTest, ApplyEscapesHostileAdapterNamesAndToolOutput) {
    admin_->set_admin(true);
    // Holds a title sequence ended by BEL, a clear-screen sequence and U+202E as its three UTF-8
    // bytes. A hex escape swallows every hex digit after it, so the character following \xae must
    // not be one; N is not.
    const std::string hostile = "Evil\x1b]0;owned\x07\x1b[2J\xe2\x80\xaeName";
    runner_->set_handler([&](const FakeProcessRunner::Call& call) {
        if (call.args == std::vector<std::string>{"interface", "show", "interface"}) {
            return FakeProcessRunner::exited(
                0,
                "Admin State    State          Type             Interface Name\r\n"
                "Enabled        Connected      Dedicated        " +
                    hostile + "\r\n");
        }
        return FakeProcessRunner::exited(1, "\x1b[2Jbad\ncloudflare: applied for everyone");
    });
    // Uses the same name as the netsh answer, so the server entry belongs to the active adapter in
    // both commands below.
    servers_->list.adapters = {{hostile, {"9.9.9.9"}, DnsSource::Static}};
    for (const auto& args : {std::vector<std::string>{"dns", "apply", "cloudflare"},
                             std::vector<std::string>{"dns"}}) {
        const CliRun r = run(args);
        SCOPED_TRACE(r.out);
        for (const char* raw : {"\x1b", "\x07", "\xe2\x80\xae"}) {
            EXPECT_EQ(r.out.find(raw), std::string::npos);
            EXPECT_EQ(r.err.find(raw), std::string::npos);
        }
        EXPECT_NE(r.out.find("Evil\\x1b]0;owned\\x07\\x1b[2J\\u202eName"), std::string::npos);
    }
    const CliRun r = run({"dns", "apply", "cloudflare"});
    EXPECT_EQ(r.status, 1);
    // The line break in netsh's message is shown as a backslash and n, so the text after it cannot
    // begin a line that looks like the tool's own result. The next check confirms that.
    EXPECT_NE(r.out.find("\\x1b[2Jbad\\ncloudflare: applied for everyone"), std::string::npos);
    EXPECT_EQ(r.out.find("\ncloudflare: applied"), std::string::npos);
}

// A listing that did not answer says so; "none detected" would tell the user there are none.
TEST_F(CliDnsTest, ANetshThatDidNotAnswerIsNamedInsteadOfNoAdapters) {
    admin_->set_admin(true);
    // Every call times out, so the tool never learns which adapters exist.
    runner_->set_handler([](const FakeProcessRunner::Call&) {
        return FakeProcessRunner::timed_out("netsh did not finish within 25 seconds");
    });
    const CliRun listing = run({"dns"});
    // The listing still succeeds with the adapters marked unknown, whereas apply below fails,
    // having no adapters to change.
    EXPECT_EQ(listing.status, 0);
    EXPECT_NE(listing.out.find("\nActive adapters: unknown (netsh did not answer within 25 s)\n"),
              std::string::npos)
        << listing.out;
    EXPECT_EQ(run_json({"dns", "--json"})["adapters_error"], "netsh did not answer within 25 s");

    const CliRun apply = run({"dns", "apply", "google"});
    EXPECT_EQ(apply.status, 1);
    EXPECT_EQ(apply.err,
              "keldos-optimizer-cli: The network adapters are unknown: netsh did not answer "
              "within 25 s.\n");
    const CliRun named = run({"dns", "apply", "google", "--adapter", "Ethernet"});
    EXPECT_NE(named.err.find("(active: unknown, netsh did not answer within 25 s)"),
              std::string::npos)
        << named.err;
}

TEST_F(CliDnsTest, WithoutRightsNothingRuns) {
    // Administrator rights are not granted in this test. The adapter "x" does not exist, yet the
    // same message is expected, so the rights are checked before the name is looked up.
    for (const auto& args : {std::vector<std::string>{"dns", "apply", "quad9"},
                             std::vector<std::string>{"dns", "apply", "quad9", "--adapter", "x"}}) {
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err,
                  "keldos-optimizer-cli: Administrator rights are required to change DNS "
                  "settings.\n");
    }
    // Not even the read-only interface listing may have run.
    EXPECT_TRUE(runner_->calls().empty());
}

// The name becomes the test's suffix, so it must be unique and consist of letters, digits or
// underscores; named is the fragment expected in the error text.
struct DnsUsageCase {
    std::string name;
    std::vector<std::string> args;
    std::string named;
};

// Takes WithParamInterface rather than TestWithParam because CliDnsTest already brings the test
// base class, which must not be inherited twice.
class CliDnsUsageTest : public CliDnsTest, public ::testing::WithParamInterface<DnsUsageCase> {};

TEST_P(CliDnsUsageTest, ExitsWithTwoBeforeAnythingRuns) {
    // With rights granted, a missing-rights failure cannot hide the usage error: status 2 must
    // come from the arguments alone.
    admin_->set_admin(true);
    const CliRun r = run(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(GetParam().named), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(runner_->calls().empty());
}

// "--adapter=" passes an empty value and "--adapter" at the end passes none; the two get different
// messages. The closing lambda names each test after its case, as in
// ExitsWithTwoBeforeAnythingRuns/NoPreset.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliDnsUsageTest,
    ::testing::Values(
        DnsUsageCase{"UnknownPreset",
                     {"dns", "apply", "nextdns"},
                     "unknown DNS preset 'nextdns' (one of dhcp, cloudflare, google, quad9, "
                     "adguard, opendns)"},
        DnsUsageCase{"NoPreset", {"dns", "apply"}, "'dns apply' needs a preset id"},
        DnsUsageCase{
            "TwoPresets", {"dns", "apply", "google", "quad9"}, "unexpected argument 'quad9'"},
        DnsUsageCase{"UnknownWord", {"dns", "set", "google"}, "unexpected argument 'set'"},
        DnsUsageCase{"AdapterWithoutApply", {"dns", "--adapter", "Ethernet"}, "'dns apply' only"},
        DnsUsageCase{
            "EmptyAdapter", {"dns", "apply", "google", "--adapter="}, "needs an adapter name"},
        DnsUsageCase{"AdapterWithoutValue",
                     {"dns", "apply", "google", "--adapter"},
                     "'--adapter' needs a value"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace keldo::testing
