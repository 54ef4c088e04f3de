/*
 * Drives the tweaks page as a user would, against a fake system, and checks what reaches the
 * cards, the notices, the history, the registry and the backups. A test registers tweaks with the
 * engine, and the first call of page() or card() builds the page over them. Clicks start runs and
 * restores that finish in the background, so the tests wait for the page's done signals before
 * reading results. Later fixtures add twenty tweaks for Quick Optimize and forty for the grid,
 * which binds widgets only to cards near the view.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>

#include "core/config_manager.h"
#include "core/strings.h"
#include "core/tweak_engine.h"
#include "fake_message_boxes.h"
#include "fake_system.h"
#include "platform/admin.h"
#include "platform/registry.h"
#include "support/fake_admin.h"
#include "support/fake_process_runner.h"
#include "support/fake_tweak.h"
#include "tweaks/powershell_tweak.h"
#include "tweaks/registry_helpers.h"
#include "tweaks/registry_tweak.h"
#include "tweaks/registry_value.h"
#include "tweaks/state_reader.h"
#include "ui/pages/tweaks_page.h"
#include "ui/style/theme_manager.h"
#include "ui/support/background.h"
#include "ui/support/wait_until.h"
#include "ui/tweaks/progress_dialog.h"
#include "ui/tweaks/tweak_card.h"
#include "ui/tweaks/tweak_card_grid.h"
#include "ui/tweaks/undo_all_run.h"
#include "ui/widgets/modern_button.h"

namespace keldo {
namespace {

using testing::fake_meta;
using testing::FakeAdmin;
using testing::FakeMessageBoxes;
using testing::FakeProcessRunner;
using testing::FakeSystem;
using testing::FakeTweak;
using testing::FakeTweakBehaviour;

// The tests' registry values live under this key and are mostly named after the tweak's id, so
// each tweak has a value of its own unless a test makes two share one.
constexpr const char* kKey = "Software\\KeldoPageTest";

// A real registry tweak with one DWORD that is 1 when applied. Reading the value named by the id
// therefore tells whether the tweak took effect, without asking the page.
std::unique_ptr<RegistryTweak> registry_tweak(const std::string& id, bool restart = false) {
    TweakMeta meta = fake_meta(id);
    meta.restart_required = restart;
    return std::make_unique<RegistryTweak>(
        meta, std::vector<RegistryValue>{{"HKCU", kKey, id, 1, platform::kRegDword}});
}

// With apply_succeeds false the tweak reports a failed write while its state stays what the caller
// gave, so a test can have a failed tweak that still reads as applied.
std::unique_ptr<FakeTweak> fake_tweak(const std::string& id, TweakStatus state,
                                      bool apply_succeeds = true) {
    FakeTweakBehaviour behaviour;
    behaviour.state = state;
    behaviour.apply_succeeds = apply_succeeds;
    return std::make_unique<FakeTweak>(fake_meta(id), behaviour);
}

using Notice = std::pair<QString, QString>;  // message, level

// The tool is compared first, so args.back() is evaluated only for PowerShell calls, which must
// carry at least one argument.
bool creates_restore_point(const FakeProcessRunner::Call& call) {
    return call.tool == platform::Tool::PowerShell &&
           call.args.back().find("Checkpoint-Computer") != std::string::npos;
}

// Combines the fake system with an engine and a lazily built page. Base classes are destroyed
// last, so the fakes outlive the engine and the page that use them.
class TweaksPageTest : public ::testing::Test, protected FakeSystem {
protected:
    // A system on which restore points are made; no other tool is there.
    TweaksPageTest() {
        config.reset();
        runner->set_handler([](const FakeProcessRunner::Call& call) {
            return creates_restore_point(call) ? FakeProcessRunner::exited(0, "SUCCESS")
                                               : FakeProcessRunner::not_started();
        });
    }
    // The page's checks after a run read the engine, which goes before the fakes do.
    ~TweaksPageTest() override {
        // The page goes first so that it can start no further work, then the work already under
        // way is given up to 30 seconds while engine and fakes still exist.
        page_.reset();
        wait_for_background_work(30000);
    }

    // The page, built after the test has registered its tweaks.
    TweaksPage& page() {
        // Built on the first call and kept afterwards. A tweak registered later than that is not
        // among the ones the page was built with, so tests register first.
        if (!page_) {
            // The shared pointer has a deleter that does nothing, because the engine is a member
            // of the fixture and must not be deleted by the page.
            page_ = std::make_unique<TweaksPage>(
                std::shared_ptr<TweakEngine>(&engine, [](TweakEngine*) {}), config);
            // Notices are stored in the order they arrive, which lets tests compare whole lists as
            // well as the first or last entry.
            QObject::connect(page_.get(), &TweaksPage::notify,
                             [this](const QString& m, const QString& l) {
                                 notices.push_back({m, l});
                             });
            QObject::connect(page_.get(), &TweaksPage::history_line,
                             [this](const QString& line) { history << line; });
        }
        return *page_;
    }

    // Dereferences the page's answer without a check, so the id has to be that of a registered
    // tweak. The call also builds the page if it does not exist yet.
    TweakCard& card(const char* id) { return *page().card(QString::fromLatin1(id)); }

    // Call this after the action that started the run. The busy check catches a run that never
    // began, which would otherwise show up only as a wait of ten seconds. A failed ASSERT here
    // leaves this helper but not the test that called it.
    void wait_for_run() {
        QSignalSpy done(&page(), &TweaksPage::apply_done);
        ASSERT_TRUE(page().apply_busy());
        ASSERT_TRUE(done.wait(10000));
        // Objects handed to deleteLater are destroyed now, so that a test can check right after
        // the run that the progress dialog is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The counterpart for restores: it must follow the click that starts one, and the spy is
    // attached while the restore is still running.
    void wait_for_restore() {
        QSignalSpy done(&page(), &TweaksPage::restore_done);
        ASSERT_TRUE(page().restore_busy());
        ASSERT_TRUE(done.wait(10000));
    }

    // Members are destroyed in reverse order, so config and engine, declared before page_, outlive
    // the page that refers to them.
    ConfigManager config;
    TweakEngine engine;
    std::vector<Notice> notices;
    QStringList history;

private:
    std::unique_ptr<TweaksPage> page_;
};

TEST_F(TweaksPageTest, SwitchingACardOnAppliesItOffTheInterfaceThreadWithProgress) {
    engine.register_tweak(registry_tweak("reg_a"));
    // A second tweak that is left alone, so the count of one in the summary and in the history is
    // not simply the number of tweaks registered.
    engine.register_tweak(fake_tweak("other", TweakStatus::DEFAULT));
    TweakCard& target = card("reg_a");
    ASSERT_EQ(target.status_text(), QStringLiteral("Off"));

    target.toggle->click();

    // The run is under way and the interface is free: the dialog is up, the buttons wait.
    ASSERT_TRUE(page().apply_busy());
    // A QPointer turns null when its object is destroyed, which is how the check after the run can
    // tell that the dialog was disposed of.
    QPointer<ProgressDialog> dialog = page().progress_dialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Applying Optimizations"));
    EXPECT_FALSE(page().apply_selected_button()->isEnabled());
    EXPECT_FALSE(page().quick_button()->isEnabled());
    // The dialog no longer exists after the run, so the bar's values are collected as they change
    // instead of being read at the end.
    QList<int> bar_values;
    QObject::connect(dialog->bar, &QProgressBar::valueChanged,
                     [&](int value) { bar_values << value; });

    wait_for_run();

    EXPECT_TRUE(boxes->boxes.empty()) << "one tweak needs no confirmation";
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], Notice("✓  1 tweak applied successfully.", "success"));
    EXPECT_TRUE(bar_values.contains(100));
    EXPECT_FALSE(dialog) << "the dialog is disposed of after the run";
    EXPECT_TRUE(page().apply_selected_button()->isEnabled());
    EXPECT_EQ(target.status_text(), QStringLiteral("Applied"));
    EXPECT_TRUE(target.is_selected());
    // The registry itself is read here, so the result does not rest on what the card says.
    EXPECT_EQ(read_registry("HKCU", kKey, "reg_a"), Json(1));
    EXPECT_EQ(engine.backup().list_backups("reg_a").size(), 1u);
    EXPECT_EQ(history, QStringList{"Applied 1 tweak"});

    // Switching it off restores it, in the background as well.
    target.toggle->click();
    wait_for_restore();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1], Notice("Restored: Tweak reg_a", "success"));
    // The value did not exist before the run, so restoring removes it and the read gives null
    // rather than 0.
    EXPECT_EQ(read_registry("HKCU", kKey, "reg_a"), Json(nullptr));
    EXPECT_EQ(target.status_text(), QStringLiteral("Off"));
}

// One run with its expected outcome. The card states are listed in the page's card order, and the
// notices in the order they are raised.
struct RunRow {
    const char* name;
    std::vector<std::string> kinds;  // one per tweak: ok, ok_restart, fail, fail_applied, throws
    std::vector<Notice> notices;
    QStringList card_states;
    QString history;
};

// Adds the row parameter to the page fixture; TweaksPageTest already derives from ::testing::Test,
// so only the parameter interface is mixed in.
class TweaksPageRun : public TweaksPageTest, public ::testing::WithParamInterface<RunRow> {};

TEST_P(TweaksPageRun, OneSummaryAndEachCardShowsItsOwnOutcome) {
    const RunRow& row = GetParam();
    int n = 0;
    for (const std::string& kind : row.kinds) {
        // Ids count up from t0 in the order of the kinds, and the expected messages name the
        // tweaks by them.
        const std::string id = "t" + std::to_string(n++);
        if (kind == "ok" || kind == "ok_restart") {
            engine.register_tweak(registry_tweak(id, kind == "ok_restart"));
        } else if (kind == "throws") {
            FakeTweakBehaviour behaviour;
            behaviour.throw_on_apply = true;
            engine.register_tweak(std::make_unique<FakeTweak>(fake_meta(id), behaviour));
        } else {
            // Takes both remaining kinds. With "fail_applied" the state is APPLIED although
            // applying fails, so the card must end as "Applied" while the tweak is counted as
            // failed.
            engine.register_tweak(fake_tweak(
                id, kind == "fail_applied" ? TweakStatus::APPLIED : TweakStatus::DEFAULT, false));
        }
    }

    // The user takes in the tweaks already applied, so each kind of outcome is run.
    previews->answer = testing::FakeApplyPreview::Answer::Everything;
    // The answer to the preview has to be set before this click, since the run is expected to be
    // under way as soon as the click returns.
    page().quick_button()->click();
    wait_for_run();

    // Compares the whole list, so an additional notice or a different order fails as well as a
    // wrong text.
    EXPECT_EQ(notices, row.notices);
    QStringList shown;
    for (const QString& id : page().card_order()) {
        shown << page().card(id)->status_text();
    }
    EXPECT_EQ(shown, row.card_states);
    EXPECT_EQ(history, QStringList{row.history});
}

// In "mixed", t0 writes its value and t1 fails, giving "1 applied, 1 failed." and then a second
// notice with the reason. In "all_fail" the three reasons are joined in one notice, and a thrown
// error appears there as "Error applying" with the tweak's name. A restart is mentioned after the
// success notice, not in place of it.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, TweaksPageRun,
    ::testing::Values(RunRow{"all_succeed",
                             {"ok", "ok"},
                             {{"✓  2 tweaks applied successfully.", "success"}},
                             {"Applied", "Applied"},
                             "Applied 2 tweaks"},
                      RunRow{"mixed",
                             {"ok", "fail"},
                             {{"1 applied, 1 failed.", "warning"},
                              {"Not applied: Tweak t1 — Failed to write: somewhere", "warning"}},
                             {"Applied", "Off"},
                             "Applied 1 tweak, 1 failed"},
                      // Failed tweaks show the state read after the run, not "Applied".
                      RunRow{"all_fail",
                             {"fail", "fail_applied", "throws"},
                             {{"Done — nothing applied.", "error"},
                              {"Not applied: Tweak t0 — Failed to write: somewhere; Tweak t1 — "
                               "Failed to write: somewhere; Tweak t2 — Error applying 'Tweak t2'",
                               "warning"}},
                             {"Off", "Applied", "Off"},
                             "Applied 0 tweaks, 3 failed"},
                      RunRow{"restart",
                             {"ok_restart"},
                             {{"✓  1 tweak applied successfully.", "success"},
                              {"Restart recommended for some tweaks.", "warning"}},
                             {"Applied"},
                             "Applied 1 tweak"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweaksPageTest, DuringARunRestoresAndSecondRunsAreRefused) {
    std::promise<void> release;
    // A shared_future can be copied into the handler, which a plain future cannot. If an ASSERT
    // leaves the test early, destroying the promise also makes the future ready, so the waiting
    // worker is let go.
    std::shared_future<void> released = release.get_future().share();
    // Atomic because the handler may be called from a background thread while another one reads
    // the flag, and shared so that it lives as long as the handler does.
    auto applied_now = std::make_shared<std::atomic<bool>>(false);
    runner->set_handler([released, applied_now](const FakeProcessRunner::Call& call) {
        if (creates_restore_point(call)) return FakeProcessRunner::exited(0, "SUCCESS");
        if (call.args.back().find("Slow-Apply") != std::string::npos) {
            // Holds the apply step, and with it the whole run, until the test sets the promise.
            // The flag is raised only afterwards, so a state check before that still answers
            // DEFAULT.
            released.wait();
            *applied_now = true;
            return FakeProcessRunner::exited(0, "APPLIED");
        }
        return FakeProcessRunner::exited(0, *applied_now ? "APPLIED" : "DEFAULT");
    });
    engine.register_tweak(std::make_unique<PowerShellTweak>(fake_meta("slow"), "Slow-Apply",
                                                            "Slow-Restore", "Check-State"));
    auto applied = fake_tweak("applied", TweakStatus::APPLIED);
    // The log is kept before the tweak is moved into the engine, because the unique_ptr is empty
    // after the move.
    auto applied_log = applied->log;
    engine.register_tweak(std::move(applied));
    auto idle = fake_tweak("idle", TweakStatus::DEFAULT);
    auto idle_log = idle->log;
    engine.register_tweak(std::move(idle));

    // Starts the run that stays open for the rest of the test; everything up to
    // release.set_value() happens while it is in progress.
    card("slow").toggle->click();
    ASSERT_TRUE(page().apply_busy());

    card("applied").toggle->click();  // restore refused: nothing restored, nothing said
    EXPECT_TRUE(applied_log->restores.empty());
    EXPECT_TRUE(notices.empty());

    card("idle").toggle->click();  // a second run is refused and the switch goes back
    // The click had turned the switch on, so both the switch and the page's selection must be put
    // back after the refusal.
    EXPECT_FALSE(card("idle").is_selected());
    EXPECT_FALSE(page().selected().contains("idle"));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].second, QStringLiteral("warning"));

    // Must come before wait_for_run, which would otherwise wait for a run that cannot end.
    release.set_value();
    wait_for_run();
    // The refusal left a warning in the list, so the run's own notice is looked for at the end.
    EXPECT_EQ(notices.back(), Notice("✓  1 tweak applied successfully.", "success"));
    // The refused run must not have been queued either: after the first run has ended, the idle
    // tweak still has no apply.
    EXPECT_EQ(idle_log->applies, 0);
    EXPECT_TRUE(applied_log->restores.empty());
}

TEST_F(TweaksPageTest, ASlowRestoreLeavesTheInterfaceRespondingAndEndsWithTheTrueState) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto restored_now = std::make_shared<std::atomic<bool>>(false);
    // The check script answers APPLIED until the restore script has been released and DEFAULT from
    // then on, like a tool whose effect appears only when it finishes.
    runner->set_handler([released, restored_now](const FakeProcessRunner::Call& call) {
        if (call.args.back().find("Slow-Restore") != std::string::npos) {
            released.wait();
            *restored_now = true;
            return FakeProcessRunner::exited(0, "");
        }
        return FakeProcessRunner::exited(0, *restored_now ? "DEFAULT" : "APPLIED");
    });
    engine.register_tweak(std::make_unique<PowerShellTweak>(fake_meta("slow"), "Slow-Apply",
                                                            "Slow-Restore", "Check-State"));
    engine.register_tweak(fake_tweak("idle", TweakStatus::DEFAULT));
    ASSERT_EQ(card("slow").status_text(), QStringLiteral("Applied"));

    card("slow").toggle->click();
    // The click returns while the restore script is still blocked, so the restore cannot be
    // running on the interface thread.
    ASSERT_TRUE(page().restore_busy());
    EXPECT_TRUE(page().busy());
    EXPECT_FALSE(page().quick_button()->isEnabled());

    // The tool hangs, yet the interface thread goes on serving its timers.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(10);
    // Five ticks of a 10 ms timer normally take about 50 ms; the 5 seconds leave room for a slow
    // machine.
    ASSERT_TRUE(test::wait_until([&] { return ticks >= 5; }, 5000));
    // The restore is still open after the ticks, which shows that they were served during it and
    // not after it.
    EXPECT_TRUE(page().restore_busy());

    card("idle").toggle->click();  // nothing else runs meanwhile
    // A refused apply must turn the switch back, or the card would show on for a tweak that was
    // not applied.
    EXPECT_FALSE(card("idle").is_selected());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0],
              Notice("A tweak is being restored — try again when it has finished.", "warning"));

    release.set_value();
    wait_for_restore();
    EXPECT_EQ(notices.back(), Notice("Restored: Tweak slow", "success"));
    // The check script now answers DEFAULT, so "Off" here comes from a new reading and not from
    // the click alone.
    EXPECT_EQ(card("slow").status_text(), QStringLiteral("Off")) << "read again afterwards";
    EXPECT_FALSE(card("slow").is_selected());
    EXPECT_TRUE(page().quick_button()->isEnabled());
    EXPECT_TRUE(page().subtitle_text().startsWith("2 tweaks in all categories, 0 currently"));
}

TEST_F(TweaksPageTest, AfterARunACardThatSharesAnAppliedValueFollowsTheSystem) {
    // Two tweaks that write the same value: applying one applies the other as well.
    engine.register_tweak(registry_tweak("first"));
    // The twin has its own id but writes the value named "first", so both tweaks read the same
    // registry value to find their state.
    engine.register_tweak(std::make_unique<RegistryTweak>(
        fake_meta("twin"),
        std::vector<RegistryValue>{{"HKCU", kKey, "first", 1, platform::kRegDword}}));
    ASSERT_EQ(card("twin").status_text(), QStringLiteral("Off"));

    // Each names the other, and the summary counts what the run turned on.
    EXPECT_EQ(card("first").note_text(),
              QStringLiteral("Shares its setting with: Tweak twin (System)"));
    EXPECT_EQ(card("twin").note_text(),
              QStringLiteral("Shares its setting with: Tweak first (System)"));
    card("first").toggle->click();
    wait_for_run();
    // Only "first" was run, yet the twin's value is now 1, so its card has to follow although it
    // took no part in the run.
    EXPECT_EQ(card("twin").status_text(), QStringLiteral("Applied"));
    EXPECT_TRUE(card("twin").is_selected()) << "switch and label agree";
    EXPECT_TRUE(page().subtitle_text().startsWith("2 tweaks in all categories, 2 currently"));
    // The summary keeps the two apart: one tweak applied by the run, and one more that became
    // active through the shared value.
    EXPECT_EQ(notices,
              (std::vector<Notice>{
                  {"✓  1 applied — 1 more now active because it shares the setting.", "success"}}));

    // Restoring removes the shared value, which turns both tweaks off, so the active count falls
    // from 2 to 0.
    card("first").toggle->click();
    wait_for_restore();
    EXPECT_EQ(card("twin").status_text(), QStringLiteral("Off"));
    EXPECT_FALSE(card("twin").is_selected());
    EXPECT_TRUE(page().subtitle_text().startsWith("2 tweaks in all categories, 0 currently"));
}

// A restore point that was asked for and not made is said in the run's summary, as a warning;
// the tweaks are applied all the same.
TEST_F(TweaksPageTest, ARestorePointThatWasNotMadeIsReported) {
    // The script ends with exit code 0 and only its output tells of the failure, so the text has
    // to be read to notice that no restore point exists.
    runner->set_handler([](const FakeProcessRunner::Call& call) {
        return creates_restore_point(call)
                   ? FakeProcessRunner::exited(0, "ERROR: System Restore is turned off.")
                   : FakeProcessRunner::not_started();
    });
    engine.register_tweak(registry_tweak("reg_a"));
    card("reg_a").toggle->click();
    wait_for_run();
    EXPECT_EQ(notices,
              (std::vector<Notice>{{"✓  1 tweak applied successfully.", "success"},
                                   {"No restore point was made: Could not create restore point: "
                                    "ERROR: System Restore is turned off.",
                                    "warning"}}));
    EXPECT_EQ(card("reg_a").status_text(), QStringLiteral("Applied"));
}

// Apply selected leaves what is in effect alone and says so when nothing else is selected.
TEST_F(TweaksPageTest, ApplySelectedSkipsWhatIsAlreadyApplied) {
    auto applied = fake_tweak("on", TweakStatus::APPLIED);
    auto applied_log = applied->log;
    engine.register_tweak(std::move(applied));
    auto off = fake_tweak("off", TweakStatus::DEFAULT);
    auto off_log = off->log;
    engine.register_tweak(std::move(off));
    // The selection is empty although the card of "on" has its switch on: the page's set holds
    // what was chosen on the page, not what is in effect.
    ASSERT_EQ(page().selected(), QSet<QString>{});
    ASSERT_TRUE(card("on").is_selected());
    // The signal is emitted directly because a click on this card would switch it off and ask for
    // a restore.
    emit card("on").selection_changed(QStringLiteral("on"), true);

    page().apply_selected_button()->click();
    EXPECT_EQ(notices, (std::vector<Notice>{{"The selected tweaks are already applied — nothing "
                                             "to apply.",
                                             "warning"}}));
    EXPECT_FALSE(page().apply_busy());

    notices.clear();
    // Selects the tweak without running it: clicking the switch would also emit apply_clicked and
    // start a run of its own.
    emit card("off").selection_changed(QStringLiteral("off"), true);
    page().apply_selected_button()->click();
    wait_for_run();
    // "on" is still selected during this run, so a count of zero shows that it was skipped and not
    // merely absent.
    EXPECT_EQ(applied_log->applies, 0);
    EXPECT_EQ(off_log->applies, 1);
    EXPECT_EQ(notices.front(), Notice("✓  1 tweak applied successfully.", "success"));
}

// A tweak that only records a choice says so on its card and to a screen reader, and the
// counts tell those apart.
TEST_F(TweaksPageTest, APreferenceOnlyTweakIsMarkedAndCountedApart) {
    // Both tweaks write one DWORD of 1 to the current user's registry; what sets this one apart is
    // the key it writes under.
    engine.register_tweak(std::make_unique<RegistryTweak>(
        fake_meta("pref"), std::vector<RegistryValue>{{"HKCU", "Software\\VudavoReravuzid\\Markers",
                                                       "pref", 1, platform::kRegDword}}));
    engine.register_tweak(registry_tweak("real"));
    EXPECT_TRUE(card("pref").preference_only());
    EXPECT_EQ(card("pref").note_text(),
              QStringLiteral("Records a preference only — changes nothing in Windows"));
    ASSERT_NE(card("pref").note_lbl, nullptr);
    EXPECT_EQ(card("pref").note_lbl->objectName(), QStringLiteral("TweakNote"));
    EXPECT_EQ(card("pref").accessibleName(),
              QStringLiteral("Tweak pref (records a preference only)"));
    // A card without a note has no label for it, so code that uses note_lbl must expect a null
    // pointer.
    EXPECT_EQ(card("real").note_lbl, nullptr) << "no note where there is nothing to say";
    EXPECT_EQ(card("real").accessibleName(), QStringLiteral("Tweak real"));

    card("pref").toggle->click();
    // Each run has to end before the next click, because a second run is refused while one is in
    // progress.
    wait_for_run();
    card("real").toggle->click();
    wait_for_run();
    // A preference counts as active like any other tweak and is then named apart: two active, one
    // of them a preference.
    EXPECT_TRUE(page().subtitle_text().startsWith(
        "2 tweaks in all categories, 2 currently active, 1 of them preferences only."))
        << page().subtitle_text().toStdString();
}

TEST_F(TweaksPageTest, QuickOptimizeLeavesTheSwitchOfAnAppliedTweakOutsideTheSetOn) {
    // Only this tweak is marked as recommended, so "already" stays outside the set that Quick
    // Optimize chooses while its switch is on.
    auto recommended = fake_meta("chosen");
    recommended.recommended = true;
    engine.register_tweak(std::make_unique<FakeTweak>(recommended, FakeTweakBehaviour{}));
    engine.register_tweak(fake_tweak("already", TweakStatus::APPLIED));
    ASSERT_TRUE(card("already").is_selected());

    page().quick_button()->click();
    wait_for_run();
    EXPECT_EQ(card("already").status_text(), QStringLiteral("Applied"));
    EXPECT_TRUE(card("already").is_selected()) << "never Applied with its switch off";
}

TEST_F(TweaksPageTest, AFailedTweaksCardCarriesItsErrorAsItsTooltip) {
    engine.register_tweak(fake_tweak("broken", TweakStatus::DEFAULT, false));
    card("broken").toggle->click();
    wait_for_run();
    // The tooltip holds the bare error, without the tweak's name that the summary notice puts
    // before it.
    EXPECT_EQ(card("broken").toolTip(), QStringLiteral("Failed to write: somewhere"));
}

TEST_F(TweaksPageTest, SearchFiltersTheCategoryAndTheCountsFollow) {
    engine.register_tweak(std::make_unique<FakeTweak>(fake_meta("net_tcp", "Network")));
    engine.register_tweak(std::make_unique<FakeTweak>(fake_meta("net_dns", "Network")));
    // This tweak has "TCP" in neither its id nor its category, so it can be found only through
    // what it changes.
    TweakMeta described = fake_meta("sys_other", "System");
    described.what_it_changes = "TCP window scaling";
    engine.register_tweak(std::make_unique<FakeTweak>(described, FakeTweakBehaviour{}));
    page().resize(900, 512);  // the narrowest the window lets it be
    page().show();
    // Lets the layout settle before the field's position is taken as the reference for the check
    // further down.
    QCoreApplication::processEvents();
    const QRect field = page().search_field()->geometry();

    page().search_field()->setText("TCP");  // by id, name or what it changes, any case
    EXPECT_EQ(page().stats_text(), QStringLiteral("Showing 2 tweaks"));
    EXPECT_TRUE(card("net_tcp").isVisible());
    EXPECT_FALSE(card("net_dns").isVisible());
    EXPECT_TRUE(card("sys_other").isVisible());

    // The category narrows the search instead of replacing it: of the two matches only net_tcp is
    // in Network, so one remains.
    page().category_button("Network")->click();
    EXPECT_EQ(page().stats_text(), QStringLiteral("Showing 1 tweak"));
    EXPECT_TRUE(page().subtitle_text().startsWith("1 tweak matches “TCP” in Network, 0 currently"));

    // No match: the page says what was searched where, and the field stays where it was.
    page().search_field()->setText("<b>zzz</b>");
    // The tags come back exactly as typed, so the search text is treated as plain text and not as
    // markup.
    EXPECT_EQ(page().stats_text(), QStringLiteral("No tweak matches “<b>zzz</b>” in Network."));
    EXPECT_TRUE(page().subtitle_text().startsWith("0 tweaks match “<b>zzz</b>” in Network"));
    page().category_button("All")->click();
    EXPECT_EQ(page().stats_text(),
              QStringLiteral("No tweak matches “<b>zzz</b>” in all categories."));
    // A layout change caused by the longer message is carried out now, before the field's geometry
    // is compared with the stored one.
    QCoreApplication::processEvents();
    EXPECT_EQ(page().search_field()->geometry(), field);
    page().category_button("Network")->click();
    page().search_field()->setText("TCP");

    page().search_field()->setFocus();
    QTest::keyClick(page().search_field(), Qt::Key_Escape);
    EXPECT_TRUE(page().search_field()->text().isEmpty());
    // Escape clears the text but leaves the category in place, so two of the three tweaks are
    // shown.
    EXPECT_EQ(page().stats_text(), QStringLiteral("Showing 2 tweaks"));
}

TEST_F(TweaksPageTest, ControlsHaveNamesAndDetailsIsAButton) {
    engine.register_tweak(fake_tweak("named", TweakStatus::APPLIED));
    EXPECT_EQ(card("named").toggle->accessibleName(), QStringLiteral("Tweak named: Applied"));
    EXPECT_EQ(card("named").info_btn->accessibleName(), QStringLiteral("Details: Tweak named"));
    // The policy is a set of flags, so the Tab bit is tested by itself and other ways of taking
    // focus are allowed.
    EXPECT_NE(card("named").info_btn->focusPolicy() & Qt::TabFocus, 0) << "reachable with Tab";
    QSignalSpy info(&card("named"), &TweakCard::info_clicked);
    card("named").info_btn->setFocus();
    // Space presses a focused button, which shows that the details can be opened from the
    // keyboard.
    QTest::keyClick(card("named").info_btn, Qt::Key_Space);
    EXPECT_EQ(info.count(), 1);
}

// The search and the five buttons beside the titles, below them, or in two rows: whatever the
// width and the language, each keeps its words whole and none lies over another.
TEST_F(TweaksPageTest, TheHeadersControlsKeepTheirWordsWholeInEitherLanguageAtAnyWidth) {
    engine.register_tweak(fake_tweak("named", TweakStatus::DEFAULT));
    // Styled as in the window: the sheet's fonts and paddings make the buttons wider, and the
    // search field is narrower than its fixed width asks for on Linux.
    struct SheetBack {
        // Takes the application's style sheet when the object is made and puts it back when the
        // test ends, also when an ASSERT ends it early, so later tests are not styled by this one.
        QString sheet = qApp->styleSheet();
        ~SheetBack() { qApp->setStyleSheet(sheet); }
    } sheet_back;
    qApp->setStyleSheet(ThemeManager().build_stylesheet());
    TweaksPage& shown = page();
    // Declared after the sheet's guard and so destroyed before it: first the language goes back,
    // then the style.
    struct BackToEnglish {
        ~BackToEnglish() {
            set_language("en");
            // Delivers the pending language events at once, so that the texts are switched back
            // here and not in the middle of a later test.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        }
    } back_to_english;
    for (const char* language : {"de", "en"}) {
        set_language(language);
        // Language events are posted rather than sent, so without this the page could still show
        // the previous language's words when it is measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        // The narrowest width comes again at the end, to check that the header folds back after it
        // has been wide.
        for (const int width : {900, 1066, 1280, 1600, 900}) {
            shown.resize(width, 512);
            shown.show();
            QCoreApplication::processEvents();
            // A widget cannot be made narrower than its minimum size, so a header that needs more
            // than 900 pixels fails here.
            ASSERT_EQ(shown.width(), width) << "the page fits the narrowest window";
            const std::vector<QWidget*> controls = {
                shown.search_field(),    shown.apply_selected_button(), shown.quick_button(),
                shown.undo_all_button(), shown.export_button(),         shown.import_button()};
            for (std::size_t i = 0; i < controls.size(); ++i) {
                const auto* button = qobject_cast<QPushButton*>(controls[i]);
                const QString name = button != nullptr ? button->text() : QStringLiteral("search");
                SCOPED_TRACE(::testing::Message()
                             << language << " " << width << " " << name.toStdString());
                // A control has to be as wide as it asks for, but not wider than its maximum: if
                // the hint were 260 and the maximum 220, then 220 would be enough.
                EXPECT_GE(controls[i]->width(),
                          std::min(controls[i]->sizeHint().width(), controls[i]->maximumWidth()));
                // Mapped to the page, because controls in different parent widgets have positions
                // that cannot be compared directly.
                const QRect own(controls[i]->mapTo(&shown, QPoint(0, 0)), controls[i]->size());
                EXPECT_TRUE(shown.rect().contains(own));
                // Starting at i + 1 compares each pair once, which makes 15 comparisons for the
                // six controls.
                for (std::size_t j = i + 1; j < controls.size(); ++j) {
                    const QRect other(controls[j]->mapTo(&shown, QPoint(0, 0)),
                                      controls[j]->size());
                    EXPECT_FALSE(own.intersects(other)) << "over " << j;
                }
            }
        }
    }
}

TEST_F(TweaksPageTest, ARunKeepsAsManyBackupsPerTweakAsTheSettingSays) {
    config.set(settings::backups_kept_per_tweak, 1);
    engine.register_tweak(registry_tweak("reg_pruned"));
    const auto folder = engine.backup().folder();
    // The folder may not exist before the first backup is written, and opening a file for writing
    // would not create it.
    std::filesystem::create_directories(folder);
    // The files are named by id and time stamp, as backups left by three earlier runs. With the
    // run's own there are four, of which two may remain although the setting is 1, because the
    // oldest is kept in addition.
    for (const char* stamp : {"20200101_000000", "20210101_000000", "20220101_000000"}) {
        std::ofstream(folder / ("reg_pruned_" + std::string(stamp) + ".json"))
            << R"({"tweak_id": "reg_pruned", "original_values": {}})";
    }
    card("reg_pruned").toggle->click();
    wait_for_run();
    EXPECT_EQ(engine.backup().list_backups("reg_pruned").size(), 2u)
        << "the oldest and the run's own, as the setting says";
}

TEST_F(TweaksPageTest, WithoutAutomaticBackupsARunWritesNone) {
    // Only backups are turned off; restore points stay on, so the run still goes through that
    // step.
    config.update(Json{{"auto_backup", false}, {"auto_restore_point", true}});
    engine.register_tweak(registry_tweak("reg_unsaved"));
    // The backup folder is shared by the whole test run.
    const auto before = engine.backup().list_backups("reg_unsaved").size();
    card("reg_unsaved").toggle->click();
    wait_for_run();
    // Without a backup the tweak is still applied; the setting turns off the saving and not the
    // run.
    EXPECT_EQ(read_registry("HKCU", kKey, "reg_unsaved"), Json(1));
    EXPECT_EQ(engine.backup().list_backups("reg_unsaved").size(), before);
}

TEST_F(TweaksPageTest, AFailedRestoreSaysSoAndTheCardKeepsShowingTheTruth) {
    FakeTweakBehaviour stuck;
    stuck.state = TweakStatus::APPLIED;
    // The restore throws and the state stays APPLIED, so the reading taken afterwards must bring
    // the card back from "Restoring…" to "Applied".
    stuck.throw_on_restore = true;
    engine.register_tweak(std::make_unique<FakeTweak>(fake_meta("stuck"), stuck));
    ASSERT_EQ(card("stuck").status_text(), QStringLiteral("Applied"));

    card("stuck").toggle->click();
    // Checked before any event is processed: the card shows the restore as soon as the click
    // returns.
    EXPECT_EQ(card("stuck").status_text(), QStringLiteral("Restoring…"));
    EXPECT_FALSE(card("stuck").toggle->isEnabled()) << "the switch waits for the restore";
    wait_for_restore();
    EXPECT_TRUE(card("stuck").toggle->isEnabled());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], Notice("Restore failed: Tweak stuck", "error"));
    EXPECT_EQ(card("stuck").status_text(), QStringLiteral("Applied"));
    // The click had turned the switch off, so it has to be turned on again to agree with the
    // state.
    EXPECT_TRUE(card("stuck").is_selected());
    EXPECT_TRUE(page().subtitle_text().startsWith("1 tweak in all categories, 1 currently"));

    // A card that asks for a tweak the engine does not know.
    emit card("stuck").restore_clicked(QStringLiteral("gone"));
    // There is nothing to wait for here: an unknown id is answered at once and starts no restore.
    EXPECT_EQ(notices.back(), Notice("Unknown tweak: gone", "error"));
}

// Registers q0 to q19, of which q0 is not recommended. That leaves nineteen candidates, one more
// than Quick Optimize takes, so both the choice and its limit can be seen.
class QuickOptimizeTest : public TweaksPageTest {
protected:
    QuickOptimizeTest() {
        for (int i = 0; i < 20; ++i) {
            auto tweak = std::make_unique<FakeTweak>(
                [&] {
                    TweakMeta meta = fake_meta("q" + std::to_string(i));
                    meta.recommended = i != 0;  // the first is left out of the set
                    return meta;
                }(),
                FakeTweakBehaviour{});
            // The log is shared with the tweak and is stored before the tweak is moved into the
            // engine; logs[i] therefore belongs to the tweak with number i.
            logs.push_back(tweak->log);
            engine.register_tweak(std::move(tweak));
        }
    }

    // Counts the switches through the page's card order, which covers the cards whether or not the
    // selection set knows them.
    int switched_on() {
        int on = 0;
        for (const QString& id : page().card_order()) {
            on += page().card(id)->is_selected() ? 1 : 0;
        }
        return on;
    }

    std::vector<std::shared_ptr<testing::FakeTweakLog>> logs;
};

TEST_F(QuickOptimizeTest, CancelChangesNothing) {
    previews->answer = testing::FakeApplyPreview::Answer::Cancel;
    page().quick_button()->click();

    EXPECT_TRUE(boxes->boxes.empty());
    ASSERT_EQ(previews->requests.size(), 1u);
    EXPECT_EQ(previews->requests[0].title, QStringLiteral("Quick Optimize"));
    // Nineteen tweaks are recommended and the plan holds eighteen, so the limit already applies to
    // what the preview shows.
    EXPECT_EQ(previews->requests[0].plan.tweaks.size(), 18u);
    // Anything started by mistake gets time to finish, so that it would show in the checks below.
    wait_for_background_work(10000);
    EXPECT_EQ(switched_on(), 0);
    EXPECT_TRUE(page().selected().isEmpty());
    EXPECT_FALSE(page().apply_busy());
    EXPECT_EQ(page().progress_dialog(), nullptr);
    for (const auto& log : logs) EXPECT_EQ(log->applies, 0);
}

TEST_F(QuickOptimizeTest, GoingOnSwitchesAndAppliesTheFirstEighteenRecommended) {
    // Without rights the run still goes ahead, after a warning; the box is therefore the only
    // thing that this adds.
    admin->set_admin(false);
    page().quick_button()->click();

    // Without rights the warning comes first, then the preview.
    EXPECT_EQ(boxes->titles(), (QStringList{"Administrator required"}));
    ASSERT_EQ(previews->requests.size(), 1u);
    // The switches are on before the run has ended, so they follow the user's consent and not the
    // results.
    EXPECT_EQ(switched_on(), 18);
    EXPECT_EQ(page().selected().size(), 18);
    EXPECT_FALSE(page().card("q0")->is_selected());
    EXPECT_FALSE(page().card("q19")->is_selected());
    wait_for_run();
    for (int i = 0; i < 20; ++i) {
        // q0 is not recommended and q19 is the nineteenth candidate, so exactly q1 to q18 are
        // applied, once each.
        EXPECT_EQ(logs[i]->applies, (i >= 1 && i <= 18) ? 1 : 0) << "q" << i;
    }
}

TEST_F(QuickOptimizeTest, ThePreviewMentionsOnlyWhatWillHappen) {
    struct Row {
        bool backup, restore_point, admin;
    };
    // Each row changes settings and rights on the same page, so the preview has to look them up at
    // every click rather than when the page is built.
    for (const Row row : {Row{true, true, true}, Row{false, true, true}, Row{true, false, true},
                          Row{false, true, false}}) {
        SCOPED_TRACE(::testing::Message() << "backup " << row.backup << ", restore point "
                                          << row.restore_point << ", admin " << row.admin);
        config.update(Json{{"auto_backup", row.backup}, {"auto_restore_point", row.restore_point}});
        admin->set_admin(row.admin);
        // Drops the request of the previous row, so that the size check and requests[0] refer to
        // this click.
        previews->requests.clear();
        previews->answer = testing::FakeApplyPreview::Answer::Cancel;
        page().quick_button()->click();
        ASSERT_EQ(previews->requests.size(), 1u);
        const QString& text = previews->requests[0].intro;
        EXPECT_EQ(text.contains("A backup will be created automatically."), row.backup);
        EXPECT_TRUE(text.contains("Some changes may require a restart."));
        // A restore point needs the rights: without them none is promised.
        EXPECT_EQ(previews->requests[0].plan.restore_point, row.restore_point && row.admin);
        // Work left over from this click ends before the next row changes the settings and the
        // rights it may read.
        wait_for_background_work(10000);
    }
}

TEST_F(QuickOptimizeTest, WithoutConfirmationOnlyTheRightsWarningRemains) {
    config.set("confirm_before_apply", false);
    admin->set_admin(false);
    page().quick_button()->click();
    EXPECT_EQ(boxes->titles(), QStringList{"Administrator required"});
    // The setting removes the preview but not the warning about rights, and the run starts without
    // a further question.
    EXPECT_TRUE(previews->requests.empty());
    wait_for_run();
}

TEST_F(TweaksPageTest, ApplySelectedWithNothingSelectedOnlyWarns) {
    engine.register_tweak(fake_tweak("a", TweakStatus::DEFAULT));
    page().apply_selected_button()->click();
    EXPECT_EQ(notices, (std::vector<Notice>{{"No tweaks selected.", "warning"}}));
    // The warning takes the place of the run: no background work is started for an empty
    // selection.
    EXPECT_FALSE(page().apply_busy());
}

TEST_F(TweaksPageTest, CategoriesShowTheirCountsAndFilterTheCards) {
    auto gaming = [](const char* id, TweakStatus state) {
        FakeTweakBehaviour behaviour;
        behaviour.state = state;
        return std::make_unique<FakeTweak>(fake_meta(id, "Gaming"), behaviour);
    };
    engine.register_tweak(gaming("g1", TweakStatus::APPLIED));
    // Registered between the two gaming tweaks, so the counts and the filter have to go by
    // category and not by neighbouring positions.
    engine.register_tweak(std::make_unique<FakeTweak>(fake_meta("n1", "GPU NVIDIA")));
    engine.register_tweak(gaming("g2", TweakStatus::DEFAULT));

    // The button's text is built from two spaces, the name, four spaces and the number of tweaks
    // in the category.
    EXPECT_EQ(page().category_button("All")->text(), QStringLiteral("  All    3"));
    EXPECT_EQ(page().category_button("Gaming")->text(), QStringLiteral("  Gaming    2"));
    EXPECT_EQ(page().category_button("GPU NVIDIA")->text(), QStringLiteral("  GPU NVIDIA    1"));
    EXPECT_EQ(page().title_text(), QStringLiteral("Tune system"));
    EXPECT_TRUE(
        page().subtitle_text().startsWith("3 tweaks in all categories, 1 currently active."));

    page().category_button("Gaming")->click();

    EXPECT_EQ(page().active_category(), QStringLiteral("Gaming"));
    EXPECT_TRUE(page().category_button("Gaming")->isChecked());
    EXPECT_FALSE(page().category_button("All")->isChecked());
    EXPECT_EQ(page().title_text(), QStringLiteral("Gaming"));
    EXPECT_EQ(page().subtitle_text(),
              QStringLiteral("2 tweaks in this category, 1 currently active. Every change "
                             "reversible from your backup history."));
    EXPECT_EQ(page().stats_text(), QStringLiteral("Showing 2 tweaks"));
    // The page is not shown in this test, so isVisible() would be false for each card; isHidden()
    // tells only whether the filter hid it.
    EXPECT_FALSE(card("g1").isHidden());
    EXPECT_FALSE(card("g2").isHidden());
    EXPECT_TRUE(card("n1").isHidden());
}

TEST_F(TweaksPageTest, DetailsShowTheTweaksTexts) {
    TweakMeta meta = fake_meta("info", "System", true);
    // The angle brackets must arrive escaped in the box, where the text is HTML and a raw tag
    // would vanish from view.
    meta.why_it_exists = "Because <of> reasons";
    engine.register_tweak(std::make_unique<FakeTweak>(meta));

    // An id that the engine does not know opens no box.
    emit card("info").info_clicked(QStringLiteral("missing"));
    EXPECT_TRUE(boxes->boxes.empty());

    card("info").show();
    QTest::mouseClick(card("info").info_btn, Qt::LeftButton);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].title, QStringLiteral("Tweak Information"));
    const QString& html = boxes->boxes[0].text;
    EXPECT_TRUE(
        html.startsWith("<b>Tweak info</b><br><br><b>What it does:</b> Description of info"));
    EXPECT_TRUE(html.contains("<b>Why:</b> Because &lt;of&gt; reasons"));
    EXPECT_TRUE(
        html.contains("<b>Admin required:</b> Yes<br><b>Restart required:</b> No<br>"
                      "<b>Reversible:</b> Yes"));
    // Then what switching it on would do, from the same plan as a run's preview.
    EXPECT_TRUE(html.endsWith("<b>What it will change:</b><br>Runs its own apply step."))
        << html.toStdString();
}

TEST_F(TweaksPageTest, StatesReadElsewhereReachTheCardsAfterTheyAreBuilt) {
    auto applied = fake_tweak("a", TweakStatus::APPLIED);
    auto log = applied->log;
    engine.register_tweak(std::move(applied));
    engine.register_tweak(fake_tweak("b", TweakStatus::DEFAULT));

    // A separate page over the same engine, built in the mode where states are supplied
    // afterwards. It is a local object and so is destroyed before the fixture's engine.
    TweaksPage later(std::shared_ptr<TweakEngine>(&engine, [](TweakEngine*) {}), config,
                     StateSource::Later, {});
    EXPECT_EQ(log->state_reads, 0) << "the cards do not read for themselves";
    // Until a reading arrives the card shows "Off", although the tweak behind it is applied.
    EXPECT_EQ(later.card("a")->status_text(), QStringLiteral("Off"));

    later.show_states(read_states_in_parallel(engine.get_all()));
    // One read in total: the parallel reader asked the tweak once, and showing the result did not
    // ask again.
    EXPECT_EQ(log->state_reads, 1);
    EXPECT_EQ(later.card("a")->status_text(), QStringLiteral("Applied"));
    EXPECT_TRUE(later.card("a")->is_selected());
    EXPECT_TRUE(
        later.subtitle_text().startsWith("2 tweaks in all categories, 1 currently active."));
}

struct ProgressRow {
    const char* name;
    const char* message;
    int current;
    int total;
    const char* status;
    int bar;
};

class ProgressDialogUpdate : public ::testing::TestWithParam<ProgressRow> {};

TEST_P(ProgressDialogUpdate, StatusAndBar) {
    const ProgressRow& row = GetParam();
    ProgressDialog dialog;
    // Starts the bar at 40, a value that no row would compute, so that a bar left alone can be
    // told from one that was set.
    dialog.bar->setValue(40);
    dialog.update_progress(QString::fromUtf8(row.message), row.current, row.total);
    EXPECT_EQ(dialog.status->text(), QString::fromUtf8(row.status));
    EXPECT_EQ(dialog.bar->value(), row.bar);
}

// The share is cut to a whole percent: 2 of 3 gives 66, not 67. Results outside the range are held
// at its ends, so 5 of 2 gives 100 and -1 of 2 gives 0. The row with 2147483647 would overflow a
// 32-bit int when multiplied by 100. Without a total the bar keeps its 40, except that a
// "completed" message fills it.
INSTANTIATE_TEST_SUITE_P(
    Reports, ProgressDialogUpdate,
    ::testing::Values(ProgressRow{"share_truncated", "Applying: A", 2, 3, "Applying: A", 66},
                      ProgressRow{"no_total_keeps_bar", "Creating...", 0, 0, "Creating...", 40},
                      ProgressRow{"empty_message", "", 1, 4, "Working...", 25},
                      ProgressRow{"over_the_total_held", "Odd", 5, 2, "Odd", 100},
                      ProgressRow{"below_zero_held", "Odd", -1, 2, "Odd", 0},
                      ProgressRow{"far_over_the_total_held", "Odd", 2147483647, 1, "Odd", 100},
                      ProgressRow{"completed_any_case", "COMPLETED.", 0, 0, "COMPLETED.", 100}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- what the program changed -------------------------------------------------------------

// A card whose values Windows put back is marked, and says so to assistive tools; a card whose
// values were only partly put back reads "Partly applied".
TEST_F(TweaksPageTest, CardsOfTweaksChangedBackAreMarked) {
    engine.register_tweak(registry_tweak("back"));
    // Two values in one tweak, so that changing a single one leaves it neither wholly applied nor
    // wholly off.
    engine.register_tweak(std::make_unique<RegistryTweak>(
        fake_meta("part"),
        std::vector<RegistryValue>{{"HKCU", kKey, "part_a", 1, platform::kRegDword},
                                   {"HKCU", kKey, "part_b", 1, platform::kRegDword}}));
    engine.register_tweak(registry_tweak("holds"));
    // Applied through the engine before the page exists, so the page meets tweaks that were
    // applied earlier.
    ASSERT_EQ(engine.apply_tweaks({"back", "part", "holds"}, false).size(), 3u);
    // Writing 0 behind the engine's back stands for another program undoing the change; the
    // engine's record still says that the tweak was applied.
    ASSERT_TRUE(write_registry("HKCU", kKey, "back", 0));
    ASSERT_TRUE(write_registry("HKCU", kKey, "part_b", 0));

    page().show();
    // The check reports back through the event loop, so a spy attached after show() is still in
    // time for its signal.
    QSignalSpy checked(&page(), &TweaksPage::drift_checked);
    ASSERT_TRUE(checked.wait(10000));
    EXPECT_EQ(card("back").drift_text(), QStringLiteral("Changed back since you applied it"));
    EXPECT_TRUE(card("back").accessibleName().contains(
        QStringLiteral("Changed back since you applied it")));
    EXPECT_EQ(card("part").drift_text(), QStringLiteral("Partly changed back"));
    EXPECT_EQ(card("part").status_text(), QStringLiteral("Partly applied"));
    EXPECT_TRUE(card("holds").drift_text().isEmpty());
    EXPECT_EQ(card("holds").status_text(), QStringLiteral("Applied"));

    // Applying it again clears the mark.
    card("back").toggle->click();
    wait_for_run();
    // The same spy waits for a further signal, which here is the check made after the new run.
    ASSERT_TRUE(checked.wait(10000));
    EXPECT_TRUE(card("back").drift_text().isEmpty());
    // With the mark gone the accessible name is the bare title again, without the added words.
    EXPECT_EQ(card("back").accessibleName(), card("back").title_lbl->text());
    EXPECT_EQ(card("back").status_text(), QStringLiteral("Applied"));
}

TEST_F(TweaksPageTest, UndoAllChangesPreviewsThenRestoresEveryCard) {
    engine.register_tweak(registry_tweak("one"));
    engine.register_tweak(registry_tweak("two"));
    // "one" has a value of 7 beforehand and "two" has none, so the undo has to write an old value
    // back in one case and delete the value in the other.
    ASSERT_TRUE(write_registry("HKCU", kKey, "one", 7));
    engine.apply_tweaks({"one", "two"}, false);
    page().show();

    plans->answer = false;  // cancelled: nothing is written
    page().undo_all_button()->click();
    // The preview's plan is prepared in the background, so the test waits until it was shown and
    // the cancelled undo has ended.
    ASSERT_TRUE(
        test::wait_until([&] { return !plans->plans.empty() && !page().undo_busy(); }, 10000));
    ASSERT_EQ(plans->plans[0].tweaks.size(), 2u);
    EXPECT_EQ(plans->plans[0].tweaks[0].id, "two");  // the most recent first
    EXPECT_EQ(read_registry("HKCU", kKey, "one"), 1);

    plans->answer = true;
    // Attached before the click, so that the signal is caught however quickly the undo ends.
    QSignalSpy undone(&page(), &TweaksPage::undo_done);
    page().undo_all_button()->click();
    ASSERT_TRUE(undone.wait(10000));
    EXPECT_EQ(read_registry("HKCU", kKey, "one"), 7);
    EXPECT_TRUE(read_registry("HKCU", kKey, "two").is_null());
    // The value is 7 again, which is not the 1 that the tweak writes, so the tweak counts as off.
    EXPECT_EQ(card("one").status_text(), QStringLiteral("Off"));
    EXPECT_EQ(card("two").status_text(), QStringLiteral("Off"));
    EXPECT_NE(std::find(notices.begin(), notices.end(),
                        Notice{QStringLiteral("✓  2 tweaks restored to how they were."),
                               QStringLiteral("success")}),
              notices.end());
    // After the undo the engine lists nothing as applied, so a second undo would have nothing left
    // to restore.
    EXPECT_TRUE(engine.applied_entries().empty());
}

// ---- a page with more cards than fit on screen ----------------------------------------------

// The widget that shows `id` now, found without asking the page to bind one.
TweakCard* bound_widget(TweaksPage& page, const QString& id) {
    // Goes only through the widgets bound at the moment and gives null for a card without one.
    // Look a widget up again after scrolling, since it may by then show another card.
    for (TweakCard* card : page.card_grid()->bound_cards()) {
        if (card->tweak_id() == id) return card;
    }
    return nullptr;
}

// Forty cards in a 900 x 600 page: a few rows fit, every seventh card has a long description.
class TweaksPoolTest : public TweaksPageTest {
protected:
    TweaksPoolTest() {
        for (int i = 0; i < kCount; ++i) {
            // Ids have two digits, from p00 to p39, so a search for one id cannot match part of
            // another.
            TweakMeta meta = fake_meta(id_of(i));
            if (i % 7 == 0) {
                meta.description =
                    "A description long enough to wrap onto several lines of the "
                    "card, so that rows are not all of one height, " +
                    std::string(120, 'x');
            }
            engine.register_tweak(std::make_unique<FakeTweak>(meta));
        }
        // The size is set before the first showing, so the grid is laid out at once for the size
        // that the tests rely on.
        page().resize(900, 600);
        // The check of the applied tweaks that the first showing starts ends first.
        QSignalSpy checked(&page(), &TweaksPage::drift_checked);
        page().show();
        // EXPECT is used because GoogleTest's ASSERT macros return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(checked.wait(10000));
        QCoreApplication::processEvents();
    }

    static constexpr int kCount = 40;
    static std::string id_of(int i) { return (i < 10 ? "p0" : "p") + std::to_string(i); }
    static QString qid(int i) { return QString::fromStdString(id_of(i)); }

    QScrollBar* scroll_bar() { return page().cards_scroll()->verticalScrollBar(); }
    // Moving the bar and then processing events gives the grid the chance to bind widgets to the
    // cards that came into view.
    void scroll_to(int value) {
        scroll_bar()->setValue(value);
        QCoreApplication::processEvents();
    }
    // The card is on the visible part of the scroll area.
    bool on_screen(const QString& id) {
        TweakCard* card = bound_widget(page(), id);
        // A card that has no widget now counts as off screen, and so does one whose widget is
        // hidden by the filter.
        if (card == nullptr || !card->isVisible()) return false;
        // The position is translated into the viewport's coordinates, where the visible area
        // starts at 0, 0. A card that is only partly inside still counts as on screen.
        const QRect in_view(card->mapTo(page().cards_scroll()->viewport(), QPoint(0, 0)),
                            card->size());
        return page().cards_scroll()->viewport()->rect().intersects(in_view);
    }
};

TEST_F(TweaksPoolTest, OnlyTheCardsOnScreenAreWidgets) {
    // Fewer than 20 widgets for 40 cards: the number follows the view and not the catalog.
    EXPECT_LT(page().card_grid()->bound_cards().size(), kCount / 2);
    ASSERT_GT(scroll_bar()->maximum(), 0) << "the rows of all forty cards scroll";
    EXPECT_TRUE(on_screen(qid(0)));
    // The last card is far below the view and so has no widget at all, not merely a hidden one.
    EXPECT_EQ(bound_widget(page(), qid(kCount - 1)), nullptr);
    EXPECT_EQ(page().stats_text(), QStringLiteral("Showing 40 tweaks"));
    // Two per row in the catalog's order, and no two cards overlap.
    QRect previous;
    for (int i = 0; i < 6; ++i) {
        const TweakCard* card = bound_widget(page(), qid(i));
        ASSERT_NE(card, nullptr) << i;
        // An odd card stands beside the one before it, at the same height and further right. An
        // even one starts a new row below it: card 2 is compared with card 1.
        if (i % 2 == 1) {
            EXPECT_EQ(card->y(), previous.y()) << i;
            EXPECT_GT(card->x(), previous.right()) << i;
        } else if (i > 0) {
            EXPECT_GT(card->y(), previous.bottom()) << i;
        }
        previous = card->geometry();
    }
}

TEST_F(TweaksPoolTest, ACardScrolledAwayAndBackKeepsItsStateAndSelection) {
    bound_widget(page(), qid(0))->toggle->click();
    wait_for_run();
    // The tooltip is set on the widget and not through the page, so it must be saved when the
    // widget is taken for another card.
    bound_widget(page(), qid(1))->setToolTip(QStringLiteral("kept tip"));

    scroll_to(scroll_bar()->maximum());
    EXPECT_EQ(bound_widget(page(), qid(0)), nullptr) << "its widget went to another card";
    EXPECT_TRUE(on_screen(qid(kCount - 1)));
    // This widget may have served one of the first cards, so state, switch and tooltip are checked
    // for traces of them.
    TweakCard* last = bound_widget(page(), qid(kCount - 1));
    EXPECT_EQ(last->status_text(), QStringLiteral("Off"));
    EXPECT_FALSE(last->is_selected()) << "a reused widget carries nothing of its last card";
    EXPECT_TRUE(last->toolTip().isEmpty());

    scroll_to(0);
    // Looked up again, because after scrolling back the first card may be shown by a different
    // widget than before.
    TweakCard* first = bound_widget(page(), qid(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->status_text(), QStringLiteral("Applied"));
    EXPECT_TRUE(first->is_selected());
    EXPECT_EQ(first->toggle->accessibleName(), QStringLiteral("Tweak p00: Applied"));
    EXPECT_EQ(bound_widget(page(), qid(1))->toolTip(), QStringLiteral("kept tip"));
    EXPECT_TRUE(page().selected().contains(qid(0)));
}

TEST_F(TweaksPoolTest, ChangesToCardsOffScreenShowWhenTheyScrollIn) {
    // p38 is the left card of the last row, with p39 beside it, and has no widget at the start.
    const QString far = qid(kCount - 2);
    ASSERT_EQ(bound_widget(page(), far), nullptr);
    // State and mark are given to the page while the card has no widget, so they must be stored
    // with the card and put on the widget when it is bound.
    page().show_states({{far.toStdString(), StateReading{TweakStatus::APPLIED, {}}}});
    DriftSummary drift;
    drift.reports.push_back({far.toStdString(), "", DriftStatus::Reverted, {}});
    page().show_drift(drift);
    // The count already includes the card, which shows that it does not depend on widgets.
    EXPECT_TRUE(page().subtitle_text().contains("1 currently active"));
    QCoreApplication::processEvents();

    scroll_to(scroll_bar()->maximum());
    TweakCard* card = bound_widget(page(), far);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->status_text(), QStringLiteral("Applied"));
    EXPECT_TRUE(card->is_selected());
    EXPECT_EQ(card->drift_text(), QStringLiteral("Changed back since you applied it"));
    EXPECT_TRUE(card->accessibleName().contains(QStringLiteral("Changed back")));
    // The mark makes the card taller: its row leaves room for it.
    EXPECT_GE(card->height(), card->heightForWidth(card->width()));
    const TweakCard* below = bound_widget(page(), qid(kCount - 1));
    ASSERT_NE(below, nullptr);
    // p39 shares the last row with p38, so the taller card must not run into its neighbour.
    EXPECT_FALSE(card->geometry().intersects(below->geometry()));
}

TEST_F(TweaksPoolTest, ASearchForOneCardAndBack) {
    // Without the scroll bar the cards are wider; heights kept from the other width must not
    // be used at this one.
    auto each_card_fits = [&] {
        // Compares each visible card's height with what its text needs at its present width.
        // Hidden widgets are skipped, as their geometry may be left from an earlier use.
        for (TweakCard* card : page().card_grid()->bound_cards()) {
            if (!card->isVisible()) continue;
            EXPECT_GE(card->height(), card->heightForWidth(card->width()))
                << card->tweak_id().toStdString() << " at " << card->width();
        }
    };
    each_card_fits();
    // Measured while forty cards need the scroll bar, as the reference for the wider card below.
    const int with_bar = bound_widget(page(), qid(0))->width();
    bound_widget(page(), qid(3))->toggle->click();
    wait_for_run();
    // Scrolls away from the top first, so the search has to bring its single result into view from
    // another position.
    scroll_to(scroll_bar()->maximum() / 2);

    page().search_field()->setText(QStringLiteral("p17"));
    QCoreApplication::processEvents();
    EXPECT_EQ(page().stats_text(), QStringLiteral("Showing 1 tweak"));
    EXPECT_TRUE(on_screen(qid(17)));
    int visible = 0;
    // A widget may stay bound while hidden, so the visible ones are counted and not the size of
    // the list.
    for (TweakCard* card : page().card_grid()->bound_cards()) visible += card->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 1);
    EXPECT_GT(bound_widget(page(), qid(17))->width(), with_bar) << "no scroll bar: wider cards";
    each_card_fits();

    page().search_field()->clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(page().stats_text(), QStringLiteral("Showing 40 tweaks"));
    // The scroll bar is back and the cards are narrower again, so heights taken at the wider width
    // would cut off wrapped text.
    each_card_fits();
    scroll_to(0);
    ASSERT_TRUE(on_screen(qid(3)));
    // p03 was applied before the search and then filtered out, and its state must have outlasted
    // both.
    EXPECT_EQ(bound_widget(page(), qid(3))->status_text(), QStringLiteral("Applied"));
    EXPECT_TRUE(on_screen(qid(2)));
    EXPECT_LT(page().card_grid()->bound_cards().size(), kCount / 2);
}

TEST_F(TweaksPoolTest, TheFocusedCardKeepsItsWidgetAndTheFocusWhileScrolledAway) {
    // The pointer is kept on purpose: the test is about this very widget staying with its card.
    QWidget* focused = bound_widget(page(), qid(1))->toggle;
    focused->setFocus(Qt::OtherFocusReason);
    scroll_to(scroll_bar()->maximum());
    EXPECT_FALSE(on_screen(qid(1)));
    // The window's focus widget is asked, which is remembered even when the window is not the
    // active one, as can happen in a test run.
    EXPECT_EQ(page().window()->focusWidget(), focused);
    scroll_to(0);
    ASSERT_NE(bound_widget(page(), qid(1)), nullptr);
    // The same pointer as before: the focused widget was not handed to another card, which would
    // have taken the keyboard focus along.
    EXPECT_EQ(bound_widget(page(), qid(1))->toggle, focused);
    EXPECT_EQ(page().window()->focusWidget(), focused);
}

// Tab from outside the cards reaches whichever bound card comes first in Qt's focus chain,
// which after a scroll may be one above or below the view: it enters at the first card in
// view instead, and Shift+Tab at the last.
TEST_F(TweaksPoolTest, TabFromOutsideEntersAtTheFirstCardInViewAndShiftTabAtTheLast) {
    // Starts in the middle, so that there are cards both above and below the view.
    scroll_to(scroll_bar()->maximum() / 2);
    int first = -1;
    int last = -1;
    for (int i = 0; i < kCount; ++i) {
        if (!on_screen(qid(i))) continue;
        if (first < 0) first = i;
        last = i;
    }
    // Fails both when no card was found, which leaves -1, and when the view still begins at the
    // first card.
    ASSERT_GT(first, 0);
    TweakCard* outside_view = nullptr;
    for (TweakCard* card : page().card_grid()->bound_cards()) {
        if (!on_screen(card->tweak_id())) outside_view = card;
    }
    ASSERT_NE(outside_view, nullptr) << "a margin of cards is bound around the view";

    page().search_field()->setFocus(Qt::OtherFocusReason);
    // Setting the focus with the Tab reason on a card outside the view imitates Qt's focus chain
    // arriving there; the page has to redirect it.
    outside_view->info_btn->setFocus(Qt::TabFocusReason);
    // Within a card the details button comes before the switch, so Tab enters at the button of the
    // first card in view, and Shift+Tab below at the switch of the last.
    EXPECT_EQ(page().window()->focusWidget(), bound_widget(page(), qid(first))->info_btn);

    // The focus returns to the search field first, so that the next move again comes from outside
    // the cards.
    page().search_field()->setFocus(Qt::OtherFocusReason);
    outside_view->info_btn->setFocus(Qt::BacktabFocusReason);
    EXPECT_EQ(page().window()->focusWidget(), bound_widget(page(), qid(last))->toggle);
    EXPECT_TRUE(on_screen(qid(last)));
}

TEST_F(TweaksPoolTest, TabWalksEveryCardInOrderScrollingEachIn) {
    bound_widget(page(), qid(0))->info_btn->setFocus(Qt::OtherFocusReason);
    // Two stops per card make 80 Tab presses in all, far beyond the cards bound at the start.
    for (int i = 0; i < kCount; ++i) {
        for (const char* part : {"info", "switch"}) {
            // Both the focus and the card's widget are looked up anew at each step, because
            // scrolling binds widgets to other cards.
            QWidget* focus = page().window()->focusWidget();
            ASSERT_NE(focus, nullptr);
            TweakCard* card = bound_widget(page(), qid(i));
            ASSERT_NE(card, nullptr) << i;
            EXPECT_EQ(focus, std::string(part) == "info" ? static_cast<QWidget*>(card->info_btn)
                                                         : static_cast<QWidget*>(card->toggle))
                << i << part;
            // Having the focus is not enough: the card must also have been scrolled into view.
            EXPECT_TRUE(on_screen(qid(i))) << i;
            QTest::keyClick(focus, Qt::Key_Tab);
        }
    }
    EXPECT_FALSE(page().card_grid()->isAncestorOf(page().window()->focusWidget()))
        << "after the last card, Tab leaves the cards";
    // And back: Shift+Tab from the last card's switch.
    TweakCard* last = page().card(qid(kCount - 1));
    last->toggle->setFocus(Qt::OtherFocusReason);
    // The first Shift+Tab goes from the switch to the details button of p39, and the second on to
    // the switch of p38.
    QTest::keyClick(last->toggle, Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(page().window()->focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(page().window()->focusWidget(), page().card(qid(kCount - 2))->toggle);
}

}  // namespace
}  // namespace keldo
