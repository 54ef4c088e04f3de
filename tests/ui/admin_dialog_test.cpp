/*
 * Tests the administrator dialog: its texts by locale, which button leads to an elevation request,
 * and when that request is refused or not offered. The fixture puts a fake system underneath that
 * counts elevation requests and records message boxes, and it starts without administrator rights.
 * Since the dialog runs modally, a test first arranges the button press with answer_next_dialog()
 * and only then opens the dialog. The restart is requested some time after the dialog has closed,
 * so tests wait for the count instead of reading it at once.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "core/config_manager.h"
#include "fake_system.h"
#include "support/fake_locale.h"
#include "tweaks/catalog_engine.h"
#include "ui/shell/main_window.h"
#include "ui/style/theme_manager.h"
#include "ui/support/admin_dialog.h"
#include "ui/support/admin_prompt.h"
#include "ui/support/running_work.h"
#include "ui/support/wait_until.h"
#include "ui/widgets/modern_button.h"

namespace keldo {
namespace {

using test::ScopedLocaleName;
using test::wait_until;

// Presses a button of the next administrator dialog once it is open (it runs modally).
void answer_next_dialog(std::function<QPushButton*(AdminDialog&)> button) {
    // The timer belongs to the application and not to this call, because the dialog opens only
    // after the function has returned.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, button] {
        if (auto* dialog = qobject_cast<AdminDialog*>(QApplication::activeModalWidget())) {
            // Deletion is deferred because this lambda is running from the timer's own signal;
            // deleting the timer here would destroy the lambda and its captured button function
            // before the click.
            poll->deleteLater();
            button(*dialog)->click();
        }
    });
    // The ticks are delivered by the event loop that the modal dialog runs, so nothing is pressed
    // until a dialog is open.
    poll->start(10);
}

class AdminDialogTest : public ::testing::Test, protected testing::FakeSystem {
protected:
    AdminDialogTest() { admin->set_admin(false); }
    // A presenter set by a test may refer to that test's local variables, so it must not stay
    // installed after the test.
    ~AdminDialogTest() override { set_admin_prompt_presenter({}); }
};

// One locale and the texts expected for it. An empty locale stands for a system whose locale name
// cannot be read; name becomes part of the test's name and has to be unique.
struct LanguageRow {
    const char* name;
    std::optional<std::string> locale;
    const char* code;
    const char* title;
    const char* restart;
};

class AdminDialogLanguage : public AdminDialogTest,
                            public ::testing::WithParamInterface<LanguageRow> {};

TEST_P(AdminDialogLanguage, FollowsTheUserLocale) {
    const LanguageRow& row = GetParam();
    // Replaced before the dialog is built, since the dialog is given no language here and takes
    // its texts from the locale.
    ScopedLocaleName locale(row.locale);
    EXPECT_EQ(_lang(), QString::fromLatin1(row.code));
    AdminDialog dialog;
    EXPECT_EQ(dialog.title_label()->text(), QString::fromUtf8(row.title));
    EXPECT_EQ(dialog.restart_button()->text(), QString::fromUtf8(row.restart));
}

// The rows show that region, encoding and letter case do not matter: "fr_CH.UTF-8" gives fr and
// "ES-mx" gives es. A language without texts of its own, such as Italian, and an unreadable locale
// both fall back to English.
INSTANTIATE_TEST_SUITE_P(
    Locales, AdminDialogLanguage,
    ::testing::Values(LanguageRow{"german", "de-DE", "de", "Administrator erforderlich",
                                  "Als Administrator neu starten"},
                      LanguageRow{"swiss_french", "fr_CH.UTF-8", "fr", "Administrateur requis",
                                  "Redémarrer en administrateur"},
                      LanguageRow{"spanish", "ES-mx", "es", "Se requiere administrador",
                                  "Reiniciar como administrador"},
                      LanguageRow{"italian", "it-IT", "en", "Administrator required",
                                  "Restart as Administrator"},
                      LanguageRow{"unreadable", std::nullopt, "en", "Administrator required",
                                  "Restart as Administrator"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdminDialogTest, TheEnglishAndGermanBodiesHaveTwoParagraphs) {
    for (const char* code : {"en", "de"}) {
        EXPECT_EQ(
            admin_dialog_strings(QString::fromLatin1(code)).body.count(QStringLiteral("\n\n")), 1)
            << code;
    }
    // The French body is a single paragraph, and an unknown code such as "xx" gets the English
    // texts.
    EXPECT_FALSE(admin_dialog_strings(QStringLiteral("fr")).body.contains(QLatin1Char('\n')));
    EXPECT_EQ(admin_dialog_strings(QStringLiteral("xx")).title,
              QStringLiteral("Administrator required"));
}

// The button is picked by a plain function pointer, so the lambdas in the rows below cannot
// capture anything.
struct OutcomeRow {
    const char* name;
    QPushButton* (*button)(AdminDialog&);
    bool restart;
};

class AdminDialogOutcome : public AdminDialogTest,
                           public ::testing::WithParamInterface<OutcomeRow> {};

TEST_P(AdminDialogOutcome, OnlyTheRestartButtonAsksForElevationAfterTheDialogHasClosed) {
    const OutcomeRow& row = GetParam();
    QWidget parent;
    parent.resize(800, 600);
    parent.show();
    // Has to come before show_admin_dialog(), which returns only when the dialog has been closed.
    answer_next_dialog(row.button);
    EXPECT_EQ(show_admin_dialog(&parent), row.restart);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(admin->elevation_requests(), 0) << "not while the dialog closes";
    if (row.restart) {
        ASSERT_TRUE(wait_until([&] { return admin->elevation_requests() == 1; }, 2000));
        // The fake prompt is declined: the user is told, not left with a closed dialog.
        ASSERT_EQ(boxes->boxes.size(), 1u);
        EXPECT_EQ(
            boxes->boxes[0].text,
            QStringLiteral("The restart as Administrator was declined at the elevation prompt."));
    } else {
        // Waiting three times the restart delay gives a wrongly scheduled request time to show up
        // in the count.
        QTest::qWait(AdminDialog::kRestartDelayMs * 3);
        EXPECT_EQ(admin->elevation_requests(), 0);
        EXPECT_TRUE(boxes->boxes.empty());
    }
}

// Where the system cannot restart the program elevated, the dialog offers no restart and says
// what to do instead; the request itself says why nothing happens, without asking.
TEST_F(AdminDialogTest, WithoutElevationNoRestartIsOfferedAndTheReasonIsGiven) {
    admin->set_can_elevate(false);
    AdminDialog dialog(nullptr, QStringLiteral("en"));
    // Asks for isHidden() because the dialog is never shown: isVisible() would be false for every
    // child, whether it was hidden on purpose or not.
    EXPECT_TRUE(dialog.restart_button()->isHidden());
    EXPECT_EQ(dialog.hint_label()->text(), admin_dialog_strings("en").no_elevation);
    EXPECT_TRUE(dialog.hint_label()->text().startsWith("This system cannot restart"));
    for (const char* code : {"de", "fr", "es"}) {
        EXPECT_FALSE(admin_dialog_strings(code).no_elevation.isEmpty()) << code;
        EXPECT_NE(admin_dialog_strings(code).no_elevation, admin_dialog_strings("en").no_elevation);
    }

    request_restart_as_admin();
    EXPECT_EQ(admin->elevation_requests(), 0);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(
        boxes->boxes[0].text.startsWith("This system cannot restart the program as "
                                        "Administrator"));
}

// The offers made at start (the welcome screen, then the window) ask once between them.
TEST_F(AdminDialogTest, TheStartUpOffersAskOncePerRun) {
    int prompts = 0;
    // Stands in for the dialog: it counts the call and, through the comma operator, reports true.
    set_admin_prompt_presenter([&](QWidget*) { return ++prompts, true; });
    EXPECT_FALSE(admin_prompt_shown_this_run());
    EXPECT_TRUE(show_admin_prompt(nullptr));
    EXPECT_TRUE(admin_prompt_shown_this_run());

    ConfigManager config;
    config.reset();
    ThemeManager theme;
    LoadedTweaks tweaks;
    tweaks.engine = std::make_shared<TweakEngine>();
    // The window is built after the first prompt has been shown, so its own offer at start has to
    // stay away. The short wait below lets an offer made from the event loop arrive.
    MainWindow window(AppServices{config, theme}, std::move(tweaks));
    window.show();
    QTest::qWait(50);
    EXPECT_EQ(prompts, 1) << "the window does not ask again";
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, AdminDialogOutcome,
    ::testing::Values(
        OutcomeRow{"close", [](AdminDialog& d) { return d.close_button(); }, false},
        OutcomeRow{"continue", [](AdminDialog& d) { return d.continue_button(); }, false},
        OutcomeRow{"restart", [](AdminDialog& d) { return d.restart_button(); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdminDialogTest, TheRestartIsRefusedWhileWorkRunsAndTheRefusalNamesIt) {
    auto owner = std::make_unique<QObject>();
    std::optional<WorkKind> running = WorkKind::dns_change;
    // The probe is called at the time of a request and reads the local variable by reference, so
    // the test switches the work on and off by changing it. An empty value means that nothing is
    // running.
    RunningWork::add(owner.get(), [&running] { return running; });
    request_restart_as_admin();
    EXPECT_EQ(admin->elevation_requests(), 0);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].kind, QStringLiteral("warning"));
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("The DNS servers are being changed — restart "
                                                   "as Administrator when the change has "
                                                   "finished."));

    // With no work running the same request now gets through to the elevation prompt.
    running.reset();
    request_restart_as_admin();
    EXPECT_EQ(admin->elevation_requests(), 1);

    // Work whose owner is gone is asked no more.
    running = WorkKind::sign_in;
    // The probe would still report sign_in, so the count reaches 2 only if the destroyed owner's
    // probe is no longer consulted.
    owner.reset();
    request_restart_as_admin();
    EXPECT_EQ(admin->elevation_requests(), 2);
    // Each declined request is told; no further refusal.
    ASSERT_EQ(boxes->boxes.size(), 3u);
    EXPECT_EQ(boxes->boxes[2].text,
              QStringLiteral("The restart as Administrator was declined at the elevation prompt."));
}

TEST_F(AdminDialogTest, TheWindowsButtonShowsTheDialogThroughThePromptSeam) {
    // Puts the real dialog behind the prompt; the fixture's destructor takes it out again.
    install_admin_dialog();
    ConfigManager config;
    config.reset();
    // Switches off the offer at start, so that the dialog answered below is the one the button
    // opens.
    config.set(settings::check_admin_on_start, false);
    ThemeManager theme;
    LoadedTweaks tweaks;
    tweaks.engine = std::make_shared<TweakEngine>();
    MainWindow window(AppServices{config, theme}, std::move(tweaks));
    window.show();

    answer_next_dialog([](AdminDialog& d) { return d.continue_button(); });
    window.admin_button()->click();
    QTest::qWait(AdminDialog::kRestartDelayMs * 3);
    EXPECT_EQ(admin->elevation_requests(), 0) << "no direct request beside the dialog";

    // The count was still 0 after "continue", so the single request expected here comes from this
    // second dialog.
    answer_next_dialog([](AdminDialog& d) { return d.restart_button(); });
    window.admin_button()->click();
    ASSERT_TRUE(wait_until([&] { return admin->elevation_requests() == 1; }, 2000));
}

}  // namespace
}  // namespace keldo
