/*
 * Tests the dashboard page against fake system facts, a fake registry and a fake process runner,
 * so each text it shows can be predicted. Constructing the page starts a first gather on a
 * background thread, and its result arrives later through the event loop; tests therefore prepare
 * their facts and handlers before the first call to page(). Some tests feed records straight to
 * show_info, others hold a PowerShell answer back with a promise to look at the page while work is
 * under way. The remaining ones click buttons and check signals, notices, message boxes and
 * registry values.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/config_manager.h"
#include "core/strings.h"
#include "core/system_info.h"
#include "core/tweak_engine.h"
#include "fake_system.h"
#include "platform/registry.h"
#include "platform/system_facts.h"
#include "support/fake_process_runner.h"
#include "support/fake_system_facts.h"
#include "support/fake_tweak.h"
#include "tweaks/registry_helpers.h"
#include "tweaks/registry_tweak.h"
#include "ui/pages/dashboard_page.h"
#include "ui/shell/main_window.h"
#include "ui/style/theme_manager.h"
#include "ui/support/background.h"
#include "ui/support/restore_point_action.h"
#include "ui/support/wait_until.h"
#include "ui/widgets/modern_button.h"

namespace keldo {
namespace {

using platform::Fact;
using platform::RegData;
using platform::RootKey;
using test::wait_until;
using testing::fake_meta;
using testing::FakeProcessRunner;
using testing::FakeSystem;
using testing::FakeSystemFacts;
using testing::FakeTweak;
using testing::kGiB;

constexpr const char* kVersionKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

using Notice = std::pair<QString, QString>;  // message, level

// Searches inside each argument, because the command is only a part of a longer script.
bool is_checkpoint(const FakeProcessRunner::Call& call) {
    return std::any_of(call.args.begin(), call.args.end(), [](const std::string& arg) {
        return arg.find("Checkpoint-Computer") != std::string::npos;
    });
}

// Compares whole arguments, unlike is_checkpoint: here the query is an argument of its own.
bool is_gpu_query(const FakeProcessRunner::Call& call) {
    return std::find(call.args.begin(), call.args.end(),
                     "(Get-CimInstance Win32_VideoController).Name") != call.args.end();
}

// A page on a Windows 11 machine of fake facts, with three tweaks loaded.
class DashboardPageTest : public ::testing::Test, protected FakeSystem {
protected:
    DashboardPageTest() {
        set_language("en");
        auto* reg = platform::registry().get();
        // The build is 22631 while the stored product name says Windows 10. The refresh test
        // expects the page to show Windows 11 Pro, so the stored name is not what ends up on the
        // card.
        reg->set_value(RootKey::LocalMachine, kVersionKey, "CurrentBuild", RegData::sz("22631"));
        reg->set_value(RootKey::LocalMachine, kVersionKey, "ProductName",
                       RegData::sz("Windows 10 Pro"));
        // These three are what the "3 tweaks loaded" texts count.
        for (const char* id : {"a", "b", "c"}) {
            engine->register_tweak(std::make_unique<FakeTweak>(fake_meta(id)));
        }
    }
    ~DashboardPageTest() override {
        // The page goes first, so no notice can reach the notices list while the members are being
        // destroyed. The language is put back last because some tests switch it to German and it
        // would otherwise carry over to the next test.
        page_.reset();
        // The facts and the runner must outlive any gather still under way.
        wait_for_background_work(10000);
        set_language("en");
    }

    // Builds the page on first use, which lets a test change the language, the facts or the
    // runner's handler before the first gather starts. The connection is made after construction,
    // so a notice sent from the constructor would not be recorded.
    DashboardPage& page() {
        if (!page_) {
            page_ = std::make_unique<DashboardPage>(engine);
            QObject::connect(page_.get(), &Page::notify,
                             [this](const QString& m, const QString& l) {
                                 notices.push_back({m, l});
                             });
        }
        return *page_;
    }

    // The page once its first refresh has arrived.
    DashboardPage& refreshed_page() {
        DashboardPage& shown = page();
        // EXPECT rather than ASSERT, since ASSERT can only be used in a function that returns
        // void.
        EXPECT_TRUE(wait_until([&] { return !shown.refreshing(); }, 10000));
        return shown;
    }

    QString text(const char* key) { return page().value(QString::fromLatin1(key))->text(); }

    std::shared_ptr<FakeSystemFacts> facts = std::make_shared<FakeSystemFacts>();
    // Declared after facts and so destroyed before it: the override ends while the fake still
    // exists.
    platform::ScopedSystemFacts facts_guard{facts};
    std::shared_ptr<TweakEngine> engine = std::make_shared<TweakEngine>();
    std::vector<Notice> notices;

private:
    std::unique_ptr<DashboardPage> page_;
};

// A record with nothing unusual about it; each row changes what it is about.
SystemInfo plain_record() {
    SystemInfo info;
    info.windows_version = "Windows 11 Pro";
    info.windows_build = "22631";
    info.cpu_name = "AMD Ryzen 7 5800X 8-Core Processor";
    info.gpu_name = "NVIDIA GeForce RTX 3070";
    // The memory figures agree with each other: 31.9 less 20.0 leaves 11.9 used, which is 37.3% of
    // 31.9. A row that changes one of them leaves the others as they are.
    info.ram_total_gb = 31.9;
    info.ram_available_gb = 20.0;
    info.ram_used_percent = 37.3;
    info.storage = {{"C:\\", "C:\\", "NTFS", 476.0, 300.0, 176.0, 63.0}};
    info.network_adapters = {"Ethernet: 192.168.1.20"};
    info.is_admin = true;
    return info;
}

VolumeEntry volume(const char* device, double percent) {
    return {device, device, "NTFS", 100.0, percent, 100.0 - percent, percent};
}

struct TextRow {
    const char* label;
    std::function<void(SystemInfo&)> change;
    const char* shown;  // "hero_os", "privilege", "tweaks", "bar" or a card key
    QString expected;
    // Rows that leave this out are shown in English, which also switches the page back after a
    // German row.
    const char* language = "en";
};

TEST_F(DashboardPageTest, ShowsEachRecordAsTheDashboardComputesIt) {
    const std::vector<TextRow> rows = {
        {"os with build", [](SystemInfo&) {}, "os", "Windows 11 Pro  \u00b7  Build 22631"},
        {"hero shows the same", [](SystemInfo&) {}, "hero_os",
         "Windows 11 Pro  \u00b7  Build 22631"},
        {"empty build", [](SystemInfo& i) { i.windows_build.clear(); }, "os", "Windows 11 Pro"},
        {"empty version", [](SystemInfo& i) { i.windows_version.clear(); }, "os",
         "Windows  \u00b7  Build 22631"},
        {"empty processor", [](SystemInfo& i) { i.cpu_name.clear(); }, "cpu", "\u2014"},
        {"graphics", [](SystemInfo&) {}, "gpu", "NVIDIA GeForce RTX 3070"},
        {"empty graphics", [](SystemInfo& i) { i.gpu_name.clear(); }, "gpu", "\u2014"},
        {"memory", [](SystemInfo& i) { i.ram_used_percent = 37.9; }, "ram",
         "11.9 / 31.9 GB  (37%)"},
        {"memory bar takes the whole part", [](SystemInfo& i) { i.ram_used_percent = 37.9; }, "bar",
         "37"},
        {"more available than total", [](SystemInfo& i) { i.ram_available_gb = 40.0; }, "ram",
         "0.0 / 31.9 GB  (37%)"},
        {"bar above 100 is held at 100", [](SystemInfo& i) { i.ram_used_percent = 180.0; }, "bar",
         "100"},
        {"no memory figure",
         [](SystemInfo& i) {
             i.ram_total_gb = 0.0;
             i.ram_available_gb = 0.0;
             i.ram_used_percent = 0.0;
         },
         "ram", "\u2014"},
        {"no memory figure, empty bar",
         [](SystemInfo& i) {
             i.ram_total_gb = 0.0;
             i.ram_used_percent = 0.0;
         },
         "bar", "0"},
        {"one volume", [](SystemInfo& i) { i.storage = {volume("C:\\", 45.0)}; }, "storage",
         "C:\\ 45.0%"},
        {"five volumes show three",
         [](SystemInfo& i) {
             // The first three are kept in their given order, whatever their fill. 10.25 is exact
             // in binary and lies halfway between 10.2 and 10.3; the expected text takes the even
             // digit, 10.2.
             i.storage = {volume("C:\\", 45.0), volume("D:\\", 10.25), volume("E:\\", 99.9),
                          volume("F:\\", 1.0), volume("G:\\", 2.0)};
         },
         "storage", "C:\\ 45.0% \u00b7 D:\\ 10.2% \u00b7 E:\\ 99.9%"},
        {"a device mounted twice is named once",
         [](SystemInfo& i) {
             // The repeated device is dropped before the volumes are joined, so /dev/vdb follows
             // directly after a single /dev/vda.
             i.storage = {volume("/dev/vda", 11.7), volume("/dev/vda", 11.7),
                          volume("/dev/vdb", 3.0)};
         },
         "storage", "/dev/vda 11.7% \u00b7 /dev/vdb 3.0%"},
        {"no volume", [](SystemInfo& i) { i.storage.clear(); }, "storage", "\u2014"},
        {"three adapters show two",
         [](SystemInfo& i) {
             i.network_adapters = {"Ethernet: 192.168.1.20", "Wi-Fi: 10.0.0.5", "VPN: 10.8.0.2"};
         },
         "net", "Ethernet: 192.168.1.20, Wi-Fi: 10.0.0.5"},
        {"no adapter", [](SystemInfo& i) { i.network_adapters.clear(); }, "net", "\u2014"},
        {"administrator", [](SystemInfo&) {}, "privilege", "\u25cf Administrator"},
        {"standard user", [](SystemInfo& i) { i.is_admin = false; }, "privilege",
         "\u25cb Standard user"},
        {"tweak count", [](SystemInfo&) {}, "tweaks", "3 tweaks loaded"},
        {"German privilege", [](SystemInfo& i) { i.is_admin = false; }, "privilege",
         "\u25cb Standardbenutzer", "de"},
        {"German tweak count", [](SystemInfo&) {}, "tweaks", "3 Tweaks geladen", "de"},
    };
    // The first gather has to be over before the rows start, or its late result could replace a
    // record passed to show_info.
    DashboardPage& shown = refreshed_page();
    for (const TextRow& row : rows) {
        SCOPED_TRACE(row.label);
        // The language must be set before show_info, which builds the texts. Each row starts from
        // a new plain_record, so a change made by one row does not reach the next.
        set_language(row.language);
        SystemInfo info = plain_record();
        row.change(info);
        shown.show_info(info);
        const QString key = QString::fromLatin1(row.shown);
        QString actual;
        // Four names stand for parts outside the cards; everything else is taken as a card key.
        // The bar's number is turned into text so that one comparison serves all rows.
        if (key == "hero_os") {
            actual = shown.hero_os()->text();
        } else if (key == "privilege") {
            actual = shown.hero_admin()->text();
        } else if (key == "tweaks") {
            actual = shown.hero_tweaks()->text();
        } else if (key == "bar") {
            actual = QString::number(shown.bar(QStringLiteral("ram"))->value());
        } else {
            actual = shown.value(key)->text();
        }
        EXPECT_EQ(actual, row.expected);
    }
}

// In the theme's success and warning colours, so it reads on light themes too.
TEST_F(DashboardPageTest, ThePrivilegeLineIsGreenForAnAdministratorAndAmberOtherwise) {
    DashboardPage& shown = refreshed_page();
    SystemInfo info = plain_record();
    shown.show_info(info);
    EXPECT_EQ(shown.hero_admin()->property("tone").toString(), "success");
    // The same page is used for both records, so this also shows that an earlier tone is replaced.
    info.is_admin = false;
    shown.show_info(info);
    EXPECT_EQ(shown.hero_admin()->property("tone").toString(), "warning");
}

TEST_F(DashboardPageTest, BeforeTheFirstRecordEveryValueIsADashAndTheCaptionsFollowTheLanguage) {
    // Set before the page is built, since the captions are checked as the constructor leaves them.
    set_language("de");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // With no controller from WMI the gather falls back to PowerShell, where the handler below
    // holds it. The first record can't arrive while the dashes are being checked.
    facts->controllers = Fact<std::vector<platform::VideoController>>::failed("no WMI");
    runner->set_handler([released](const FakeProcessRunner::Call&) {
        // The wait has a limit, so a test that stops before releasing it does not hang the worker
        // for good.
        released.wait_for(std::chrono::seconds(10));
        return FakeProcessRunner::exited(1, "");
    });
    DashboardPage& shown = page();
    EXPECT_EQ(shown.title()->text(), QStringLiteral("Dashboard"));
    EXPECT_EQ(shown.subtitle()->text(),
              QStringLiteral("System\u00fcbersicht und Optimierungsstatus"));
    EXPECT_EQ(shown.tweaks_button()->text(), QStringLiteral("Tweaks \u00f6ffnen"));
    EXPECT_EQ(shown.restore_button()->text(), QStringLiteral("Wiederherstellungspunkt"));
    EXPECT_EQ(shown.hero_os()->text(), QStringLiteral("\u2014"));
    EXPECT_EQ(shown.hero_admin()->text(), QStringLiteral("\u2014"));
    for (const char* key : {"os", "cpu", "gpu", "ram", "storage", "net"}) {
        EXPECT_EQ(text(key), QStringLiteral("\u2014")) << key;
    }
    EXPECT_EQ(shown.bar(QStringLiteral("ram"))->value(), 0);
    release.set_value();
    EXPECT_TRUE(wait_until([&] { return !shown.refreshing(); }, 10000));
}

TEST_F(DashboardPageTest, RefreshGathersOffTheInterfaceThreadAndIsNotStartedTwice) {
    // No graphics controller from WMI: the PowerShell fallback runs and waits for the test.
    facts->controllers = Fact<std::vector<platform::VideoController>>::failed("no WMI");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<QThread*> query_thread{nullptr};
    runner->set_handler([released, &query_thread](const FakeProcessRunner::Call& call) {
        // Any other command fails to start, but is still recorded. The call count further down
        // would therefore reveal it.
        if (!is_gpu_query(call)) return FakeProcessRunner::not_started();
        // Stored before the wait, so the test can tell that the query is running and on which
        // thread while it is still held.
        query_thread = QThread::currentThread();
        released.wait_for(std::chrono::seconds(10));
        // Two adapters are printed, one per line; the card is expected to show the first only.
        return FakeProcessRunner::exited(0, "Intel(R) UHD Graphics 630\r\nsecond adapter\r\n");
    });

    DashboardPage& shown = page();  // the constructor starts the first refresh
    ASSERT_TRUE(wait_until([&] { return query_thread.load() != nullptr; }));
    EXPECT_NE(query_thread.load(), QThread::currentThread());
    EXPECT_TRUE(shown.refreshing());
    EXPECT_FALSE(shown.refresh_button()->isEnabled());
    EXPECT_EQ(shown.refresh_button()->text(), QStringLiteral("Refresh\u2026"));

    // The interface keeps running its timers while the query waits.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(5);
    // The ticks can only rise if events are handled on this thread. A gather that blocked it would
    // leave the count below five until the time-out.
    EXPECT_TRUE(wait_until([&] { return ticks >= 5; }));
    timer.stop();

    // Asked again meanwhile (the button, the window showing the page): nothing new starts.
    shown.refresh();
    shown.page_shown();
    // Attached before the release, so the signal for this gather can't be missed. A count of one
    // then shows that the two extra requests were not queued for later either.
    QSignalSpy refreshed(&shown, &DashboardPage::refreshed);
    release.set_value();
    ASSERT_TRUE(refreshed.wait(10000));
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(runner->calls().size(), 1u);

    // What arrived is shown as the dashboard computes it from the gathered record.
    EXPECT_FALSE(shown.refreshing());
    EXPECT_TRUE(shown.refresh_button()->isEnabled());
    EXPECT_EQ(shown.refresh_button()->text(), QStringLiteral("Refresh"));
    EXPECT_EQ(text("gpu"), QStringLiteral("Intel(R) UHD Graphics 630"));
    EXPECT_EQ(text("os"), QStringLiteral("Windows 11 Pro  \u00b7  Build 22631"));
    // 32 less 12 free leaves 20 in use; 20 / 32 is 62.5%, shown as 62 because the fraction is cut
    // off.
    EXPECT_EQ(text("ram"), QStringLiteral("20.0 / 32.0 GB  (62%)"));  // 12 of 32 GiB free
    EXPECT_EQ(shown.bar(QStringLiteral("ram"))->value(), 62);
    EXPECT_EQ(text("storage"), QStringLiteral("C:\\ 60.0%"));
    EXPECT_EQ(text("net"), QStringLiteral("Ethernet: 192.168.1.20"));
    EXPECT_EQ(shown.hero_tweaks()->text(), QStringLiteral("3 tweaks loaded"));

    // Once it has ended, the next request gathers again, into a fresh record.
    facts->memory_figures = Fact<platform::MemoryFigures>::of({0, 0});
    shown.page_shown();
    ASSERT_TRUE(refreshed.wait(10000));
    // The calls add up over the whole test: one for each gather. The second query does not wait,
    // as its future has already been released.
    EXPECT_EQ(runner->calls().size(), 2u);
    EXPECT_EQ(text("ram"), QStringLiteral("\u2014"));
    EXPECT_EQ(shown.bar(QStringLiteral("ram"))->value(), 0);
}

TEST_F(DashboardPageTest, OpenTweaksAsksTheWindowForTheTweaksPage) {
    DashboardPage& shown = refreshed_page();
    // The page does not switch by itself; it only sends the id of the wanted page, and the window
    // acts on it.
    QSignalSpy opened(&shown, &Page::open_page);
    shown.tweaks_button()->click();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), QStringLiteral("tweaks"));
}

TEST_F(DashboardPageTest, TheWindowOpensOnTheDashboardRefreshesItWhenShownAndFollowsItsButton) {
    // The config and the theme are declared before the window and so are destroyed after it.
    ConfigManager config;
    config.reset();
    config.set("check_admin_on_start", false);
    ThemeManager theme;
    LoadedTweaks tweaks;
    // The window gets an engine of its own with a single tweak, not the three of the fixture. That
    // is why the expected text is in the singular.
    tweaks.engine = std::make_unique<TweakEngine>();
    tweaks.engine->register_tweak(std::make_unique<FakeTweak>(fake_meta("plain")));
    MainWindow window(AppServices{config, theme}, std::move(tweaks));
    ASSERT_EQ(window.current_page_id(), QStringLiteral("dashboard"));
    auto* dashboard = qobject_cast<DashboardPage*>(window.page(QStringLiteral("dashboard")));
    ASSERT_NE(dashboard, nullptr);
    ASSERT_TRUE(wait_until([&] { return !dashboard->refreshing(); }, 10000));
    EXPECT_EQ(dashboard->hero_tweaks()->text(), QStringLiteral("1 tweak loaded"));

    dashboard->tweaks_button()->click();
    EXPECT_EQ(window.current_page_id(), QStringLiteral("tweaks"));

    window.show_page(QStringLiteral("dashboard"));
    // Checked without running the event loop in between, so showing the page must start the gather
    // at once.
    EXPECT_TRUE(dashboard->refreshing());
    ASSERT_TRUE(wait_until([&] { return !dashboard->refreshing(); }, 10000));
}

struct RestoreRow {
    const char* label;
    bool admin;
    // PowerShell's answer to the checkpoint script.
    platform::ProcessResult answer;
    bool ok;
    // The one message the page must send for this row, with its level.
    Notice notice;
    // False where the page must refuse before any checkpoint script is run.
    bool runs_powershell;
};

TEST_F(DashboardPageTest, CreateRestorePointReportsEachOutcome) {
    const std::vector<RestoreRow> rows = {
        {"created",
         true,
         FakeProcessRunner::exited(0, "SUCCESS\r\n"),
         true,
         {"System Restore Point created successfully.", "success"},
         true},
        {"Windows made no new point",
         true,
         FakeProcessRunner::exited(0,
                                   "ERROR: Windows created no new restore point. A new system "
                                   "restore point cannot be created because one has already "
                                   "been created within the past 1440 minutes."),
         false,
         {"Could not create restore point: ERROR: Windows created no new restore point. A new "
          "system restore point cannot be created because one has already been created within "
          "the past 1440 minutes.",
          "error"},
         true},
        {"standard user",
         false,
         FakeProcessRunner::exited(0, "SUCCESS"),
         false,
         {restore_point_rights_message(), "warning"},
         false},
    };
    DashboardPage& shown = refreshed_page();
    for (const RestoreRow& row : rows) {
        SCOPED_TRACE(row.label);
        notices.clear();
        admin->set_admin(row.admin);
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<int> checkpoints{0};
        // The handler reads the current row and its counter by reference and runs on a worker
        // thread; the future is copied in.
        runner->set_handler([&, released](const FakeProcessRunner::Call& call) {
            if (!is_checkpoint(call)) return FakeProcessRunner::not_started();
            ++checkpoints;
            released.wait_for(std::chrono::seconds(10));
            return row.answer;
        });
        // A new spy for each row, so its first entry belongs to this request. It is attached
        // before the click.
        QSignalSpy done(&shown, &DashboardPage::restore_done);

        shown.restore_button()->click();
        // Disabled and busy until the answer is in.
        EXPECT_FALSE(shown.restore_button()->isEnabled());
        EXPECT_TRUE(shown.busy());
        // Without rights the script is not reached, and waiting for a checkpoint would only run
        // into the time-out.
        if (row.runs_powershell) {
            ASSERT_TRUE(wait_until([&] { return checkpoints.load() == 1; }));
            shown.restore_button()->click();  // a second request while one runs is ignored
        }
        release.set_value();
        ASSERT_TRUE(done.wait(10000));
        EXPECT_EQ(done.at(0).at(0).toBool(), row.ok);
        EXPECT_EQ(checkpoints.load(), row.runs_powershell ? 1 : 0);
        // Comparing the whole list also catches a second notice for the same request.
        EXPECT_EQ(notices, std::vector<Notice>{row.notice});
        EXPECT_TRUE(shown.restore_button()->isEnabled());
        EXPECT_EQ(shown.restore_button()->text(), QStringLiteral("Create restore point"));
        EXPECT_FALSE(shown.busy());
        // The worker must be finished before this round's row counter and promise go out of scope,
        // and before the next row sets a new handler.
        ASSERT_TRUE(wait_for_background_work(10000));
    }
}

// ---- the optimization status card -----------------------------------------------------------

TEST_F(DashboardPageTest, StatusCardCountsWhatChangedBackAppliesItAgainAndUndoesAll) {
    const char* key = "Software\\KeldoDashboardTest";
    for (const char* id : {"first", "second"}) {
        engine->register_tweak(std::make_unique<RegistryTweak>(
            fake_meta(id), std::vector<RegistryValue>{{"HKCU", key, id, 1, platform::kRegDword}}));
    }
    // "first" holds 5 before the tweaks are applied, while "second" does not exist. Undoing has to
    // restore each of these states: the old number in one case, no value at all in the other.
    ASSERT_TRUE(write_registry("HKCU", key, "first", 5));
    // Applying sets both values to 1. Writing 0 to "second" afterwards leaves two applied tweaks,
    // one of them changed back. All this comes before the first page() call, whose gather and
    // check then find it.
    engine->apply_tweaks({"first", "second"}, false);
    ASSERT_TRUE(write_registry("HKCU", key, "second", 0));  // changed back behind our back

    QSignalSpy checked(&page(), &DashboardPage::drift_checked);
    ASSERT_TRUE(checked.wait(10000));
    EXPECT_EQ(page().status_applied()->text(), QStringLiteral("2 applied by this program"));
    EXPECT_EQ(page().status_drifted()->text(), QStringLiteral("1 changed back since"));
    EXPECT_FALSE(page().status_drifted()->isHidden());
    EXPECT_FALSE(page().apply_again_button()->isHidden());

    page().show_drifted_button()->click();
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text,
              QStringLiteral("Tweak second \u2014 Changed back since you applied it"));

    QSignalSpy done(&page(), &DashboardPage::run_done);
    page().apply_again_button()->click();
    // Read straight after the click, before any event is handled: the run is registered at once.
    EXPECT_EQ(page().running_work(), WorkKind::apply);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(read_registry("HKCU", key, "second"), 1);
    // wait() needs a new signal and does not return for one already recorded. The check is thus
    // expected to follow the end of the run, and the order of these two waits matters.
    ASSERT_TRUE(checked.wait(10000));
    EXPECT_TRUE(page().status_drifted()->isHidden());
    EXPECT_TRUE(page().apply_again_button()->isHidden());

    page().undo_all_button()->click();
    ASSERT_TRUE(done.wait(10000));
    // One plan in total over both runs, applying again and undoing.
    ASSERT_EQ(plans->plans.size(), 1u);
    EXPECT_EQ(read_registry("HKCU", key, "first"), 5);
    EXPECT_TRUE(read_registry("HKCU", key, "second").is_null());
    ASSERT_TRUE(checked.wait(10000));
    EXPECT_EQ(page().status_applied()->text(), QStringLiteral("0 applied by this program"));
    EXPECT_FALSE(page().undo_all_button()->isEnabled());
}

}  // namespace
}  // namespace keldo
