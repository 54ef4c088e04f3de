/*
 * Drives the real main window and the startup shell in front of it on top of fake system services,
 * and checks what a user would see: sizes, page switches, banners, saved settings and tweak
 * states. The shared fixture owns the config and theme and builds windows around a small engine,
 * while the catalog tests load the full tweak list instead. Background work is started by a click
 * or by start() and awaited through a signal spy, which also runs the event loop. Some tests
 * change process-wide state, such as the prompt presenter or the effect switches, and that has to
 * be put back before the next test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <set>

#include "core/acting_user.h"
#include "core/config_manager.h"
#include "fake_message_boxes.h"
#include "fake_system.h"
#include "platform/admin.h"
#include "platform/registry.h"
#include "support/fake_admin.h"
#include "support/fake_process_runner.h"
#include "support/fake_tweak.h"
#include "tweaks/catalog_engine.h"
#include "tweaks/powershell_tweak.h"
#include "ui/app/app_setup.h"
#include "ui/app/startup_shell.h"
#include "ui/pages/dashboard_page.h"
#include "ui/pages/page.h"
#include "ui/pages/tweaks_page.h"
#include "ui/shell/bottom_nav.h"
#include "ui/shell/main_window.h"
#include "ui/shell/page_table.h"
#include "ui/shell/profile_chip.h"
#include "ui/shell/sidebar.h"
#include "ui/style/theme_manager.h"
#include "ui/support/admin_prompt.h"
#include "ui/support/interface_effects.h"
#include "ui/support/settings_notifier.h"
#include "ui/tweaks/tweak_card.h"
#include "ui/widgets/fade_cover.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/notification.h"
#include "ui/widgets/notification_banner.h"

namespace keldo {
namespace {

using testing::fake_meta;
using testing::FakeAdmin;
using testing::FakeMessageBoxes;
using testing::FakeProcessRunner;
using testing::FakeSystem;
using testing::FakeTweak;

// FakeSystem is a base class rather than a member, so the fakes (admin, runner) are in place
// before config and theme are constructed and go away after them. Windows write into this config,
// so a window must not outlive the fixture; the tests keep theirs as locals.
class MainWindowTest : public ::testing::Test, protected FakeSystem {
protected:
    // The start check is switched off because it would add a warning banner or a prompt for a
    // standard user, and several tests compare the exact list of banners. A test that wants the
    // check turns it on itself.
    MainWindowTest() {
        config.reset();
        config.set("check_admin_on_start", false);
    }
    // The presenter is global and outlives a test. One test installs a lambda that captures a
    // local counter by reference, so leaving it set would let a later window call into a dead
    // stack frame.
    ~MainWindowTest() override { set_admin_prompt_presenter({}); }

    // Builds a window over an engine that holds the fake tweak "plain" and, if given, one more
    // tweak whose ownership moves into the engine. A null acting user stands for a program that
    // runs as the user at the desktop.
    std::unique_ptr<MainWindow> make_window(std::unique_ptr<BaseTweak> extra = nullptr,
                                            const ActingUser* acting = nullptr) {
        LoadedTweaks tweaks;
        tweaks.engine = std::make_unique<TweakEngine>();
        tweaks.engine->register_tweak(std::make_unique<FakeTweak>(fake_meta("plain")));
        if (extra) {
            tweaks.engine->register_tweak(std::move(extra));
        }
        return std::make_unique<MainWindow>(AppServices{config, theme, nullptr, acting},
                                            std::move(tweaks));
    }

    // Returns the full message of each banner rather than its shown text, since the two can differ
    // when a message opens with a tick.
    static QStringList banners(const MainWindow& window) {
        QStringList out;
        for (const NotificationBanner* banner : window.notifications()->notifications()) {
            out << banner->message();
        }
        return out;
    }

    ConfigManager config;
    ThemeManager theme;
};

// The sizes are Json and not int so that a row can hold what a damaged or hand-edited settings
// file may contain: null, text, fractions and numbers far outside the range of int.
struct SizeRow {
    const char* name;
    Json width;
    Json height;
    int expected_width;
    int expected_height;
};

class WindowSize : public MainWindowTest, public ::testing::WithParamInterface<SizeRow> {};

// No window is created here: the limits are a function of the config alone, and the fit to the
// actual screen is a later, separate step.
TEST_P(WindowSize, StoredSizeIsClamped) {
    const SizeRow& row = GetParam();
    config.update(Json{{"window_width", row.width}, {"window_height", row.height}});
    EXPECT_EQ(restored_window_size(config), QSize(row.expected_width, row.expected_height));
}

// Width is held to 900..2560 and height to 600..1600. Zero, null and text count as not set and
// give 1280 x 800, but a negative number is a real value and is raised to the minimum, so -5 gives
// 900. The fraction in 1000.7 is dropped. 1e300 does not fit an int, so it has to be limited
// before it is converted.
INSTANTIATE_TEST_SUITE_P(Stored, WindowSize,
                         ::testing::Values(SizeRow{"too_wide_too_low", 4000, 100, 2560, 600},
                                           SizeRow{"zero_means_default", 0, 0, 1280, 800},
                                           SizeRow{"null_means_default", nullptr, nullptr, 1280,
                                                   800},
                                           SizeRow{"text_means_default", "wide", "tall", 1280, 800},
                                           SizeRow{"negative_and_huge", -5, 1e300, 900, 1600},
                                           SizeRow{"in_range", 1000.7, 700, 1000, 700}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, OpensAtTheStoredSizeAndSavesItOnClose) {
    config.update(Json{{"window_width", 4000}, {"window_height", 100}});
    auto window = make_window();
    // The stored 4000 x 100 is first limited to 2560 x 600 and then fitted to the screen. The
    // expectation goes through fit_window_size because the screen of the test machine is not known
    // and may be smaller than that.
    EXPECT_EQ(window->size(),
              fit_window_size(QSize(2560, 600), window->screen()->availableGeometry().size()));
    EXPECT_EQ(window->objectName(), QStringLiteral("MainWindow"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("KELDO'S OPTIMIZER"));

    window->show();
    // The resize makes the size at closing differ from both the stored and the restored one, so
    // the values read below can only have been written by the close.
    window->resize(1000, 700);
    window->close();
    EXPECT_EQ(config.get("window_width"), Json(1000));
    EXPECT_EQ(config.get("window_height"), Json(700));
    EXPECT_TRUE(config.get("window_x").is_number());
}

TEST_F(MainWindowTest, WithoutRememberingClosingLeavesTheStoredGeometry) {
    config.update(Json{{"remember_window_size", false}, {"window_width", 1111}});
    auto window = make_window();
    window->show();
    window->close();
    EXPECT_EQ(config.get("window_width"), Json(1111));
    // The position is null in a freshly reset config, so a null here shows that the close wrote
    // neither the size nor the position.
    EXPECT_TRUE(config.get("window_x").is_null());
}

TEST_F(MainWindowTest, PageFadeFollowsTheIntensityAndUnknownPagesAreIgnored) {
    // The duration is 480 ms times the intensity: 0.5 gives 240 and 1.35 gives 648. Zero and null
    // count as not set and give the full 480, while a negative intensity ends at 0 instead of a
    // negative duration.
    EXPECT_EQ(page_fade_ms(0.5), 240);
    EXPECT_EQ(page_fade_ms(1.35), 648);
    EXPECT_EQ(page_fade_ms(0), 480);
    EXPECT_EQ(page_fade_ms(nullptr), 480);
    EXPECT_EQ(page_fade_ms(-2), 0);

    config.set("animation_intensity", 0.5);
    auto window = make_window();
    QStringList built;  // the pages of the table that exist so far, the dashboard first
    // The expected list is derived from the table itself, so giving another row its build function
    // does not break this test. The dashboard must stay the first built row, because the window
    // opens on it.
    for (const PageRow& row : page_table()) {
        if (row.build) built << row.id;
    }
    EXPECT_EQ(window->page_ids(), built);
    EXPECT_EQ(built.value(0), QStringLiteral("dashboard"));
    EXPECT_EQ(window->current_page_id(), QStringLiteral("dashboard"));

    window->show_page("tweaks");
    ASSERT_NE(window->page_animation(), nullptr);
    EXPECT_EQ(window->page_animation()->duration(), 240);
    EXPECT_TRUE(window->page_fade()->running()) << "the tweaks page fades in";
    QPropertyAnimation* fade = window->page_animation();

    // An unknown id must leave the running fade alone as well as the current page. The same
    // animation pointer shows that no second fade was started.
    window->show_page("no_such_page");
    EXPECT_EQ(window->page_animation(), fade);
    EXPECT_EQ(window->current_page_id(), QStringLiteral("tweaks"));

    QSignalSpy finished(fade, &QAbstractAnimation::finished);
    ASSERT_TRUE(finished.wait(2000));
    EXPECT_FALSE(window->page_fade()->running()) << "and the cover is gone with the fade";
}

TEST_F(MainWindowTest, TheFadingPageIsLiveUnderACoverOfTheBackground) {
    auto window = make_window();
    window->show();
    // Visibility and layout are settled only after the events of show() have been handled, and the
    // search below depends on isVisible().
    QApplication::processEvents();
    QWidget* dashboard = window->page("dashboard");
    QWidget* focused = nullptr;
    for (QWidget* w : dashboard->findChildren<QWidget*>()) {
        // Widgets with a focus proxy are skipped because setFocus() would hand the focus to
        // another widget. The loop has no break, so the last match is used; any focusable widget
        // of the dashboard would do.
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            w->focusProxy() == nullptr) {
            focused = w;
        }
    }
    ASSERT_NE(focused, nullptr);
    focused->setFocus();
    // The window's own focusWidget() is asked, not the application's, because it also answers when
    // the window is not the active one, as can happen on a test machine.
    ASSERT_TRUE(dashboard->isAncestorOf(window->focusWidget()));

    window->show_page("settings");
    QWidget* shown = window->page("settings");
    const FadeCover* cover = window->page_fade();
    ASSERT_TRUE(cover->running());
    EXPECT_EQ(window->current_page_id(), QStringLiteral("settings"));
    EXPECT_TRUE(shown->isAncestorOf(window->focusWidget())) << "the keyboard is on the new page";
    EXPECT_EQ(shown->graphicsEffect(), nullptr) << "the page is painted as it is, not off screen";

    const QPoint centre = shown->rect().center();
    // childAt() passes over widgets that are transparent for mouse events, so it finds the page
    // only if the cover on top of it lets the mouse through.
    const QWidget* hit = window->childAt(shown->mapTo(window.get(), centre));
    EXPECT_TRUE(hit == shown || shown->isAncestorOf(hit)) << "clicks reach the page";

    // At its start the cover shows the window's background alone: the page fades in from it.
    const QImage first = window->grab().toImage();
    EXPECT_EQ(first.pixelColor(shown->mapTo(window.get(), centre)).name(),
              QColor(theme.get("bg_primary")).name());
}

struct FadeRestartRow {
    const char* name;
    bool fade_on_second_switch;
};

class FadeRestart : public MainWindowTest, public ::testing::WithParamInterface<FadeRestartRow> {};

// Starts a second switch while the first fade is still running, once with page animations on and
// once with them off. In both cases the old fade has to be ended; without a new fade the cover
// must be gone too, or it would stay over the new page.
TEST_P(FadeRestart, ASwitchDuringAFadeEndsTheOldOne) {
    const EffectSwitches kept = interface_effects().switches();
    auto window = make_window();
    window->show();
    window->show_page("tweaks");
    // A stopped animation may be deleted, so it is held by a QPointer, which then becomes null
    // instead of dangling.
    QPointer<QPropertyAnimation> first = window->page_animation();
    ASSERT_TRUE(first);

    EffectSwitches second = kept;
    second.page_animations = GetParam().fade_on_second_switch;
    interface_effects().set(second);
    window->show_page("settings");
    // The effect switches are shared by the whole process. They are put back straight after the
    // switch and before the checks, so a failing check cannot leave them changed for other tests.
    interface_effects().set(kept);

    EXPECT_TRUE(first.isNull() || first->state() == QAbstractAnimation::Stopped)
        << "the first fade stopped and cannot end the second early";
    EXPECT_EQ(window->page_fade()->running(), GetParam().fade_on_second_switch);
    if (GetParam().fade_on_second_switch) {
        EXPECT_EQ(window->page_fade()->revealed(), 0.0) << "the second fade starts from the top";
    }
}

INSTANTIATE_TEST_SUITE_P(Switches, FadeRestart,
                         ::testing::Values(FadeRestartRow{"fading", true},
                                           FadeRestartRow{"without_fade", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A page that counts how often it is built and shown, and can speak to the window.
class ProbePage : public Page {
public:
    using Page::Page;
    void page_shown() override { ++shown; }
    int shown = 0;
};

TEST_F(MainWindowTest, ThePageTableDrivesTheStackTheBarAndTheSidebar) {
    int builds = 0;
    // The builder runs inside the window's constructor and counts its calls. The parent passed to
    // the page owns it, so the test never deletes a page.
    auto probe = [&builds](const AppContext& context, QWidget* parent) -> Page* {
        ++builds;
        EXPECT_EQ(&context.config, &context.settings.config()) << "one settings store";
        return new ProbePage(parent);
    };
    // The rows cover three cases: a complete row, a row with an empty build function, which gets
    // neither page nor buttons, and a row with an empty fourth field, which gets a bar button but
    // no sidebar button.
    const PageTable table = {
        {"first", "First", "home", "First page", 0, probe},
        {"unbuilt", "Unbuilt", "info", "Unbuilt page", 1, {}},
        {"second", "Second", "tweaks", QString(), 2, probe},
    };
    LoadedTweaks tweaks;
    tweaks.engine = std::make_shared<TweakEngine>();
    MainWindow window(AppServices{config, theme}, std::move(tweaks), table);

    EXPECT_EQ(builds, 2) << "each row with a page is built once";
    EXPECT_EQ(window.page_ids(), (QStringList{"first", "second"}));
    EXPECT_EQ(window.current_page_id(), QStringLiteral("first"));
    EXPECT_EQ(window.bottom_nav()->button("unbuilt"), nullptr) << "no button without a page";
    ASSERT_NE(window.bottom_nav()->button("second"), nullptr);
    EXPECT_EQ(window.bottom_nav()->button("second")->accessibleName(), QStringLiteral("Second"));
    EXPECT_NE(window.sidebar()->button("first"), nullptr);
    EXPECT_EQ(window.sidebar()->button("unbuilt"), nullptr);
    EXPECT_EQ(window.sidebar()->button("second"), nullptr) << "the row has no sidebar label";

    // The bar switches, the page is told, and a page id without a page changes nothing.
    auto* second = static_cast<ProbePage*>(window.page("second"));
    window.bottom_nav()->button("second")->click();
    EXPECT_EQ(window.current_page_id(), QStringLiteral("second"));
    EXPECT_EQ(second->shown, 1);
    window.show_page("unbuilt");
    EXPECT_EQ(window.current_page_id(), QStringLiteral("second"));
    EXPECT_EQ(builds, 2) << "switching never builds a page again";

    // Every page's signals reach the window.
    emit second->open_page("first");
    EXPECT_EQ(window.current_page_id(), QStringLiteral("first"));
    EXPECT_EQ(window.sidebar()->active_page(), QStringLiteral("first"));
    emit second->notify("Hello from a page", "info");
    EXPECT_EQ(banners(window), QStringList{"Hello from a page"});
}

TEST_F(MainWindowTest, TheTweakCardsAreMadeWhenTheTweaksPageIsFirstShown) {
    const PageTable table = {
        {"first", "First", "home", "First", 0,
         [](const AppContext&, QWidget* parent) -> Page* { return new ProbePage(parent); }},
        page_table()[1],
    };
    ASSERT_EQ(table[1].id, QStringLiteral("tweaks"));
    LoadedTweaks tweaks;
    tweaks.engine = std::make_shared<TweakEngine>();
    tweaks.engine->register_tweak(std::make_unique<FakeTweak>(fake_meta("plain")));
    MainWindow window(AppServices{config, theme}, std::move(tweaks), table);
    window.show();
    // Gives any card building that was put off to the event loop the chance to run, so that the
    // check after it would notice cards made too early.
    QApplication::processEvents();
    EXPECT_FALSE(window.tweaks_page()->cards_built()) << "opening on another page makes none";
    window.show_page("tweaks");
    EXPECT_TRUE(window.tweaks_page()->cards_built());
    EXPECT_EQ(window.tweaks_page()->card("plain")->status_text(), QStringLiteral("Off"));
}

// Three starts are compared: a standard user without a presenter gets a banner, one with a
// presenter gets the prompt and no banner, and an administrator gets neither. Each window lives in
// its own block so that it is gone before the next start.
TEST_F(MainWindowTest, StandardUserIsWarnedAtStartOrShownThePrompt) {
    admin->set_admin(false);
    config.set("check_admin_on_start", true);
    {
        auto window = make_window();
        EXPECT_EQ(banners(*window),
                  QStringList{"Running as standard user — some tweaks need Administrator."});
        EXPECT_EQ(window->admin_button()->text(), QStringLiteral("Run as Administrator"));
        EXPECT_TRUE(window->admin_button()->isEnabled());
    }
    int prompts = 0;
    set_admin_prompt_presenter([&](QWidget*) { return ++prompts, true; });
    {
        auto window = make_window();
        EXPECT_EQ(prompts, 1);
        EXPECT_TRUE(banners(*window).isEmpty());
    }
    admin->set_admin(true);
    {
        auto window = make_window();
        // The count is still 1 from the previous block: this start, as administrator, did not ask.
        EXPECT_EQ(prompts, 1);
        EXPECT_EQ(window->admin_button()->text(), QStringLiteral("Running as Administrator"));
        EXPECT_FALSE(window->admin_button()->isEnabled());
    }
}

TEST_F(MainWindowTest, DeclinedElevationIsReported) {
    admin->set_admin(false);
    auto window = make_window();
    window->admin_button()->click();
    EXPECT_EQ(admin->elevation_requests(), 1);
    // Exactly one banner is expected. That holds because the fixture turned the start check off;
    // its warning would otherwise come first.
    ASSERT_EQ(banners(*window).size(), 1);
    EXPECT_EQ(banners(*window)[0],
              QStringLiteral("The restart as Administrator was declined at the elevation prompt."));
}

TEST_F(MainWindowTest, ClosingAndElevatingWaitForARunningApply) {
    // The promise holds the fake apply in the middle of its run, so the busy state lasts exactly
    // as long as the test needs and does not depend on timing.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The flag is shared between the apply and the later status checks, which run away from the
    // test's thread, hence the atomic. The handler holds a share of it, so it stays valid for a
    // call that is still running.
    auto applied_now = std::make_shared<std::atomic<bool>>(false);
    runner->set_handler([released, applied_now](const FakeProcessRunner::Call& call) {
        // The script is the last argument of the call. Only the apply script blocks; the check
        // script answers at once with DEFAULT before the apply has finished and APPLIED after it.
        if (call.args.back() == "Slow-Apply") {
            released.wait();
            *applied_now = true;
            return FakeProcessRunner::exited(0, "APPLIED");
        }
        return FakeProcessRunner::exited(0, *applied_now ? "APPLIED" : "DEFAULT");
    });
    admin->set_admin(false);
    auto window = make_window(std::make_unique<PowerShellTweak>(fake_meta("slow"), "Slow-Apply",
                                                                "Slow-Restore", "Check"));
    window->show();
    TweaksPage* page = window->tweaks_page();
    page->card("slow")->toggle->click();
    ASSERT_TRUE(page->apply_busy());

    // close() returns false when the window refuses the event. The refusal has to leave the window
    // visible and the config untouched, and the elevation must not be requested either, since a
    // restart would cut the run short.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    window->admin_button()->click();
    EXPECT_EQ(admin->elevation_requests(), 0);
    EXPECT_EQ(banners(*window),
              (QStringList{"Tweaks are being applied — the window can be closed when the run "
                           "has finished.",
                           "Tweaks are being applied — restart as Administrator when the run "
                           "has finished."}));
    EXPECT_TRUE(config.get("window_x").is_null()) << "nothing saved by a refused close";

    release.set_value();
    // The spy is created after the release, so the test relies on apply_done being delivered by
    // the event loop that wait() runs. A signal emitted before this line would be missed and the
    // wait would time out.
    QSignalSpy done(page, &TweaksPage::apply_done);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_TRUE(window->close());
}

TEST_F(MainWindowTest, StartupShowsTheLoadingAndWaitPagesThenTheWholeCatalog) {
    // With the login off and the tutorial done, the shell goes from its start directly to the
    // loading page instead of stopping at a page that waits for the user.
    config.set({{settings::show_login, false}, {settings::tutorial_done, true}});
    StartupShell shell(AppServices{config, theme});
    QSignalSpy opened(&shell, &StartupShell::main_opened);
    shell.start();
    EXPECT_EQ(shell.currentWidget(), shell.loading_page());
    EXPECT_TRUE(shell.isVisible());
    EXPECT_EQ(shell.objectName(), QStringLiteral("MainWindow"));

    ASSERT_TRUE(opened.wait(30000));
    ASSERT_TRUE(opened.at(0).at(0).toBool());
    shell.show_main();  // a second request neither builds nor shows anything new
    MainWindow* window = shell.main_window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(shell.isVisible());
    // The size of the catalog is written out here and in the Quick Optimize test. Adding or
    // removing a tweak means changing the 150 in both, including the category label and the
    // subtitle.
    EXPECT_EQ(window->engine().get_all().size(), 150u);
    EXPECT_EQ(window->tweaks_page()->card_order().size(), 150);
    EXPECT_EQ(window->tweaks_page()->category_button("All")->text(),
              QStringLiteral("  All    150"));

    QStringList shown;
    // The hidden shell still has the wait page as its current widget, which is how its text can be
    // read after the main window has taken over.
    for (const QLabel* label : shell.currentWidget()->findChildren<QLabel*>()) {
        shown << label->text();
    }
    EXPECT_TRUE(shown.contains(StartupShell::kWaitMessage));
    EXPECT_EQ(opened.count(), 1);
    window->close();
}

// The user's main path on Linux: the whole catalog against the registry file, Quick Optimize,
// then one tweak switched off again.
TEST_F(MainWindowTest, QuickOptimizeAndRestoreAgainstTheRegistryFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string file = folder.filePath("registry.json").toStdString();
    // Installed before the catalog is loaded and the window is built, so the first status checks
    // already read the file. It is declared before the window and therefore outlives it.
    platform::ScopedRegistryBackend on_disk(platform::make_file_registry(file));
    LoadedTweaks tweaks = load_tweaks();
    MainWindow window(AppServices{config, theme}, std::move(tweaks));
    TweaksPage* page = window.tweaks_page();
    ASSERT_EQ(page->card_order().size(), 150);
    EXPECT_EQ(page->card("sys_disable_startup_delay")->status_text(), QStringLiteral("Off"));
    QStringList notices;
    QObject::connect(page, &TweaksPage::notify,
                     [&](const QString& message, const QString&) { notices << message; });

    page->quick_button()->click();
    QSignalSpy done(page, &TweaksPage::apply_done);
    ASSERT_TRUE(done.wait(30000));

    // PowerShell cannot start here, so its one entry among the 18 fails and shows the truth,
    // and no restore point is made. The entries that share a setting with an applied one are
    // on now as well, and counted so.
    EXPECT_EQ(notices,
              (QStringList{"17 applied, 1 failed — 27 more now active because they share the "
                           "setting.",
                           "No restore point was made: Error creating restore point: cannot be "
                           "started",
                           "Restart recommended for some tweaks.",
                           "Not applied: Disable Memory Compression — Apply failed: "
                           "cannot be started"}));
    // The 44 is the sum of the two numbers in the notice: 17 applied and 27 that became active
    // through a shared setting. The failed entry is not counted.
    EXPECT_TRUE(
        page->subtitle_text().startsWith("150 tweaks in all categories, 44 currently "
                                         "active"))
        << page->subtitle_text().toStdString();
    EXPECT_EQ(page->card("sys_disable_startup_delay")->status_text(), QStringLiteral("Applied"));
    EXPECT_EQ(page->card("perf_disable_mem_compression")->status_text(), QStringLiteral("Off"));
    {
        // A second backend reads the file anew and a new card takes its state from it, so the
        // result cannot come from the memory of the first one. The block limits the second backend
        // to this check.
        auto reread = platform::make_file_registry(file);
        platform::ScopedRegistryBackend fresh(reread);
        EXPECT_EQ(TweakCard(window.engine().get("sys_disable_startup_delay")).status_text(),
                  QStringLiteral("Applied"))
            << "the change is in the file";
    }

    notices.clear();
    // The tweak is applied at this point, so the same click that would have applied it now
    // restores it, and the result arrives through restore_done instead of apply_done.
    page->card("sys_disable_startup_delay")->toggle->click();
    QSignalSpy restored(page, &TweaksPage::restore_done);
    ASSERT_TRUE(restored.wait(10000));
    EXPECT_EQ(notices, QStringList{"Restored: Disable Startup Delay"});
    EXPECT_EQ(page->card("sys_disable_startup_delay")->status_text(), QStringLiteral("Off"));
    EXPECT_FALSE(page->card("sys_disable_startup_delay")->is_selected());
}

TEST_F(MainWindowTest, WithoutTheWaitPageTheLoadingPageStaysUntilTheWindowOpens) {
    config.set({{settings::show_loading_message, false},
                {settings::show_login, false},
                {settings::tutorial_done, true}});
    StartupShell shell(AppServices{config, theme});
    QSignalSpy opened(&shell, &StartupShell::main_opened);
    shell.start();
    QWidget* loading = shell.loading_page();
    ASSERT_TRUE(opened.wait(30000));
    // The loading page is still the only page in the stack, so the wait page was not even created.
    EXPECT_EQ(shell.count(), 1);
    EXPECT_EQ(shell.currentWidget(), loading);
    shell.main_window()->close();
}

TEST(WindowFit, TheRestoredSizeFitsTheScreenButNotBelowTheMinimum) {
    EXPECT_EQ(fit_window_size({1280, 800}, {1920, 1040}), QSize(1280, 800));
    // A 1600 x 1000 screen at a 1.5 scale factor, less a panel.
    EXPECT_EQ(fit_window_size({1280, 800}, {1066, 626}), QSize(1066, 626));
    // The minimum wins over the screen: 800 x 500 is available, yet the result is 900 x 600, which
    // is partly off screen but still usable for the layout.
    EXPECT_EQ(fit_window_size({1280, 800}, {800, 500}), QSize(900, 600));
    EXPECT_EQ(fit_window_size({1280, 800}, QSize()), QSize(1280, 800)) << "no screen";
}

// The whole catalog in a window of the given size: the end of the category list and the last
// card's controls can be scrolled clear of the floating profile chip and bottom bar.
class OverlayClearance : public MainWindowTest, public ::testing::WithParamInterface<QSize> {};

// Walks up from the widget itself to the nearest scroll area and returns null if there is none,
// which the caller asserts on.
QScrollArea* scroll_area_of(QWidget* widget) {
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
    }
    return nullptr;
}

// Gives the widget's rectangle in window coordinates. It can be compared with the geometry() of
// the chip and the bar as long as those are direct children of the window, because geometry() is
// relative to the parent.
QRect in_window(QWidget* widget, QWidget* window) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

TEST_P(OverlayClearance, TheLastCategoryAndTheLastCardCanBeScrolledClear) {
    MainWindow window(AppServices{config, theme}, load_tweaks());
    window.resize(GetParam());
    window.show();
    window.show_page(QStringLiteral("tweaks"));
    QApplication::processEvents();
    // Makes sure the window really has the requested size; a layout minimum above it would enlarge
    // the window and the small case would go untested.
    ASSERT_EQ(window.size(), GetParam());
    TweaksPage* page = window.tweaks_page();

    QPushButton* last_category = page->category_button(QStringLiteral("Windows UI"));
    ASSERT_NE(last_category, nullptr);
    QScrollArea* list = scroll_area_of(last_category);
    ASSERT_NE(list, nullptr);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    // Scrolling moves the content, and pending layout work is finished here before positions are
    // read.
    QApplication::processEvents();
    EXPECT_FALSE(in_window(last_category, &window).intersects(window.profile_chip()->geometry()));

    page->category_button(QStringLiteral("Windows UI"))->click();
    QApplication::processEvents();
    TweakCard* last_card = nullptr;
    for (const QString& id : page->card_order()) {
        // The category filter hides the other cards but leaves them in the order, so the last
        // visible one is the one at the bottom of the list.
        if (page->card(id)->isVisible()) last_card = page->card(id);
    }
    ASSERT_NE(last_card, nullptr);
    page->cards_scroll()->verticalScrollBar()->setValue(
        page->cards_scroll()->verticalScrollBar()->maximum());
    QApplication::processEvents();
    for (QWidget* control :
         {static_cast<QWidget*>(last_card->toggle), static_cast<QWidget*>(last_card->info_btn)}) {
        EXPECT_FALSE(in_window(control, &window).intersects(window.bottom_nav()->geometry()));
        EXPECT_FALSE(in_window(control, &window).intersects(window.profile_chip()->geometry()));
    }

    // Another category starts at its top.
    page->category_button(QStringLiteral("All"))->click();
    // The list was scrolled to its maximum above, so a value of 0 can only come from the change of
    // category.
    EXPECT_EQ(page->cards_scroll()->verticalScrollBar()->value(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, OverlayClearance,
                         ::testing::Values(QSize(900, 600), QSize(1280, 800)),
                         [](const auto& info) {
                             return std::to_string(info.param.width()) + "x" +
                                    std::to_string(info.param.height());
                         });

// The banner draws its own tick as the icon, so a leading tick and the spaces after it are left
// out of the shown text. message() keeps the original.
TEST(NotificationBanner, ASuccessMessageThatOpensWithATickShowsItOnce) {
    NotificationBanner banner(QStringLiteral("✓  1 tweak(s) applied successfully."), "success");
    EXPECT_EQ(banner.shown_text(), QStringLiteral("1 tweak(s) applied successfully."));
    EXPECT_EQ(banner.message(), QStringLiteral("✓  1 tweak(s) applied successfully."));
    EXPECT_EQ(banner.icon_text(), QString(QChar(0x2713)));
}

TEST(StartupStages, TheTransitionTable) {
    using S = StartupStage;
    const std::vector<S> all = {S::Idle,    S::Loading, S::Login, S::Welcome,
                                S::Waiting, S::Opening, S::Main,  S::Failed};
    // Each pair not listed is refused, including a stage to itself. Main has no way out, while
    // Failed may go back to Waiting or Opening for another try. at() throws for a stage without a
    // row, so a stage added to the list above needs one here.
    const std::map<S, std::set<S>> allowed = {
        {S::Idle, {S::Loading, S::Login, S::Welcome}},
        {S::Loading, {S::Waiting, S::Opening}},
        {S::Login, {S::Welcome, S::Waiting, S::Opening}},
        {S::Welcome, {S::Waiting, S::Opening}},
        {S::Waiting, {S::Main, S::Failed}},
        {S::Opening, {S::Main, S::Failed}},
        {S::Main, {}},
        {S::Failed, {S::Waiting, S::Opening}},
    };
    for (S from : all) {
        for (S to : all) {
            EXPECT_EQ(startup_transition_allowed(from, to), allowed.at(from).count(to) == 1)
                << stage_name(from) << " -> " << stage_name(to);
        }
    }
}

TEST_F(MainWindowTest, StartupStagesRunLoadingWaitingMainAndASecondRequestIsIgnored) {
    config.set({{settings::show_login, false}, {settings::tutorial_done, true}});
    StartupShell shell(AppServices{config, theme});
    QList<StartupStage> stages;
    QObject::connect(&shell, &StartupShell::stage_changed,
                     [&stages](StartupStage stage) { stages << stage; });
    QSignalSpy opened(&shell, &StartupShell::main_opened);
    EXPECT_EQ(shell.stage(), StartupStage::Idle);
    shell.start();
    ASSERT_TRUE(opened.wait(30000));
    shell.show_main();
    // Idle is missing because it is the initial stage and not a change. The second show_main()
    // adds no entry.
    EXPECT_EQ(stages, (QList<StartupStage>{StartupStage::Loading, StartupStage::Waiting,
                                           StartupStage::Main}));
    EXPECT_EQ(shell.stage(), StartupStage::Main);
    EXPECT_TRUE(shell.opening());
    shell.main_window()->close();
}

TEST(StartupShellPlace, CentredOnTheAreaWithHalvesRoundedDown) {
    EXPECT_EQ(centred_position(QRect(0, 0, 1920, 1080), QSize(1100, 720)), QPoint(410, 180));
    // The odd remainder is rounded down: (1921 - 1100) / 2 is 410.5, so x is 100 + 410 = 510.
    // Below zero this differs from integer division, which rounds towards zero: (797 - 1100) / 2
    // is -151.5 and must give -152.
    EXPECT_EQ(centred_position(QRect(100, 40, 1921, 1081), QSize(1100, 720)), QPoint(510, 220));
    // A screen smaller than the window: the overhang is split with the odd pixel to the left.
    EXPECT_EQ(centred_position(QRect(0, 0, 1099, 719), QSize(1100, 720)), QPoint(-1, -1));
    EXPECT_EQ(centred_position(QRect(0, 0, 797, 600), QSize(1100, 720)), QPoint(-152, -60));
}

TEST(StartupAssets, WindowIconSkipsTinyFilesInItsOrder) {
    QTemporaryDir assets;
    ASSERT_TRUE(assets.isValid());
    // An ASSERT inside the lambda leaves only the lambda, not the test. The file is closed when
    // the lambda returns, so its full size is on disk before the search looks at it.
    auto write = [&](const char* name, int bytes) {
        QFile file(assets.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
    };
    EXPECT_FALSE(find_window_icon(assets.path()).has_value());
    write("icon.png", 65);
    write("icon.ico", 10);
    write("logo.ico", 64);  // 64 bytes is still too small
    // Only icon.png, with 65 bytes, is above the limit of 64. Once logo.ico is large enough it is
    // chosen instead, so it comes earlier in the order. The content is plain filler, so size alone
    // decides.
    EXPECT_EQ(find_window_icon(assets.path()), assets.filePath("icon.png"));
    write("logo.ico", 2000);
    EXPECT_EQ(find_window_icon(assets.path()), assets.filePath("logo.ico"));
}

// Who approved the elevation and whose settings change: once per run as a notification, and
// on the dashboard; nothing of it when the program runs as the user at the desktop.
TEST_F(MainWindowTest, AnotherAccountsElevationIsSaidOnceAndOnTheDashboard) {
    const QString notice =
        QStringLiteral("Elevated by Admin \u2014 per-user tweaks are applied to ana");
    ActingUser acting;
    acting.notice = notice.toStdString();
    auto window = make_window(nullptr, &acting);
    EXPECT_EQ(banners(*window).count(notice), 1);
    auto* dashboard = qobject_cast<DashboardPage*>(window->page(QStringLiteral("dashboard")));
    ASSERT_NE(dashboard, nullptr);
    // isHidden() is used because this window is not shown: isVisible() would be false for the
    // label in either case.
    EXPECT_FALSE(dashboard->hero_acting()->isHidden());
    EXPECT_EQ(dashboard->hero_acting()->text(), notice);

    const ActingUser same;
    // A null pointer and an acting user with an empty notice have to behave alike. The cast gives
    // both list entries the same type, which the braced list needs.
    for (const ActingUser* plain : {static_cast<const ActingUser*>(nullptr), &same}) {
        auto common = make_window(nullptr, plain);
        EXPECT_TRUE(banners(*common).filter(QStringLiteral("Elevated")).isEmpty());
        auto* page = qobject_cast<DashboardPage*>(common->page(QStringLiteral("dashboard")));
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->hero_acting()->isHidden());
    }
}

}  // namespace
}  // namespace keldo
