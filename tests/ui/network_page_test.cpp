/*
 * These tests drive NetworkPage against a fake process runner and a fake record backend that share
 * one FakeNetwork, so a change command sent by the page shows up in the servers it reads
 * afterwards. The fixture routes tool calls to FakeNetwork::answer and builds the page on first
 * use, which lets a test set up adapters, rights and gates before the listing starts. Listing and
 * changes finish asynchronously, so tests wait for adapters_known, adapters_listed or apply_done
 * before they check final texts. Tool calls may run on another thread than the test, so
 * FakeNetwork guards its state with a mutex and waits on its gates without holding it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/dns_presets.h"
#include "fake_system.h"
#include "platform/dns_servers.h"
#include "support/fake_process_runner.h"
#include "ui/pages/network_page.h"
#include "ui/support/background.h"
#include "ui/support/wait_until.h"
#include "ui/widgets/modern_button.h"

namespace keldo {
namespace {

using platform::AdapterDnsServers;
using platform::DnsServerList;
using platform::DnsSource;
using testing::FakeProcessRunner;
using testing::FakeSystem;

using Notice = std::pair<QString, QString>;  // message, level

// The adapters as netsh and the system's own records see them. netsh's set commands change
// the servers the records report, unless the adapter is told to ignore them or to fail.
class FakeNetwork : public platform::DnsServerBackend {
public:
    // Entries come out sorted by name because they are kept in a map, so "VPN Link" precedes "WLAN
    // 2" here even when netsh lists them the other way round. When the records are unreadable the
    // result has ok false, an error text and no adapters.
    DnsServerList read() override {
        std::lock_guard lock(mutex_);
        DnsServerList list;
        list.ok = readable_;
        if (!readable_) list.error = "the adapter records are not available";
        for (const auto& [name, entry] : servers_) {
            if (readable_) list.adapters.push_back(entry);
        }
        return list;
    }

    // Registers the adapter twice: in order_ for the netsh listing and in servers_ for the
    // records. Adding a name again would list it twice but keep only the newer servers.
    void add(const std::string& name, std::vector<std::string> servers, DnsSource source) {
        std::lock_guard lock(mutex_);
        order_.push_back(name);
        servers_[name] = {name, std::move(servers), source};
    }
    // Affects only answer(): the listing still names the adapter and read() still reports its old
    // servers.
    void fail(const std::string& name) {
        std::lock_guard lock(mutex_);
        failing_.insert(name);
    }
    // For an ignoring adapter netsh exits with 0 but the record stays as it was. If the same name
    // is also set to fail, the failure wins, because answer() checks it first.
    void ignore(const std::string& name) {
        std::lock_guard lock(mutex_);
        ignoring_.insert(name);
    }
    void set_readable(bool readable) {
        std::lock_guard lock(mutex_);
        readable_ = readable;
    }
    // Every later netsh command (the listing or a change) waits for this.
    void hold_listing(std::shared_future<void> gate) {
        // A command that has already copied the previous gate keeps waiting on that one, so set
        // the gate before the page is built.
        std::lock_guard lock(mutex_);
        listing_gate_ = std::move(gate);
    }
    void hold_changes(std::shared_future<void> gate) {
        std::lock_guard lock(mutex_);
        change_gate_ = std::move(gate);
    }

    // Until a listing has begun this is the default id, which represents no thread and so differs
    // from the id of any running one. Read it only after the listing has been seen to finish.
    std::thread::id listing_thread() const {
        std::lock_guard lock(mutex_);
        return listing_thread_;
    }

    // Plays the command line tools for the page: ipconfig succeeds, tools other than netsh do not
    // start, and netsh either lists the adapters or changes one of them. It runs on the caller's
    // thread, so shared state is touched only under the mutex.
    platform::ProcessResult answer(const FakeProcessRunner::Call& call) {
        if (call.tool == platform::Tool::Ipconfig) return FakeProcessRunner::exited(0, "flushed");
        if (call.tool != platform::Tool::Netsh) return FakeProcessRunner::not_started();
        const std::vector<std::string>& a = call.args;
        if (a == std::vector<std::string>{"interface", "show", "interface"}) return listing();
        if (a.size() < 5 || a[4].rfind("name=", 0) != 0) return FakeProcessRunner::exited(1, "?");
        // The wait comes before the lock is taken. Holding the mutex here would block read() and
        // the setters for as long as the gate stays shut.
        wait(change_gate());
        // Skips the five characters of "name=", so "name=WLAN 2" gives "WLAN 2" with its blank
        // kept.
        const std::string name = a[4].substr(5);
        std::lock_guard lock(mutex_);
        // Unknown names fail as well, which also keeps servers_[name] below from creating an empty
        // record.
        if (failing_.count(name) != 0 || servers_.count(name) == 0) {
            return FakeProcessRunner::exited(1, "The interface " + name + " is not available.");
        }
        if (ignoring_.count(name) != 0) return FakeProcessRunner::exited(0, "");
        AdapterDnsServers& entry = servers_[name];
        if (a[2] == "set" && a.back() == "source=dhcp") {
            entry.servers = {"192.168.1.1"};
            entry.source = DnsSource::Automatic;
        } else if (a[2] == "set") {
            entry.servers = {a[6]};
            entry.source = DnsSource::Static;
        } else {
            entry.servers.push_back(a[5]);
        }
        return FakeProcessRunner::exited(0, "");
    }

private:
    // Bounded, so a page that waits for the tool on the interface thread fails the test
    // instead of hanging it.
    static void wait(const std::shared_future<void>& gate) {
        // A default-made future has no shared state and must not be waited on, hence valid(): no
        // gate means go on at once. After ten seconds the command goes on even if the gate is
        // still shut.
        if (gate.valid()) gate.wait_for(std::chrono::seconds(10));
    }
    // Returns a copy that shares the same state, so the caller can wait on it after the mutex is
    // free again.
    std::shared_future<void> change_gate() const {
        std::lock_guard lock(mutex_);
        return change_gate_;
    }

    // Takes the lock twice with the wait in between. The thread id is noted before the wait, and
    // the adapters are read after it, so those added while the gate was shut are listed too.
    platform::ProcessResult listing() {
        std::shared_future<void> gate;
        {
            std::lock_guard lock(mutex_);
            listing_thread_ = std::this_thread::get_id();
            gate = listing_gate_;
        }
        wait(gate);
        std::lock_guard lock(mutex_);
        std::string out =
            "\r\nAdmin State    State          Type             Interface Name\r\n"
            "-------------------------------------------------------------------------\r\n";
        // Follows the order of the add() calls, which is the order the page is expected to show.
        for (const std::string& name : order_) {
            out += "Enabled        Connected      Dedicated        " + name + "\r\n";
        }
        // This disabled adapter is part of each listing, and the page must leave it out. With no
        // adapters added it is the only row, and the page has to treat that as nothing to set.
        out += "Disabled       Disconnected   Dedicated        Ethernet 3\r\n";
        return FakeProcessRunner::exited(0, out);
    }

    // Guards the members below. It is mutable so that the const getters can lock it.
    mutable std::mutex mutex_;
    // Kept beside the map because servers_ sorts by name and would lose the order of the listing.
    std::vector<std::string> order_;
    std::map<std::string, AdapterDnsServers> servers_;
    std::set<std::string> failing_;
    std::set<std::string> ignoring_;
    bool readable_ = true;
    std::shared_future<void> listing_gate_;
    std::shared_future<void> change_gate_;
    std::thread::id listing_thread_;
};

// Ties the fakes to a page and collects its notifications. Configure the network and the rights
// first, then call page() or listed_page(), since building the page starts the listing.
class NetworkPageTest : public ::testing::Test, protected FakeSystem {
protected:
    NetworkPageTest() {
        // The handler holds its own shared_ptr to the network, so a call that is still running
        // cannot outlive the state it uses.
        runner->set_handler(
            [net = network](const FakeProcessRunner::Call& call) { return net->answer(call); });
    }
    // A test that fails while a fake tool waits must not leave the pool thread waiting.
    ~NetworkPageTest() override {
        // The order matters: open the gate so that a held command can finish, destroy the page,
        // then give background jobs up to ten seconds to end. The fakes are members and bases,
        // destroyed only after this body, so they are still there for those jobs.
        release();
        page_.reset();
        wait_for_background_work(10000);
    }

    // Builds the page at the first call and returns the same one later. The notification handler
    // is connected before the caller gets the page, and it writes into notices, which is still
    // alive when the destructor resets page_.
    NetworkPage& page() {
        if (!page_) {
            page_ = std::make_unique<NetworkPage>();
            QObject::connect(page_.get(), &NetworkPage::notify,
                             [this](const QString& m, const QString& l) {
                                 notices.push_back({m, l});
                             });
        }
        return *page_;
    }

    // Use this where a test needs the adapters to be known. A time-out is recorded as a failure
    // but the page is still returned, so the test goes on.
    NetworkPage& listed_page() {
        NetworkPage& p = page();
        EXPECT_TRUE(test::wait_until([&] { return p.adapters_known(); }));
        return p;
    }

    // Call at most once per test, because a promise hands out its future only once and a second
    // get_future() throws.
    void hold_changes() { network->hold_changes(gate_.get_future().share()); }
    // The flag makes repeated calls harmless: setting the promise twice would throw, and the
    // destructor calls this again after a test that has already released.
    void release() {
        if (!released_) {
            released_ = true;
            gate_.set_value();
        }
    }

    // The spy is created before the click so that no signal is missed. Its count is looked at
    // first because wait() reports only signals that arrive while it waits. A failed ASSERT leaves
    // just this helper, not the calling test.
    void apply_and_wait(const char* preset) {
        QSignalSpy done(&page(), &NetworkPage::apply_done);
        page().apply_button(preset)->click();
        ASSERT_TRUE(done.count() == 1 || done.wait(10000));
    }

    // Returns the netsh change commands in call order, each joined with blanks. The second
    // argument tells them apart: changes have "ip" there, while the listing "interface show
    // interface" has "show".
    std::vector<std::string> change_commands() const {
        std::vector<std::string> out;
        for (const auto& call : runner->calls()) {
            if (call.tool == platform::Tool::Netsh && call.args.size() > 1 &&
                call.args[1] == "ip") {
                std::string line;
                for (const auto& arg : call.args) line += (line.empty() ? "" : " ") + arg;
                out.push_back(line);
            }
        }
        return out;
    }

    std::shared_ptr<FakeNetwork> network = std::make_shared<FakeNetwork>();
    // Must stay below network, because members are initialised in order of declaration and this
    // one takes network as its argument.
    platform::ScopedDnsServerBackend dns_guard{network};
    std::vector<Notice> notices;

private:
    std::promise<void> gate_;
    bool released_ = false;
    std::unique_ptr<NetworkPage> page_;
};

TEST_F(NetworkPageTest, WithoutRightsEveryApplyIsDisabledAndTheStatusSaysSo) {
    // Set before listed_page() builds the page, so the page starts out without rights.
    admin->set_admin(false);
    network->add("Ethernet", {"192.168.1.1"}, DnsSource::Automatic);
    NetworkPage& p = listed_page();
    EXPECT_FALSE(p.is_elevated());
    EXPECT_EQ(p.admin_text(),
              QStringLiteral("Not elevated — restart as Administrator to apply DNS."));
    for (const auto& preset : dns::DNS_PRESETS) {
        // data() passes no length, so this relies on the preset ids being null-terminated.
        EXPECT_FALSE(p.apply_button(QString::fromUtf8(preset.id.data()))->isEnabled()) << preset.id;
    }
    // The slot itself refuses too, with the rights message, and changes nothing.
    QSignalSpy done(&p, &NetworkPage::apply_done);
    // A click on a disabled button does nothing in Qt, so the slot is called directly to reach its
    // own check. The refusal still ends in apply_done, and the wait below expects it after the
    // slot has returned.
    p._apply("google");
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(notices, std::vector<Notice>({{dns::kAdminRequiredMessage, "error"}}));
    EXPECT_TRUE(change_commands().empty());
    EXPECT_FALSE(p.apply_button("google")->isEnabled()) << "still without rights afterwards";
}

TEST_F(NetworkPageTest, TheListingRunsInTheBackgroundThenShowsEachAdaptersServers) {
    network->add("Ethernet", {"1.1.1.1", "1.0.0.1"}, DnsSource::Static);
    network->add("WLAN 2", {"192.168.178.1"}, DnsSource::Automatic);
    network->add("VPN Link", {}, DnsSource::Automatic);
    // If the test stops early, destroying this promise makes the future ready, so the held listing
    // does not have to sit out its ten seconds.
    std::promise<void> listed;
    network->hold_listing(listed.get_future().share());

    NetworkPage& p = page();  // returns while netsh still lists
    EXPECT_TRUE(p.is_elevated());
    EXPECT_EQ(p.admin_text(),
              QStringLiteral("Running as Administrator — DNS changes can be applied."));
    EXPECT_FALSE(p.adapters_known());
    EXPECT_EQ(p.adapters_text(), QStringLiteral("Active adapters: detecting…"));
    // While the adapters are still unknown, Apply stays available. It is switched off only once
    // the listing shows that there is nothing to set.
    EXPECT_TRUE(p.apply_button("dhcp")->isEnabled());

    // The spy has to exist before the gate opens, or the signal could be missed.
    QSignalSpy spy(&p, &NetworkPage::adapters_listed);
    listed.set_value();
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_NE(network->listing_thread(), std::this_thread::get_id());
    // The names follow netsh's order, not the sorted order of the records, and the disabled
    // Ethernet 3 is left out.
    EXPECT_EQ(p.adapters_text(), QStringLiteral("Active adapters: Ethernet, WLAN 2, VPN Link"));
    // Static servers are listed plainly, automatic ones in brackets after "automatic", and an
    // automatic adapter without servers shows the bare word.
    EXPECT_EQ(p.servers_text(), QStringLiteral("DNS servers in use:\n"
                                               "Ethernet: 1.1.1.1, 1.0.0.1\n"
                                               "WLAN 2: automatic (192.168.178.1)\n"
                                               "VPN Link: automatic"));
}

// Where no adapter can be set (netsh lists none, or is not there) the page says DNS cannot be
// changed and offers no Apply, even as administrator.
TEST_F(NetworkPageTest, NoAdapterToSetSaysDnsCannotBeChangedAndApplyIsOff) {
    NetworkPage& p = listed_page();
    EXPECT_EQ(p.adapters_text(), QString::fromLatin1(kNoSettableAdapter));
    // The sentence that DNS changes can be applied is dropped here, since being administrator does
    // not help without an adapter.
    EXPECT_EQ(p.admin_text(), QStringLiteral("Running as Administrator."));
    for (const dns::DnsPreset& preset : dns::DNS_PRESETS) {
        EXPECT_FALSE(p.apply_button(QString::fromUtf8(preset.id.data()))->isEnabled()) << preset.id;
    }
}

TEST_F(NetworkPageTest, SixCardsInTwoColumnsWithTheirAddresses) {
    NetworkPage& p = page();
    const std::vector<std::pair<QString, QString>> expected = {
        {"dhcp", "Automatic"},
        {"cloudflare", "1.1.1.1  ·  1.0.0.1"},
        {"google", "8.8.8.8  ·  8.8.4.4"},
        {"quad9", "9.9.9.9  ·  149.112.112.112"},
        {"adguard", "94.140.14.14  ·  94.140.15.15"},
        {"opendns", "208.67.222.222  ·  208.67.220.220"},
    };
    // Positions are meaningful only after the layout has run, so the page gets a size, is shown
    // and has its events processed first.
    p.resize(1000, 900);
    p.show();
    QCoreApplication::processEvents();
    // The index gives the place in the grid: odd ones are on the right. So quad9 (3) is compared
    // with google (2) beside it, and google (2) with dhcp (0) above it.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [id, address] = expected[i];
        EXPECT_EQ(p.address_text(id), address);
        ModernButton* button = p.apply_button(id);
        EXPECT_EQ(button->text(), QStringLiteral("Apply"));
        // Row by row: each right-hand card sits level with its left-hand neighbour.
        if (i % 2 == 1) {
            ModernButton* left = p.apply_button(expected[i - 1].first);
            const QPoint l = left->mapTo(&p, QPoint(0, 0));
            const QPoint r = button->mapTo(&p, QPoint(0, 0));
            EXPECT_EQ(l.y(), r.y()) << id.toStdString();
            EXPECT_GT(r.x(), l.x() + left->width()) << id.toStdString();
        } else if (i > 0) {
            ModernButton* above = p.apply_button(expected[i - 2].first);
            EXPECT_GT(button->mapTo(&p, QPoint(0, 0)).y(), above->mapTo(&p, QPoint(0, 0)).y());
        }
    }
}

TEST_F(NetworkPageTest, ASlowChangeKeepsTheInterfaceRespondingAndShowsItIsWorking) {
    network->add("Ethernet", {"192.168.1.1"}, DnsSource::Automatic);
    NetworkPage& p = listed_page();
    hold_changes();

    QSignalSpy done(&p, &NetworkPage::apply_done);
    p.apply_button("google")->click();
    // Checked right after the click, with no events processed in between: the page must enter its
    // working state within the click itself, or a second click could slip in.
    EXPECT_TRUE(p.applying());
    EXPECT_TRUE(p.busy());
    for (const auto& preset : dns::DNS_PRESETS) {
        EXPECT_FALSE(p.apply_button(QString::fromUtf8(preset.id.data()))->isEnabled()) << preset.id;
    }
    EXPECT_EQ(p.apply_button("google")->text(), QStringLiteral("Applying…"));
    EXPECT_EQ(p.result_text(), QStringLiteral("Applying Google DNS to the active adapters…"));

    // netsh hangs, yet the interface thread goes on serving its timers.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(10);
    // Five ticks of a 10 ms timer can only be counted if this thread keeps running its event loop
    // while netsh is held at the gate.
    ASSERT_TRUE(test::wait_until([&] { return ticks >= 5; }));
    EXPECT_TRUE(p.applying());
    EXPECT_TRUE(notices.empty());

    p._apply("quad9");  // a second change is not started meanwhile
    release();
    ASSERT_TRUE(done.wait(10000));
    // One signal for two requests shows that the second one was dropped, not queued. The command
    // list below agrees, as it holds no quad9 address.
    EXPECT_EQ(done.count(), 1);
    EXPECT_FALSE(p.busy());
    // The first address replaces the old list and the second is added behind it as index 2, so the
    // order of these two commands is part of what is tested.
    EXPECT_EQ(change_commands(),
              std::vector<std::string>({"interface ip set dns name=Ethernet static 8.8.8.8 primary",
                                        "interface ip add dns name=Ethernet 8.8.4.4 index=2"}));
    for (const auto& preset : dns::DNS_PRESETS) {
        EXPECT_TRUE(p.apply_button(QString::fromUtf8(preset.id.data()))->isEnabled()) << preset.id;
    }
    EXPECT_EQ(p.apply_button("google")->text(), QStringLiteral("Apply"));
    EXPECT_EQ(p.result_text(), QStringLiteral("Ethernet: 8.8.8.8 / 8.8.4.4"));
    EXPECT_EQ(notices, std::vector<Notice>({{"Ethernet: 8.8.8.8 / 8.8.4.4", "success"}}));
    // "now" marks an adapter whose servers were read again after the change and match the preset.
    EXPECT_EQ(p.servers_text(),
              QStringLiteral("DNS servers in use:\nEthernet: now 8.8.8.8, 8.8.4.4"));
}

TEST_F(NetworkPageTest, AfterAChangeEachAdapterShowsWhatItUsesNow) {
    network->add("Ethernet", {"192.168.1.1"}, DnsSource::Automatic);
    network->add("WLAN 2", {"192.168.1.1"}, DnsSource::Automatic);  // says yes, changes nothing
    network->ignore("WLAN 2");
    network->add("VPN Link", {"10.8.0.1"}, DnsSource::Static);
    network->fail("VPN Link");
    NetworkPage& p = listed_page();

    apply_and_wait("cloudflare");
    // This message repeats what netsh answered, so WLAN 2 counts as done here. Only the servers
    // text below, built from the records, shows that nothing changed there.
    const QString message = QStringLiteral(
        "Ethernet: 1.1.1.1 / 1.0.0.1; WLAN 2: 1.1.1.1 / 1.0.0.1; "
        "VPN Link: failed (The interface VPN Link is not available.)");
    EXPECT_EQ(p.result_text(), message);
    // One adapter failed, yet the level is success because others went through. It becomes an
    // error when all of them fail, as in EveryAdapterFailingIsAnErrorNotification.
    EXPECT_EQ(notices, std::vector<Notice>({{message, "success"}}));
    EXPECT_EQ(p.servers_text(),
              QStringLiteral("DNS servers in use:\n"
                             "Ethernet: now 1.1.1.1, 1.0.0.1\n"
                             "WLAN 2: reported success, but it now uses automatic (192.168.1.1), "
                             "not the preset's servers\n"
                             "VPN Link: 10.8.0.1"));

    // Back to DHCP: the card's line follows the second change, not the first.
    network->set_readable(false);
    // Drops the first change's notification so that at(0) below is the one for DHCP.
    notices.clear();
    apply_and_wait("dhcp");
    EXPECT_EQ(notices.at(0).second, QStringLiteral("success"));
    // With unreadable records, the adapters whose change was accepted each carry the reason, while
    // VPN Link, whose change failed again, is just "unknown". The reason then follows once more
    // for the whole list.
    EXPECT_EQ(p.servers_text(), QStringLiteral("DNS servers in use:\n"
                                               "Ethernet: its DNS servers could not be read "
                                               "(the adapter records are not available)\n"
                                               "WLAN 2: its DNS servers could not be read "
                                               "(the adapter records are not available)\n"
                                               "VPN Link: unknown\n"
                                               "They could not be read: the adapter records are "
                                               "not available"));
}

TEST_F(NetworkPageTest, EveryAdapterFailingIsAnErrorNotification) {
    network->add("Ethernet", {"192.168.1.1"}, DnsSource::Automatic);
    network->fail("Ethernet");
    NetworkPage& p = listed_page();
    apply_and_wait("opendns");
    EXPECT_EQ(notices,
              std::vector<Notice>(
                  {{"Ethernet: failed (The interface Ethernet is not available.)", "error"}}));
    // No "now" here: the change failed, so the adapter shows its servers as before.
    EXPECT_EQ(p.servers_text(),
              QStringLiteral("DNS servers in use:\nEthernet: automatic (192.168.1.1)"));
    EXPECT_TRUE(p.apply_button("opendns")->isEnabled());
}

// Where the system keeps one resolver list for every adapter (Linux) and netsh is absent.
TEST_F(NetworkPageTest, WithoutAdaptersTheSharedServersAreShown) {
    // Replaces the fixture's handler, so neither the listing nor any other tool starts. It must
    // happen before the page is built, which starts the listing.
    runner->set_handler(
        [](const FakeProcessRunner::Call&) { return FakeProcessRunner::not_started(); });
    // A record with an empty name belongs to no single adapter, and the page shows it as "Every
    // adapter".
    network->add("", {"9.9.9.9"}, DnsSource::Unknown);
    NetworkPage& p = listed_page();
    EXPECT_EQ(p.adapters_text(), QString::fromLatin1(kNoSettableAdapter));
    EXPECT_FALSE(p.apply_button("dhcp")->isEnabled());
    EXPECT_EQ(p.servers_text(), QStringLiteral("DNS servers in use:\nEvery adapter: 9.9.9.9"));
}

// A netsh that ran into its time-out says nothing about the adapters.
TEST_F(NetworkPageTest, ANetshThatDidNotAnswerIsNamedInsteadOfNoAdapters) {
    // Unlike not_started() in the test above, this result leaves open whether there are adapters,
    // so the page must not claim that there are none.
    runner->set_handler([](const FakeProcessRunner::Call&) {
        return FakeProcessRunner::timed_out("netsh did not finish within 25 seconds");
    });
    NetworkPage& p = listed_page();
    EXPECT_EQ(p.adapters_text(),
              QStringLiteral("Active adapters: unknown (netsh did not answer within 25 s)"));
    EXPECT_TRUE(p.apply_button("dhcp")->isEnabled()) << "unknown is not none: Apply may retry";
}

}  // namespace
}  // namespace keldo
