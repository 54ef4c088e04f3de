// The preview before an apply run, as a dialog and as the tweaks page uses it, and the
// profiles the page exports and imports.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/config_manager.h"
#include "core/profile.h"
#include "core/tweak_engine.h"
#include "fake_system.h"
#include "platform/program_folder.h"
#include "support/fake_tweak.h"
#include "tweaks/registry_helpers.h"
#include "tweaks/registry_tweak.h"
#include "ui/pages/tweaks_page.h"
#include "ui/support/background.h"
#include "ui/tweaks/apply_preview_dialog.h"
#include "ui/tweaks/profile_files.h"
#include "ui/tweaks/tweak_card.h"
#include "ui/widgets/modern_button.h"

namespace keldo {
namespace {

namespace fs = std::filesystem;
using testing::fake_meta;
using testing::FakeApplyPreview;
using testing::FakeSystem;
using testing::FakeTweak;
using testing::FakeTweakBehaviour;

// The key below HKCU that the page tests write to. Each registry tweak has one value there, named
// by its id.
constexpr const char* kKey = "Software\\KeldoPreviewTest";

// Builds a plan entry by hand, without an engine, so the dialog tests decide themselves what
// counts as applied.
PlannedTweak planned(const std::string& id, bool applied) {
    PlannedTweak tweak;
    tweak.id = id;
    tweak.name = "Tweak " + id;
    tweak.kind = "registry";
    tweak.already_applied = applied;
    // The null in second place is the current value and is shown as "absent"; the 1 after it is
    // the value to be written.
    tweak.values.push_back(
        {std::string("HKCU\\") + kKey + "\\" + id, Json(), Json(1), false, "REG_DWORD"});
    return tweak;
}

// Holds one case of each thing the dialog has to point out: a tweak to apply, one already applied,
// tweaks turned on along with another, and an id the catalog does not know.
ApplyPreviewRequest two_tweak_request() {
    ApplyPreviewRequest request;
    request.title = QStringLiteral("Apply selected");
    request.intro = QStringLiteral("Nothing is changed until you go on.");
    request.plan.tweaks = {planned("fresh", false), planned("done", true)};
    request.plan.tweaks[0].turns_on.push_back({"twin", "Twin Tweak"});
    // A twin of the same name as another tweak of the catalog is told apart by its category.
    request.plan.tweaks[0].turns_on.push_back({"hw_fresh", "Tweak fresh", "Hardware"});
    request.unknown_ids = {QStringLiteral("gone_tweak")};
    return request;
}

QStringList child_lines(QTreeWidgetItem* item) {
    QStringList lines;
    for (int i = 0; i < item->childCount(); ++i) lines << item->child(i)->text(0);
    return lines;
}

class ApplyPreviewDialogTest : public ::testing::Test, protected FakeSystem {};

// The first tick of each row follows already_applied. The box for applied tweaks then moves those
// rows in and out of the choice.
TEST_F(ApplyPreviewDialogTest, AppliedTweaksAreMarkedAndLeftOutUntilTakenIn) {
    ApplyPreviewDialog dialog(two_tweak_request());
    ASSERT_EQ(dialog.tree->topLevelItemCount(), 2);
    QTreeWidgetItem* fresh = dialog.tree->topLevelItem(0);
    QTreeWidgetItem* done = dialog.tree->topLevelItem(1);
    EXPECT_EQ(fresh->text(0), QStringLiteral("Tweak fresh"));
    EXPECT_EQ(done->text(0), QStringLiteral("Tweak done — already applied"));
    EXPECT_EQ(fresh->checkState(0), Qt::Checked);
    EXPECT_EQ(done->checkState(0), Qt::Unchecked);
    EXPECT_EQ(child_lines(fresh),
              (QStringList{"HKCU\\Software\\KeldoPreviewTest\\fresh: absent → 1 (REG_DWORD)",
                           "also turns on: Twin Tweak, Tweak fresh (Hardware)"}));
    EXPECT_EQ(dialog.chosen_ids(), std::vector<std::string>{"fresh"});
    // Two tweaks are planned and one is ticked, hence 1 and 1. The unknown id is named on its own
    // label and does not enter the count.
    EXPECT_EQ(dialog.count_text(), QStringLiteral("1 tweak will be applied. 1 left out."));
    EXPECT_FALSE(dialog.unknown_label->isHidden());
    EXPECT_EQ(dialog.unknown_label->text(),
              QStringLiteral("Not in this program's catalog, skipped: gone_tweak"));

    dialog.include_applied->setChecked(true);
    EXPECT_EQ(dialog.chosen_ids(), (std::vector<std::string>{"fresh", "done"}));
    EXPECT_EQ(dialog.count_text(), QStringLiteral("2 tweaks will be applied."));

    // Nothing ticked: there is nothing to go on with.
    dialog.include_applied->setChecked(false);
    // With the box off, "done" is unticked already, so unticking "fresh" empties the choice and
    // the confirm button has to go dead.
    fresh->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(dialog.confirm_button->isEnabled());
}

TEST_F(ApplyPreviewDialogTest, CopyAsTextPutsTheWholePlanOnTheClipboard) {
    ApplyPreviewDialog dialog(two_tweak_request());
    dialog.copy_button->click();
    const QString text = QApplication::clipboard()->text();
    // The copy goes title, unknown ids, tweaks, count. The intro is not part of it, as the second
    // line is already the one about unknown ids.
    EXPECT_TRUE(
        text.startsWith("Apply selected\nNot in this program's catalog, skipped: "
                        "gone_tweak\n"))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains("[x] fresh: Tweak fresh\n  HKCU\\Software\\KeldoPreviewTest\\fresh: "
                      "absent → 1 (REG_DWORD)\n  also turns on: Twin Tweak"));
    // Tweaks left out are copied too, with an empty box, so the text shows the whole plan and not
    // just the choice.
    EXPECT_TRUE(text.contains("[ ] done: Tweak done — already applied"));
    EXPECT_TRUE(text.endsWith("1 tweak will be applied. 1 left out."));
}

TEST_F(ApplyPreviewDialogTest, KeyboardEscapeCancelsEnterGoesOnTabReachesEveryControl) {
    {
        ApplyPreviewDialog dialog(two_tweak_request());
        dialog.show();
        // The focus is put on the tree, the control most likely to use keys itself, before Escape
        // is sent to the dialog.
        dialog.tree->setFocus();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
    }
    ApplyPreviewDialog dialog(two_tweak_request());
    dialog.show();
    // The controls Tab stops at, in the order it goes.
    QList<QWidget*> reached;
    QWidget* at = dialog.tree;
    int steps = 0;
    do {
        // The focus chain also holds labels, containers and inner parts of controls. Only widgets
        // that accept Tab, are enabled and are not hidden within the dialog count as stops.
        if ((at->focusPolicy() & Qt::TabFocus) && at->isVisibleTo(&dialog) && at->isEnabled()) {
            reached << at;
        }
        // The chain is a ring, so the walk ends when it is back at the tree. The limit of 100
        // steps keeps a broken chain from looping forever.
        at = at->nextInFocusChain();
    } while (at != dialog.tree && ++steps < 100);
    // The exact count rules out additional stops, and the loop below proves that the five are the
    // expected ones.
    EXPECT_EQ(reached.size(), 5);
    for (QWidget* control :
         std::initializer_list<QWidget*>{dialog.tree, dialog.include_applied, dialog.copy_button,
                                         dialog.confirm_button, dialog.cancel_button}) {
        EXPECT_TRUE(reached.contains(control)) << control->metaObject()->className();
    }
    // A button may rely on its visible text; any other control needs an accessible name of its
    // own.
    for (QWidget* control : reached) {
        const auto* button = qobject_cast<QAbstractButton*>(control);
        EXPECT_FALSE(control->accessibleName().isEmpty() &&
                     (button == nullptr || button->text().isEmpty()))
            << "a screen reader names " << control->metaObject()->className();
    }

    // Return is sent to the tree and not to the dialog, so this fails if the tree swallows the key
    // instead of letting the dialog go on.
    dialog.tree->setFocus();
    QTest::keyClick(dialog.tree, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ApplyPreviewDialogTest, FitsASmallWindowAtALargeScale) {
    ApplyPreviewRequest request = two_tweak_request();
    // Together with the two from the request this makes 42 tweaks, so the list has to scroll
    // rather than push the dialog's minimum height up.
    for (int i = 0; i < 40; ++i)
        request.plan.tweaks.push_back(planned("t" + std::to_string(i), false));
    ApplyPreviewDialog dialog(request);
    // 900 × 600 at a scale factor of 1.5 leaves 600 × 400 logical pixels.
    const QSize least = dialog.minimumSizeHint().expandedTo(dialog.minimumSize());
    // The larger of the layout's minimum and the explicitly set one is what counts in each
    // direction, as the window can get no smaller than that.
    EXPECT_LE(least.width(), 600);
    EXPECT_LE(least.height(), 400);
}

// The tweaks page with registry tweaks that write below one key of the fake registry.
class PagePreviewTest : public ::testing::Test, protected FakeSystem {
protected:
    PagePreviewTest() {
        config.reset();
        std::error_code ec;
        // Backups lie in the program's folder and outlast a test, so leftovers of an earlier one
        // would spoil backup_count(). The error code keeps a failed deletion from throwing.
        fs::remove_all(platform::program_folder() / "backups", ec);
        folder_ = fs::path(temp_.path().toStdString());
    }
    ~PagePreviewTest() override {
        // The order matters: the page goes first, then the remaining work is awaited, then the
        // backups are removed. Engine and config are members that die after this body, so no work
        // may still be using them, nor write a backup after the deletion.
        page_.reset();
        wait_for_background_work(30000);
        std::error_code ec;
        fs::remove_all(platform::program_folder() / "backups", ec);
    }

    // The tweak sets the value named by its id to 1, so a test can tell from the registry which
    // tweaks have run.
    void add_registry(const std::string& id, bool recommended = true) {
        TweakMeta meta = fake_meta(id);
        meta.recommended = recommended;
        engine.register_tweak(std::make_unique<RegistryTweak>(
            meta, std::vector<RegistryValue>{{"HKCU", kKey, id, 1, platform::kRegDword}}));
    }

    // The page is built on first use, so a test registers its tweaks and prepares the registry
    // before it calls page(), card() or select().
    TweaksPage& page() {
        if (!page_) {
            // The engine is a member of the fixture. The empty deleter lets the page hold a shared
            // pointer to it without ever deleting it.
            page_ = std::make_unique<TweaksPage>(
                std::shared_ptr<TweakEngine>(&engine, [](TweakEngine*) {}), config);
            QObject::connect(page_.get(), &TweaksPage::notify,
                             [this](const QString& m, const QString&) { notices << m; });
        }
        return *page_;
    }

    // The id has to belong to a registered tweak, because the pointer is dereferenced without a
    // check.
    TweakCard& card(const char* id) { return *page().card(QString::fromLatin1(id)); }

    // The user switches a card on without its apply running yet (as after a failed run).
    void select(const char* id) {
        // Setting the switch and telling the page are two steps here: the first changes the card,
        // the second enters the id in the page's selection.
        card(id).set_selected(true);
        emit card(id).selection_changed(QString::fromLatin1(id), true);
    }

    // Called right after the click that starts a run. The spy can still be set up then, because
    // the end of the run is seen only once done.wait() lets the event loop run. A failed ASSERT
    // leaves this helper but not the test that called it.
    void wait_for_run() {
        QSignalSpy done(&page(), &TweaksPage::apply_done);
        ASSERT_TRUE(page().apply_busy());
        ASSERT_TRUE(done.wait(10000));
    }

    // Background reads have ended and their outcome is shown.
    void settle() {
        // The work has to end first; its results are queued for the user interface and reach the
        // cards only when the events are processed.
        wait_for_background_work(10000);
        QCoreApplication::processEvents();
    }

    std::size_t backup_count() const {
        std::error_code ec;
        std::size_t n = 0;
        // A missing folder sets the error code, which ends the loop at once and gives 0, so "no
        // backup" needs no folder to exist.
        for (auto it = fs::directory_iterator(platform::program_folder() / "backups", ec);
             !ec && it != fs::directory_iterator(); ++it) {
            ++n;
        }
        return n;
    }

    fs::path write_file(const std::string& name, const std::string& content) {
        const fs::path file = folder_ / name;
        // Binary mode keeps the content byte for byte. The stream is a temporary, so the file is
        // flushed and closed by the end of this statement.
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    QTemporaryDir temp_;  // the profiles of this test alone
    ConfigManager config;
    TweakEngine engine;
    // The texts of all notices so far; a test that looks at one step alone has to clear the list
    // first.
    QStringList notices;
    fs::path folder_;

private:
    // Private, so that tests go through page(), which builds it when needed.
    std::unique_ptr<TweaksPage> page_;
};

// Names the file the dialogs would have asked for.
class FakeProfileFiles : public ProfileFiles {
public:
    // Saving and opening share one path, so a test can import the very file it has just exported.
    QString save_path(QWidget*, const QString&) override { return path; }
    QString open_path(QWidget*) override { return path; }
    QString path;
};

TEST_F(PagePreviewTest, CancelWritesNothingAndEverySwitchShowsItsRealStateAgain) {
    add_registry("reg_a");
    add_registry("reg_b");
    select("reg_a");
    select("reg_b");
    // The fake preview answers during the click, so its answer has to be set beforehand.
    previews->answer = FakeApplyPreview::Answer::Cancel;

    page().apply_selected_button()->click();

    // The preview has been recorded by the time the click returns, without any waiting.
    ASSERT_EQ(previews->requests.size(), 1u);
    const ChangePlan& plan = previews->requests[0].plan;
    ASSERT_EQ(plan.tweaks.size(), 2u);
    EXPECT_EQ(plan.tweaks[0].values.at(0).key, "HKCU\\Software\\KeldoPreviewTest\\reg_a");
    // The switches are corrected from a fresh reading of the states, so they can be checked only
    // after it has arrived.
    settle();
    EXPECT_FALSE(page().apply_busy());
    EXPECT_TRUE(read_registry("HKCU", kKey, "reg_a").is_null());
    EXPECT_TRUE(read_registry("HKCU", kKey, "reg_b").is_null());
    EXPECT_EQ(backup_count(), 0u);
    EXPECT_FALSE(card("reg_a").is_selected()) << "a switch is on only for an applied tweak";
    EXPECT_FALSE(card("reg_b").is_selected());
    // Nor are they selected behind the switches: a second "Apply selected" has nothing to run.
    page().apply_selected_button()->click();
    // The count stays at 1: with an empty selection the page gives a notice and opens no second
    // preview.
    EXPECT_EQ(previews->requests.size(), 1u);
    EXPECT_TRUE(notices.contains(QStringLiteral("No tweaks selected.")));

    // Quick Optimize, cancelled, as well.
    page().quick_button()->click();
    settle();
    EXPECT_TRUE(read_registry("HKCU", kKey, "reg_a").is_null());
    EXPECT_EQ(backup_count(), 0u);
    EXPECT_FALSE(card("reg_a").is_selected());
}

TEST_F(PagePreviewTest, GoingOnRunsExactlyTheTweaksLeftTicked) {
    struct Row {
        FakeApplyPreview::Answer answer;
        // How often the tweak that is already applied must run: 0 when the preview keeps its
        // default ticks, 1 when everything is ticked.
        int applies_of_the_applied_one;
    };
    for (const Row row : {Row{FakeApplyPreview::Answer::Defaults, 0},
                          Row{FakeApplyPreview::Answer::Everything, 1}}) {
        SCOPED_TRACE(row.applies_of_the_applied_one);
        // Each row gets its own engine and page, so the counts start at zero and no selection is
        // carried over.
        TweakEngine fresh_engine;
        FakeTweakBehaviour applied_behaviour;
        applied_behaviour.state = TweakStatus::APPLIED;
        auto off = std::make_unique<FakeTweak>(fake_meta("off"), FakeTweakBehaviour{});
        auto on = std::make_unique<FakeTweak>(fake_meta("on"), applied_behaviour);
        auto untouched = std::make_unique<FakeTweak>(fake_meta("other"), FakeTweakBehaviour{});
        // The logs are fetched before the tweaks are moved into the engine, since the three
        // pointers are null afterwards.
        auto off_log = off->log;
        auto on_log = on->log;
        auto other_log = untouched->log;
        fresh_engine.register_tweak(std::move(off));
        fresh_engine.register_tweak(std::move(on));
        fresh_engine.register_tweak(std::move(untouched));
        TweaksPage run_page(std::shared_ptr<TweakEngine>(&fresh_engine, [](TweakEngine*) {}),
                            config);
        for (const char* id : {"off", "on"}) {
            emit run_page.card(QString::fromLatin1(id))
                ->selection_changed(QString::fromLatin1(id), true);
        }
        previews->answer = row.answer;
        // Created before the click, so the end of the run cannot be missed.
        QSignalSpy done(&run_page, &TweaksPage::apply_done);
        run_page.apply_selected_button()->click();
        ASSERT_TRUE(done.wait(10000));
        EXPECT_EQ(off_log->applies, 1);
        EXPECT_EQ(on_log->applies, row.applies_of_the_applied_one);
        // This tweak was never selected, so it must not run even when the preview is answered with
        // everything ticked.
        EXPECT_EQ(other_log->applies, 0);
        // The page and the engine of this row die at the end of the block, so background work on
        // them has to be finished here.
        settle();
    }
}

TEST_F(PagePreviewTest, ASelectedTweakLeftOutOfThePreviewIsSwitchedOffAndUnselected) {
    add_registry("reg_a");
    add_registry("reg_b");
    select("reg_a");
    select("reg_b");
    previews->answer = FakeApplyPreview::Answer::Defaults;
    // Taken out on top of the default ticks: reg_b is not applied yet and would otherwise run.
    previews->untick = {"reg_b"};

    page().apply_selected_button()->click();
    wait_for_run();
    settle();

    EXPECT_EQ(read_registry("HKCU", kKey, "reg_a"), Json(1));
    EXPECT_TRUE(read_registry("HKCU", kKey, "reg_b").is_null());
    EXPECT_TRUE(card("reg_a").is_selected());
    EXPECT_FALSE(card("reg_b").is_selected()) << "a switch is on only for an applied tweak";
    // Left out is left out of the selection too: the next "Apply selected" runs only reg_a
    // again (already applied), so it has nothing to apply.
    page().apply_selected_button()->click();
    // This notice also proves that reg_a is still selected; an empty selection would have given
    // "No tweaks selected." instead.
    EXPECT_TRUE(notices.contains(
        QStringLiteral("The selected tweaks are already applied — nothing to apply.")));
}

TEST_F(PagePreviewTest, ACardsDetailsShowWhatItWillChange) {
    add_registry("reg_a");
    // Nothing has been written to the fake registry, so the details show the current value as
    // absent. They open as a message box, which the fake system records.
    card("reg_a").info_btn->click();
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(boxes->boxes[0].text.contains(
        "<b>What it will change:</b><br>HKCU\\Software\\KeldoPreviewTest\\reg_a: absent → 1 "
        "(REG_DWORD)"))
        << boxes->boxes[0].text.toStdString();
}

TEST_F(PagePreviewTest, ImportPreviewsTheProfileNamesUnknownIdsAndAppliesOnGoingOn) {
    add_registry("reg_a");
    add_registry("reg_b");
    config.set("confirm_before_apply", false);  // a file from elsewhere is always shown first
    auto files = std::make_shared<FakeProfileFiles>();
    ScopedProfileFiles files_guard(files);
    // The file names reg_b before reg_a, the reverse of their registration, with an unknown id
    // between them, so that order and skipping can both be seen.
    files->path = QString::fromStdString(
        write_file("p.json", R"({"format": "keldos-optimizer-profile", "version": 1,
                                 "name": "Streaming", "tweaks": ["reg_b", "gone_tweak", "reg_a"]})")
            .string());

    previews->answer = FakeApplyPreview::Answer::Cancel;
    page().import_button()->click();
    ASSERT_EQ(previews->requests.size(), 1u);
    EXPECT_EQ(previews->requests[0].title, QStringLiteral("Apply profile “Streaming”"));
    EXPECT_EQ(previews->requests[0].unknown_ids, QStringList{"gone_tweak"});
    // Three ids are in the file but two are planned, because the unknown one is only reported. The
    // plan follows the order of the profile, so reg_b comes first.
    ASSERT_EQ(previews->requests[0].plan.tweaks.size(), 2u);
    EXPECT_EQ(previews->requests[0].plan.tweaks[0].id, "reg_b");
    settle();
    EXPECT_TRUE(read_registry("HKCU", kKey, "reg_a").is_null());
    EXPECT_EQ(backup_count(), 0u);
    EXPECT_FALSE(card("reg_b").is_selected());

    // The same file is imported again, this time with the default ticks. Neither tweak is applied
    // yet, so both run.
    previews->answer = FakeApplyPreview::Answer::Defaults;
    page().import_button()->click();
    wait_for_run();
    EXPECT_EQ(read_registry("HKCU", kKey, "reg_a"), 1);
    EXPECT_EQ(read_registry("HKCU", kKey, "reg_b"), 1);
    EXPECT_TRUE(card("reg_a").is_selected());
}

TEST_F(PagePreviewTest, AFileThatIsNoUsableProfileIsRefusedAndNothingRuns) {
    add_registry("reg_a");
    auto files = std::make_shared<FakeProfileFiles>();
    ScopedProfileFiles files_guard(files);
    // The start of a valid profile, left open on purpose; a row completes it with its list of
    // tweaks.
    const std::string head = R"({"format": "keldos-optimizer-profile", "version": 1, )";
    struct Row {
        const char* name;
        std::string content;
        bool warned;  // a box names the reason; otherwise a notice says there is nothing to do
    };
    // The first three rows cannot be used as a profile at all: no format is given, 5000 brackets
    // are nested in each other, or the version is 2 instead of 1. The last two are valid files in
    // which no known tweak is left.
    const Row rows[] = {
        {"not_a_profile", R"({"tweak_id": "reg_a", "original_values": {}})", true},
        {"too_deep", std::string(5000, '[') + std::string(5000, ']'), true},
        {"newer_version", R"({"format": "keldos-optimizer-profile", "version": 2, "tweaks": []})",
         true},
        {"empty_list", head + R"("tweaks": []})", false},
        {"only_unknown", head + R"("tweaks": ["gone_tweak"]})", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Boxes and notices are emptied for each row, so the counts below belong to this file
        // alone.
        boxes->boxes.clear();
        notices.clear();
        files->path = QString::fromStdString(write_file(row.name, row.content).string());
        page().import_button()->click();
        // The previews are not cleared between rows, so this holds for every file tried so far.
        EXPECT_TRUE(previews->requests.empty());
        EXPECT_FALSE(page().apply_busy());
        if (row.warned) {
            ASSERT_EQ(boxes->boxes.size(), 1u);
            EXPECT_EQ(boxes->boxes[0].title, QStringLiteral("Import profile"));
            // The row's name is also the file's name, which is how the text can be checked for it.
            EXPECT_TRUE(boxes->boxes[0].text.contains(QString::fromLatin1(row.name)))
                << "the reason names the file: " << boxes->boxes[0].text.toStdString();
        } else {
            ASSERT_EQ(notices.size(), 1);
            EXPECT_TRUE(notices[0].startsWith("The profile holds no tweak this program knows"));
        }
    }
    // Checked once after the loop, as one write by any of the files would still be visible here.
    EXPECT_TRUE(read_registry("HKCU", kKey, "reg_a").is_null());
}

TEST_F(PagePreviewTest, ExportKeepsTheSelectionOrElseTheAppliedTweaksForImport) {
    // Written before the page is built, so that reg_b counts as applied while reg_a and reg_c do
    // not.
    ASSERT_TRUE(write_registry("HKCU", kKey, "reg_b", 1, platform::kRegDword));
    add_registry("reg_a");
    add_registry("reg_b");
    add_registry("reg_c");
    auto files = std::make_shared<FakeProfileFiles>();
    ScopedProfileFiles files_guard(files);
    files->path = QString::fromStdString((folder_ / "out.json").string());

    page().export_button()->click();  // nothing selected: what is applied
    LoadedProfile saved = load_profile(folder_ / "out.json");
    // The profile is empty when loading has failed, so it has to be checked before its ids are
    // read.
    ASSERT_TRUE(saved.profile) << saved.error;
    EXPECT_EQ(saved.profile->tweak_ids, std::vector<std::string>{"reg_b"});
    EXPECT_EQ(notices.back(), QStringLiteral("Profile saved with 1 tweak."));

    // Only the page is told here, which is enough to select; the switches of the cards stay as
    // they are. reg_c is chosen before reg_a on purpose.
    emit card("reg_c").selection_changed(QStringLiteral("reg_c"), true);
    emit card("reg_a").selection_changed(QStringLiteral("reg_a"), true);
    page().export_button()->click();
    saved = load_profile(folder_ / "out.json");
    ASSERT_TRUE(saved.profile) << saved.error;
    // The ids are not saved in the order of the clicks. reg_b is missing although it is applied: a
    // selection replaces the applied tweaks and is not added to them.
    EXPECT_EQ(saved.profile->tweak_ids, (std::vector<std::string>{"reg_a", "reg_c"}));

    // No answer is set in this test, so the fake preview uses its initial one. That has to go on,
    // as wait_for_run() expects a run to have started.
    page().import_button()->click();
    ASSERT_EQ(previews->requests.size(), 1u);
    std::vector<std::string> planned_ids;
    for (const PlannedTweak& t : previews->requests[0].plan.tweaks) planned_ids.push_back(t.id);
    EXPECT_EQ(planned_ids, (std::vector<std::string>{"reg_a", "reg_c"}));
    wait_for_run();
    EXPECT_EQ(read_registry("HKCU", kKey, "reg_c"), 1);
}

}  // namespace
}  // namespace keldo
