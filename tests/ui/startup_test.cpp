// The start-up shell's way from the first page to the main window, as the settings choose it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

#include "auth/session_manager.h"
#include "core/config_manager.h"
#include "fake_system.h"
#include "ui/app/login_page.h"
#include "ui/app/startup_shell.h"
#include "ui/app/welcome_page.h"
#include "ui/pages/page.h"
#include "ui/style/theme_manager.h"
#include "ui/support/admin_prompt.h"
#include "ui/support/wait_until.h"

namespace keldo {
namespace {

using S = StartupStage;
using test::wait_until;

// A window of one plain page: the shell's way, not the pages, is under test here.
PageTable small_table() {
    // The factory ignores the context and hands the parent on to the new page. The table is
    // returned by value, so each shell gets its own.
    return {{"first", "First", "home", "First", 0,
             [](const AppContext&, QWidget* parent) -> Page* { return new Page(parent); }}};
}

// None is for rows whose way has no login page. The test treats everything but Guest as a sign-in,
// so a None row that did stop at the login page would sign in and then fail on its stage list.
enum class LoginAction { None, Guest, SignIn };

// The settings are laid over the defaults, so a row names only what differs: tutorial_done alone
// is enough to drop the welcome page while the login page stays.
struct StartupRow {
    const char* name;
    Json settings;
    bool stored_user;          // "Mira" is in the session file at start
    LoginAction login;         // what the user does on the login page
    // Compared as a whole, so an extra, missing or repeated stage fails the row, including the
    // stage entered inside start().
    QList<S> stages;           // every stage entered, in order
    // Greeting and name are joined by a bar: "Welcome back,|Mira" with a known name, "Welcome!|"
    // with an empty one.
    const char* welcome_name;  // the welcome page's greeting and name, "" when none is shown
};

// Holds the services a shell is built from. FakeSystem is a base and not a member, so it is
// constructed before config, theme and session and destroyed after them.
class StartupWay : public ::testing::Test,
                   public ::testing::WithParamInterface<StartupRow>,
                   protected testing::FakeSystem {
protected:
    // Puts every row on the same ground, default settings and no stored user, before the test body
    // adds what the row asks for.
    StartupWay() {
        config.reset();
        session.clear();
    }
    // Some rows save "Mira"; clearing again keeps that user from reaching whatever runs next.
    ~StartupWay() override { session.clear(); }

    ConfigManager config;
    ThemeManager theme;
    SessionManager session;
};

// Gathers the text of every label below the page, nested ones included, whether or not it is
// visible. Callers look for a part of the joined text, so other labels on the page do not disturb
// them.
QString shown_texts(const QWidget* page) {
    QStringList out;
    for (const QLabel* label : page->findChildren<QLabel*>()) out << label->text();
    return out.join(QLatin1Char('|'));
}

TEST_P(StartupWay, FromTheFirstPageToTheWindow) {
    const StartupRow& row = GetParam();
    // Settings and stored user are in place before the shell is constructed, so it finds them
    // whether it reads them then or in start().
    config.update(row.settings);
    if (row.stored_user) session.save(LocalUser("Mira"));
    StartupShell shell(AppServices{config, theme, &session}, small_table());
    QList<S> stages;
    // Connected before start(), since the first stage is entered during that call: the check right
    // after it runs no event loop in between.
    QObject::connect(&shell, &StartupShell::stage_changed, [&](S stage) { stages << stage; });
    QSignalSpy opened(&shell, &StartupShell::main_opened);
    shell.start();
    ASSERT_FALSE(stages.isEmpty());

    QString welcome_name;
    // Branches on the stage really reached, not on the one the row expects; a wrong way is
    // reported by the comparison of the stage lists further down.
    if (stages.back() == S::Login) {
        LoginPage* login = shell.login_page();
        ASSERT_NE(login, nullptr);
        EXPECT_EQ(shell.currentWidget(), login);
        EXPECT_TRUE(shell.isVisible());
        if (row.login == LoginAction::Guest) {
            QTest::mousePress(login->guest_link(), Qt::LeftButton);
        } else {
            // With no user stored, the welcome page is expected to greet the part before the @
            // sign, here "kai".
            login->email_edit()->setText(QStringLiteral("kai@example.org"));
            login->login_btn()->click();
        }
        // Polls because the page may be left only after some turns of the event loop; the checks
        // below need the next stage.
        ASSERT_TRUE(wait_until([&] { return stages.back() != S::Login; }));
    } else if (stages.back() == S::Loading) {
        EXPECT_EQ(shell.currentWidget(), shell.loading_page());
    }
    // Not an else branch: the welcome page can follow the login page handled above or be the first
    // page itself.
    if (stages.back() == S::Welcome) {
        WelcomePage* welcome = shell.welcome_page();
        ASSERT_NE(welcome, nullptr);
        EXPECT_EQ(shell.currentWidget(), welcome);
        EXPECT_EQ(shell.count(), 1) << "the login page is gone";
        welcome_name = welcome->welcome_label()->text() + QLatin1Char('|') + welcome->name();
        // Two finish signals open one window.
        welcome->open_button()->click();
        welcome->open_button()->click();
    }
    // Used only for ways without a wait page, where the same widget must still be current once the
    // window is open.
    const QWidget* before_opening = shell.currentWidget();

    // wait() counts only signals that arrive after it is called, so main_opened has to come out of
    // the event loop and not from inside start() or a click. The 15 seconds are an upper limit,
    // not a delay.
    ASSERT_TRUE(opened.wait(15000));
    // The signal carries whether the opening succeeded; the failure test below gets false from it.
    EXPECT_TRUE(opened.at(0).at(0).toBool());
    EXPECT_EQ(stages, row.stages);
    EXPECT_EQ(welcome_name, QString::fromUtf8(row.welcome_name));
    ASSERT_NE(shell.main_window(), nullptr);
    EXPECT_TRUE(shell.main_window()->isVisible());
    EXPECT_FALSE(shell.isVisible());
    // The shell is hidden by now but keeps its last page, so the wait message can still be read
    // from it.
    if (stages.contains(S::Waiting)) {
        EXPECT_TRUE(shown_texts(shell.currentWidget()).contains(StartupShell::kWaitMessage));
    } else {
        EXPECT_EQ(shell.currentWidget(), before_opening) << "nothing replaced while opening";
    }

    // A late request builds and shows nothing new: it enters no stage, and every later step
    // of an opening starts from one.
    MainWindow* window = shell.main_window();
    shell.show_main();
    // Delivers what show_main may have queued, so that a second opening would show in the checks
    // below.
    QApplication::processEvents();
    EXPECT_EQ(shell.main_window(), window);
    // Also covers the double click on the welcome page, which must not lead to a second opening.
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(stages, row.stages);

    // A welcome shown once is not shown at the next start.
    if (!welcome_name.isEmpty()) {
        // A new ConfigManager sees only what was stored, so this proves the flags were saved and
        // not just changed in the config the shell used.
        ConfigManager reread;
        EXPECT_TRUE(reread.get(settings::tutorial_done));
        EXPECT_FALSE(reread.get(settings::show_welcome));
    }
    window->close();
}

// By default a way has login, welcome and wait page. Turning off show_login removes the first;
// tutorial_done or a false show_welcome removes the second; without either the way starts at
// Loading. A false show_loading_message puts Opening in place of Waiting. The last argument names
// each test after its row, so row names must be unique and fit for a test name.
INSTANTIATE_TEST_SUITE_P(
    Settings, StartupWay,
    ::testing::Values(StartupRow{"defaults_guest",
                                 Json::object(),
                                 false,
                                 LoginAction::Guest,
                                 {S::Login, S::Welcome, S::Waiting, S::Main},
                                 "Welcome!|"},
                      StartupRow{"defaults_guest_with_a_stored_user",
                                 Json::object(),
                                 true,
                                 LoginAction::Guest,
                                 {S::Login, S::Welcome, S::Waiting, S::Main},
                                 "Welcome back,|Mira"},
                      StartupRow{"defaults_sign_in",
                                 Json::object(),
                                 false,
                                 LoginAction::SignIn,
                                 {S::Login, S::Welcome, S::Waiting, S::Main},
                                 "Welcome,|kai"},
                      StartupRow{"login_then_window",
                                 Json{{"tutorial_done", true}},
                                 false,
                                 LoginAction::Guest,
                                 {S::Login, S::Waiting, S::Main},
                                 ""},
                      StartupRow{"login_then_window_without_wait_page",
                                 Json{{"show_welcome", false}, {"show_loading_message", false}},
                                 false,
                                 LoginAction::SignIn,
                                 {S::Login, S::Opening, S::Main},
                                 ""},
                      StartupRow{"welcome_first",
                                 Json{{"show_login", false}},
                                 true,
                                 LoginAction::None,
                                 {S::Welcome, S::Waiting, S::Main},
                                 "Welcome back,|Mira"},
                      StartupRow{"welcome_first_without_wait_page",
                                 Json{{"show_login", false}, {"show_loading_message", false}},
                                 false,
                                 LoginAction::None,
                                 {S::Welcome, S::Opening, S::Main},
                                 "Welcome!|"},
                      StartupRow{"loading",
                                 Json{{"show_login", false}, {"tutorial_done", true}},
                                 false,
                                 LoginAction::None,
                                 {S::Loading, S::Waiting, S::Main},
                                 ""},
                      StartupRow{"loading_without_wait_page",
                                 Json{{"show_login", false},
                                      {"show_welcome", false},
                                      {"show_loading_message", false}},
                                 false,
                                 LoginAction::None,
                                 {S::Loading, S::Opening, S::Main},
                                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Only a standard user with the check turned on has to be asked, so that is the one combination
// where the window cannot be built early.
struct EarlyBuildRow {
    const char* name;
    bool admin;
    bool check_admin_on_start;
    bool built_while_loading;  // the window exists, hidden, before the loading page's time is up
};

class EarlyBuild : public ::testing::TestWithParam<EarlyBuildRow> {};

// The window is made ready while the loading page waits anyway, yet appears only when the
// start-up's pages have had their time, and never while the rights question is still to come.
TEST_P(EarlyBuild, TheWindowIsReadyBeforeItsTimeAndShownOnlyThen) {
    const EarlyBuildRow& row = GetParam();
    // Declared first and so destroyed last, after the shell and the services that run on it.
    testing::FakeSystem system;
    system.admin->set_admin(row.admin);
    int prompts = 0;
    // The comma expression counts the question and then answers yes, so the opening goes on after
    // it.
    set_admin_prompt_presenter([&](QWidget*) { return ++prompts, true; });
    // The presenter holds a reference to prompts and is set outside this test's objects. A
    // destructor resets it even when an ASSERT returns early, and does so before prompts goes
    // away.
    struct PresenterReset {
        ~PresenterReset() { set_admin_prompt_presenter({}); }
    } presenter_reset;
    ConfigManager config;
    config.reset();
    // The first two settings make the shell start at Loading; the wait page stays on by default,
    // which gives the three stages counted below.
    config.update(Json{{"show_login", false},
                       {"tutorial_done", true},
                       {"check_admin_on_start", row.check_admin_on_start}});
    ThemeManager theme;
    StartupShell shell(AppServices{config, theme}, small_table());
    // What existed, and whether it showed, at each stage entered.
    QList<bool> built_at;
    QList<bool> visible_at;
    QList<int> prompts_at;
    // Takes its snapshot at the moment a stage is entered, so the same index in all three lists
    // means the same stage: 0 loading, 1 waiting, 2 main.
    QObject::connect(&shell, &StartupShell::stage_changed, [&](S) {
        built_at << (shell.main_window() != nullptr);
        visible_at << (shell.main_window() != nullptr && shell.main_window()->isVisible());
        prompts_at << prompts;
    });
    QSignalSpy opened(&shell, &StartupShell::main_opened);
    // Started before start(), so the measured time includes both pages in full.
    QElapsedTimer clock;
    clock.start();
    shell.start();
    ASSERT_TRUE(opened.wait(15000));
    const qint64 elapsed = clock.elapsed();
    EXPECT_TRUE(opened.at(0).at(0).toBool());

    // Must stop the test on a wrong count, because the checks below read index 1.
    ASSERT_EQ(built_at.size(), 3);  // loading, waiting, main
    EXPECT_EQ(built_at[1], row.built_while_loading) << "by the time the wait page shows";
    EXPECT_FALSE(visible_at[1]);
    EXPECT_EQ(prompts_at[1], 0) << "no rights question over the start-up pages";
    // Groups as (admin or no check) ? 0 : 1. A standard user with the check on gives false or
    // false, hence one question; the other two rows give none.
    EXPECT_EQ(prompts, row.admin || !row.check_admin_on_start ? 0 : 1);
    // A lower bound only, 100 + 80 = 180, so a slow machine cannot fail it.
    EXPECT_GE(elapsed, 180) << "the loading and wait pages keep their 100 + 80 ms";
    ASSERT_NE(shell.main_window(), nullptr);
    EXPECT_TRUE(shell.main_window()->isVisible());
    shell.main_window()->close();
}

// The third row has no window yet at the wait page but still ends with a visible one, since the
// presenter answers yes.
INSTANTIATE_TEST_SUITE_P(
    Rights, EarlyBuild,
    ::testing::Values(EarlyBuildRow{"administrator", true, true, true},
                      EarlyBuildRow{"standard_user_without_the_check", false, false, true},
                      EarlyBuildRow{"standard_user_asked_at_opening", false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// What the first paint need not wait for (the full sheet, the other fonts) runs once, after
// the loading page was painted and before the main window is built, which needs it.
TEST(StartupFirstPaint, TheDeferredWorkRunsOnceBetweenTheFirstPaintAndTheWindow) {
    testing::FakeSystem system;
    ConfigManager config;
    config.reset();
    config.update(Json{{"show_login", false}, {"tutorial_done", true}});
    // Guards the set-up: the test watches the loading page, so these settings must make it the
    // first one.
    ASSERT_EQ(StartupShell::first_stage(config), S::Loading);
    ThemeManager theme;
    StartupShell shell(AppServices{config, theme}, small_table());
    struct Seen {
        bool painted = false;
        bool built = false;
    };
    QList<Seen> runs;
    bool painted = false;
    // Notes the first paint and returns false, so the event goes on to the page and the page is
    // painted as usual.
    struct PaintSpy : QObject {
        bool* painted;
        explicit PaintSpy(bool* p) : painted(p) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) *painted = true;
            return false;
        }
    } spy(&painted);
    // Installed before start(), so the very first paint is not missed.
    shell.loading_page()->installEventFilter(&spy);
    // Records the state when the work runs, not when it is handed over; checking afterwards would
    // find the page painted and the window built in any case.
    shell.set_after_first_paint([&] { runs << Seen{painted, shell.main_window() != nullptr}; });
    QSignalSpy opened(&shell, &StartupShell::main_opened);
    shell.start();
    ASSERT_TRUE(opened.wait(15000));
    ASSERT_EQ(runs.size(), 1);
    EXPECT_TRUE(runs[0].painted) << "the loading page was painted first";
    EXPECT_FALSE(runs[0].built) << "and the window was not yet built";
    shell.main_window()->close();
}

TEST(StartupFailure, AWindowThatCannotBeBuiltLeavesTheShellWithAnErrorBox) {
    testing::FakeSystem system;
    ConfigManager config;
    config.reset();
    config.update(Json{{"show_login", false}, {"tutorial_done", true}});
    ThemeManager theme;
    // The factory throws when the page is asked for, so the exception comes up while the main
    // window is being built and the shell has to turn it into a failed opening.
    const PageTable broken = {
        {"first", "First", "home", "First", 0,
         [](const AppContext&, QWidget*) -> Page* { throw std::runtime_error("no page today"); }}};
    StartupShell shell(AppServices{config, theme}, broken);
    QSignalSpy opened(&shell, &StartupShell::main_opened);
    shell.start();
    // main_opened is emitted for a failed opening as well, which is why the test can wait for it
    // here.
    ASSERT_TRUE(opened.wait(15000));
    EXPECT_FALSE(opened.at(0).at(0).toBool());
    EXPECT_EQ(shell.stage(), S::Failed);
    EXPECT_FALSE(shell.opening());
    EXPECT_EQ(shell.main_window(), nullptr);
    EXPECT_TRUE(shell.isVisible());
    EXPECT_TRUE(shown_texts(shell.currentWidget()).contains(StartupShell::kWaitMessage))
        << "the page shown before stays";
    // Exactly one box, and a stop otherwise, because the lines below read the first entry.
    ASSERT_EQ(system.boxes->boxes.size(), 1u);
    EXPECT_EQ(system.boxes->boxes[0].kind, QStringLiteral("critical"));
    EXPECT_EQ(system.boxes->boxes[0].title, QStringLiteral("Startup Error"));
    // The text is a fixed lead, an empty line and the what() of the exception thrown by the
    // factory.
    EXPECT_EQ(system.boxes->boxes[0].text,
              QStringLiteral("Could not open the main window:\n\nno page today"));

    // Nothing retries on its own.
    QTest::qWait(300);
    // A retry during the wait would fail again with the same table and add a second signal.
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(shell.stage(), S::Failed);
}

}  // namespace
}  // namespace keldo
