// The look and motion switches as the widgets follow them, the detailed output of an apply run,
// and starting minimized.

#include "ui/support/interface_effects.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <atomic>
#include <future>
#include <memory>

#include "core/config_manager.h"
#include "core/tweak_engine.h"
#include "fake_system.h"
#include "support/fake_process_runner.h"
#include "support/fake_tweak.h"
#include "tweaks/powershell_tweak.h"
#include "ui/app/startup_shell.h"
#include "ui/pages/tweaks_page.h"
#include "ui/style/theme_manager.h"
#include "ui/support/smooth_scroll.h"
#include "ui/support/wait_until.h"
#include "ui/tweaks/apply_run.h"
#include "ui/tweaks/progress_dialog.h"
#include "ui/tweaks/tweak_card.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/notification_banner.h"

namespace keldo {
namespace {

using testing::fake_meta;
using testing::FakeProcessRunner;
using testing::FakeSystem;
using testing::FakeTweak;
using testing::FakeTweakBehaviour;

// Every test starts from the defaults and leaves them behind.
class EffectsTest : public ::testing::Test {
protected:
    // interface_effects() hands out one shared object, so a switch left off by one test would
    // still be off in the next. The empty braces stand for the default switches.
    EffectsTest() { interface_effects().set({}); }
    ~EffectsTest() override { interface_effects().set({}); }

    // Takes a pointer to the member, so one helper serves whichever switch a test names. It
    // changes a copy of the current switches and sets that, so switches turned off earlier stay
    // off until set({}) is called.
    static void switch_off(bool EffectSwitches::*which) {
        EffectSwitches s = interface_effects().switches();
        s.*which = false;
        interface_effects().set(s);
    }
};

TEST_F(EffectsTest, SwitchesFollowTheSettingsAndTellOnlyRealChanges) {
    ConfigManager config;
    config.reset();
    // Smooth scrolling is asked for while animations are off. That pair is what the glide check
    // below needs: the setting says true and the answer must still be false.
    config.update(Json{{"animations_enabled", false},
                       {"smooth_scroll", true},
                       {"background_effects", false},
                       {"rounded_corners", false}});
    ThemeManager theme;
    // The spy is made after the fixture's own set({}), so its count covers the calls to
    // follow_interface_settings alone.
    QSignalSpy changed(&interface_effects(), &InterfaceEffects::changed);
    EXPECT_TRUE(follow_interface_settings(config, theme)) << "the sheet must be applied again";
    // Several switches change in one call, yet one signal is expected, so the widgets redo their
    // look once.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_FALSE(interface_effects().page_fade());
    EXPECT_FALSE(interface_effects().fades());
    EXPECT_FALSE(interface_effects().smooth_scroll()) << "no animation at all means no glide";
    // Hovering has two parts. The update left the hover setting as it was, so the highlight stays,
    // while its movement goes with the animations.
    EXPECT_TRUE(interface_effects().hover_highlight());
    EXPECT_FALSE(interface_effects().hover_animation());
    EXPECT_FALSE(interface_effects().painted_backgrounds());
    EXPECT_FALSE(theme.rounded_corners());

    // The same settings a second time are no change: the call returns false, so the sheet is not
    // applied again, and the signal count stays at 1.
    EXPECT_FALSE(follow_interface_settings(config, theme));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(names_interface_setting({"glow_effects"}));
    EXPECT_FALSE(names_interface_setting({"theme", "window_width"}));
    config.reset();
}

TEST_F(EffectsTest, CardsWearTheirShadowWhileTheGlowIsOn) {
    GlassCard glowing;
    GlassCard plain(nullptr, false);
    GlassCard faded;
    auto* own = new QGraphicsOpacityEffect(&faded);
    switch_off(&EffectSwitches::glow_effects);
    EXPECT_EQ(glowing.graphicsEffect(), nullptr);
    // A widget holds one graphics effect and deletes the old one when another is set. The card's
    // slot is empty while the glow is off, so this replaces no shadow. When the glow returns, the
    // card has to notice the foreign effect, or setting a shadow would destroy it.
    faded.setGraphicsEffect(own);

    interface_effects().set({});
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(glowing.graphicsEffect());
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->blurRadius(), 28);
    EXPECT_EQ(plain.graphicsEffect(), nullptr) << "a card without the glow option stays plain";
    EXPECT_EQ(faded.graphicsEffect(), own) << "an effect of someone else's is left alone";

    switch_off(&EffectSwitches::glow_effects);
    // This card gets no change signal after it is built, so it has to read the switch while it is
    // constructed.
    GlassCard built_while_off;
    EXPECT_EQ(built_while_off.graphicsEffect(), nullptr);
    EXPECT_EQ(faded.graphicsEffect(), own);
}

TEST_F(EffectsTest, HoverFollowsItsSwitchOnButtonsAndBarIcons) {
    // The three points are the local, scene and global position. Sending events by hand needs
    // neither a shown window nor a real pointer.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QEvent leave(QEvent::Leave);

    ModernButton button("Go");
    switch_off(&EffectSwitches::animations);
    QApplication::sendEvent(&button, &enter);
    // sendEvent returns once the widget has handled the event, and no event loop runs before this
    // check, so an animated scale could not have reached 1.03 yet.
    EXPECT_EQ(button.get_scale(), 1.03) << "without animations the hover look comes at once";
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.get_scale(), 1.0);

    // switch_off keeps what was turned off before, so the defaults come back first. Otherwise
    // animations would still be off as well.
    interface_effects().set({});
    switch_off(&EffectSwitches::hover_effects);
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.get_scale(), 1.0);

    IconButton icon("home", "Dashboard");
    EXPECT_FALSE(icon.styleSheet().contains(":hover"));
    QApplication::sendEvent(&icon, &enter);
    EXPECT_EQ(icon.icon_color(), QColor("#A3A3A3"));
    // The icon built while hovering was off is kept, so its new style sheet and colour show that
    // it follows the change and does not just read the switch when built.
    interface_effects().set({});
    EXPECT_TRUE(icon.styleSheet().contains(":hover")) << "follows without a restart";
    QApplication::sendEvent(&icon, &enter);
    EXPECT_EQ(icon.icon_color(), QColor("#E5E5E5"));
}

TEST_F(EffectsTest, WithoutAnimationsABannerAppearsAndLeavesAtOnce) {
    switch_off(&EffectSwitches::animations);
    NotificationBanner banner("Hello");
    banner.fade_in();
    EXPECT_EQ(banner.opacity_effect()->opacity(), 1.0);
    bool gone = false;
    // The callback has to run before fade_out returns, since nothing processes events between this
    // call and the check of gone.
    banner.fade_out([&] { gone = true; });
    EXPECT_TRUE(gone);
    EXPECT_EQ(banner.opacity_effect()->opacity(), 0.0);
}

// A scroll area with a tall column, shown so its bars have a range.
struct TallArea {
    // The content is ten times as high as the area (3000 against 300), which leaves plenty to
    // scroll. setWidget hands it to the area, which deletes it.
    TallArea() {
        auto* content = new QWidget;
        content->setFixedHeight(3000);
        area.setWidget(content);
        area.resize(300, 300);
        area.show();
        QApplication::processEvents();
    }
    // One wheel notch is an angle delta of 120, so -1 sends -120 and scrolls down. The pixel delta
    // is left empty, and the event goes to the viewport, where a scroll area receives its wheel
    // input.
    void wheel(int notches) {
        QWheelEvent event(QPointF(50, 50), area.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, notches * 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(area.viewport(), &event);
    }
    QScrollArea area;
};

TEST_F(EffectsTest, WheelStepsGlideWhileSmoothScrollingIsOn) {
    install_smooth_scrolling();
    TallArea tall;
    QScrollBar* bar = tall.area.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    tall.wheel(-1);
    tall.wheel(-1);
    // Both steps are sent without waiting in between, so the bar is still short of the target
    // here. wait_until then gives the glide time to arrive.
    const int target = smooth_scroll_target(bar);
    EXPECT_GT(target, 0);
    EXPECT_LT(bar->value(), target) << "on its way, not there yet";
    EXPECT_TRUE(test::wait_until([&] { return bar->value() == target; }));

    switch_off(&EffectSwitches::smooth_scroll);
    tall.wheel(-1);
    EXPECT_GT(bar->value(), target) << "without smooth scrolling the step is made at once";
    // With no glide under way the target is simply where the bar stands.
    EXPECT_EQ(smooth_scroll_target(bar), bar->value());
}

TEST(ProgressDialog, ListsEachOutcomeOnlyWithDetailedOutput) {
    ProgressDialog dialog;
    // isVisibleTo tells whether the details would show if the dialog did. The dialog is not shown
    // here, so isVisible would be false in both cases.
    EXPECT_FALSE(dialog.details->isVisibleTo(&dialog));
    dialog.set_detailed_output(true);
    EXPECT_TRUE(dialog.details->isVisibleTo(&dialog));
    dialog.add_outcome("Disable Game DVR", TweakResult{true, "Applied successfully", "", false});
    dialog.add_outcome("Power Plan", TweakResult{false, "Script failed", "exit code 1", false});
    // The third field of a result goes in brackets after the message when it has text: "exit code
    // 1" appears for the failure, while the success with an empty field gets no brackets.
    EXPECT_EQ(dialog.outcome_lines(),
              (QStringList{QString::fromUtf8("✓ Disable Game DVR — Applied successfully"),
                           QString::fromUtf8("✕ Power Plan — Script failed (exit code 1)")}));
    EXPECT_EQ(dialog.details->toPlainText(), dialog.outcome_lines().join('\n'));
}

TEST(ApplyRun, TellsEachOutcomeUnderTheTweaksName) {
    // Declared first so that it is destroyed last, after the engine that runs against its fakes.
    FakeSystem system;
    TweakEngine engine;
    FakeTweakBehaviour failing;
    failing.apply_succeeds = false;
    engine.register_tweak(std::make_unique<FakeTweak>(fake_meta("good")));
    engine.register_tweak(std::make_unique<FakeTweak>(fake_meta("bad"), failing));
    QStringList told;
    run_apply(engine, {"good", "bad"}, false, false, {},
              [&](const QString& name, const TweakResult& result) {
                  // The name told is the tweak's display name, "Tweak good", not the id "good"
                  // that the run was given.
                  told << name + (result.success ? " ok" : " failed");
              });
    EXPECT_EQ(told, (QStringList{"Tweak good ok", "Tweak bad failed"}));
    told.clear();
    // This run bypasses run_apply and passes no report. A callback left behind in the engine would
    // add a line to told, and in other code could touch captured variables that are gone.
    engine.apply_tweaks({"good"}, false, false);
    EXPECT_TRUE(told.isEmpty()) << "the report ends with its run";
}

// As a base class the fakes outlive the page and engine built in the test body, and members such
// as runner can be used directly.
class DetailedOutputTest : public ::testing::TestWithParam<bool>, protected FakeSystem {};

TEST_P(DetailedOutputTest, TheTweaksPageShowsTheOutcomesWhenAsked) {
    ConfigManager config;
    config.reset();
    config.set(settings::show_detailed_output, GetParam());
    // The promise holds the apply script back, so the dialog can be looked at while the run is
    // still going.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto applied = std::make_shared<std::atomic<bool>>(false);
    // The handler owns copies of the future and the flag, so neither depends on the test's locals.
    // The apply script blocks until released; other scripts report DEFAULT before it has finished
    // and APPLIED afterwards.
    runner->set_handler([released, applied](const FakeProcessRunner::Call& call) {
        if (call.args.back() == "Slow-Apply") {
            released.wait();
            *applied = true;
            return FakeProcessRunner::exited(0, "APPLIED");
        }
        return FakeProcessRunner::exited(0, *applied ? "APPLIED" : "DEFAULT");
    });
    auto engine = std::make_shared<TweakEngine>();
    engine->register_tweak(std::make_unique<PowerShellTweak>(fake_meta("slow"), "Slow-Apply",
                                                             "Slow-Restore", "Check"));
    TweaksPage page(engine, config);
    QSignalSpy done(&page, &TweaksPage::apply_done);
    page.card("slow")->toggle->click();
    // A QPointer turns null if the dialog is deleted, which may happen once the run is over.
    QPointer<ProgressDialog> dialog = page.progress_dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->detailed_output(), GetParam());
    EXPECT_EQ(dialog->details->isVisible(), GetParam());
    QStringList lines;
    // The lines are copied at each text change because the dialog may be gone when apply_done
    // arrives. The connection is made before the release, so the outcome cannot slip past it.
    QObject::connect(dialog->details, &QPlainTextEdit::textChanged,
                     [&] { lines = dialog->outcome_lines(); });
    release.set_value();
    ASSERT_TRUE(done.wait(10000));
    ASSERT_EQ(lines.size(), 1) << "the outcome reached the dialog before it closed";
    EXPECT_EQ(lines[0], QString::fromUtf8("✓ Tweak slow — 'Tweak slow' applied."));
    config.reset();
}

INSTANTIATE_TEST_SUITE_P(Switch, DetailedOutputTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "on" : "off"; });

TEST(StartMinimized, TheWindowOpensMinimized) {
    FakeSystem system;
    ConfigManager config;
    config.reset();
    // The other four keys turn off steps that could come before or over the main window, so the
    // shell gets there without input from the test.
    config.update(Json{{"start_minimized", true},
                       {"check_admin_on_start", false},
                       {"show_loading_message", false},
                       {"show_login", false},
                       {"tutorial_done", true}});
    ThemeManager theme;
    StartupShell shell(AppServices{config, theme});
    QSignalSpy opened(&shell, &StartupShell::main_opened);
    shell.start();
    ASSERT_TRUE(opened.wait(30000));
    ASSERT_NE(shell.main_window(), nullptr);
    // The window state is a set of flags, so the test picks out the minimized one and does not
    // compare the whole value.
    EXPECT_TRUE(shell.main_window()->windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(shell.isVisible());
    shell.main_window()->close();
    config.reset();
}

}  // namespace
}  // namespace keldo
