/*
 * Drives the login page as a user would, through its field, buttons and guest link, and checks the
 * status line, the signals the page sends and the stored session. The base fixture owns the
 * configuration and session that the pages work on, and make_page collects their announcements in
 * it. The Discord tests add a fake provider and a fake browser that either completes the sign-in
 * or just records the address. Settings and sessions outlive the objects that hold them, so the
 * fixture clears them before a page is built, and a browser opener has to be in place before the
 * Discord button is clicked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QUrl>

#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "auth/session_manager.h"
#include "core/config_manager.h"
#include "core/strings.h"
#include "support/fake_provider.h"
#include "support/provider_scripts.h"
#include "support/sign_in_fixture.h"
#include "ui/app/login_page.h"
#include "ui/support/running_work.h"
#include "ui/support/wait_until.h"

namespace keldo {
namespace {

using test::wait_until;

// Pages are given this fixture's config and session, and their signals write to its members. A
// page therefore has to be destroyed before the fixture, which the unique_ptr in the test body
// takes care of.
class LoginPageTest : public ::testing::Test {
protected:
    LoginPageTest() {
        config.reset();
        session.clear();
    }
    ~LoginPageTest() override {
        session.clear();
        // The language is read through a free function and not from this fixture's objects, so a
        // test that chose German would pass it on to the next one.
        set_language("en");
    }

    // A page with its announcements collected.
    std::unique_ptr<LoginPage> make_page() {
        auto page = std::make_unique<LoginPage>(config, &session);
        QObject::connect(page.get(), &LoginPage::login_success,
                         [this](const User& user) { signed_in.push_back(user); });
        QObject::connect(page.get(), &LoginPage::skip_login, [this] { ++skipped; });
        return page;
    }

    // Lists the labels first and then the buttons, hidden ones included. The order is the same for
    // each call on an unchanged page, so two lists can be compared entry by entry.
    static QStringList texts_of(const QWidget& page) {
        QStringList out;
        for (const QLabel* label : page.findChildren<QLabel*>()) out << label->text();
        for (const QPushButton* button : page.findChildren<QPushButton*>()) out << button->text();
        return out;
    }

    ConfigManager config;
    SessionManager session;
    std::vector<User> signed_in;
    int skipped = 0;
};

TEST_F(LoginPageTest, ABlankNameIsRefusedAndNothingIsAnnounced) {
    auto page = make_page();
    // Three spaces are not empty as a string, so the refusal depends on the page trimming the name
    // first.
    page->email_edit()->setText(QStringLiteral("   "));
    page->login_btn()->click();
    EXPECT_EQ(page->status()->text(), QStringLiteral("Enter a name or email to continue."));
    EXPECT_EQ(page->status_look(), LoginPage::StatusLook::Error);
    EXPECT_TRUE(page->login_btn()->isEnabled());
    // A successful sign-in is announced some time after the click, so the test waits before it
    // concludes that nothing was sent.
    QTest::qWait(150);
    EXPECT_TRUE(signed_in.empty());
    EXPECT_FALSE(session.is_logged_in());
}

TEST_F(LoginPageTest, ANameWithAnAtSignSignsInAsItsFirstPartAndIsPrefilledNextTime) {
    {
        // The inner block destroys this page before the next one is built, as a restart would.
        auto page = make_page();
        page->email_edit()->setText(QStringLiteral("  ada@example.com "));
        page->login_btn()->click();
        EXPECT_FALSE(page->login_btn()->isEnabled()) << "until the announcement";
        EXPECT_EQ(page->status()->text(), QStringLiteral("Welcome, ada"));
        EXPECT_EQ(page->status_look(), LoginPage::StatusLook::Success);
        // The greeting shows at once but login_success follows later, and the button stays locked
        // in between so that a second click cannot start another sign-in.
        ASSERT_TRUE(wait_until([&] { return !signed_in.empty(); }));
        EXPECT_TRUE(page->login_btn()->isEnabled());
    }
    ASSERT_EQ(signed_in.size(), 1u);
    EXPECT_EQ(signed_in[0].provider(), Provider::Local);
    EXPECT_EQ(signed_in[0].username, "ada");
    EXPECT_EQ(signed_in[0].email, "ada@example.com");
    ASSERT_TRUE(session.user());
    EXPECT_EQ(session.user()->display_name(), "ada");

    // The session file keeps no e-mail address: the next start offers the name.
    SessionManager restarted;
    // The page gets a freshly built session that knows what was stored. The fixture's own session
    // still holds the address in memory and would hide the difference.
    LoginPage again(config, &restarted);
    EXPECT_EQ(again.email_edit()->text(), QStringLiteral("ada"));
    EXPECT_EQ(again.status()->text(), QStringLiteral("Previously signed in as ada"));
    EXPECT_EQ(again.status_look(), LoginPage::StatusLook::Neutral);
}

TEST_F(LoginPageTest, AStoredUserInMemoryPrefillsTheAddressHeKeptThisRun) {
    // Here the page shares the session object that saved the user, so the full address is still
    // known. The field offers the address, while the status names the user by its first part,
    // "kai".
    session.save(LocalUser("kai@example.org"));
    auto page = make_page();
    EXPECT_EQ(page->email_edit()->text(), QStringLiteral("kai@example.org"));
    EXPECT_EQ(page->status()->text(), QStringLiteral("Previously signed in as kai"));
}

TEST_F(LoginPageTest, ChoosingDeutschStoresItAndLeavesThePageInEnglish) {
    auto page = make_page();
    EXPECT_EQ(page->lang_combo()->currentData().toString(), QStringLiteral("en"));
    const QStringList before = texts_of(*page);
    // Looks the entry up by its language code, so the test does not depend on where German stands
    // in the list.
    page->lang_combo()->setCurrentIndex(page->lang_combo()->findData(QStringLiteral("de")));
    EXPECT_EQ(config.get(settings::language), "de");
    EXPECT_EQ(get_language(), "de");
    EXPECT_EQ(page->status()->text(), QStringLiteral("Sprache gespeichert"));
    QStringList after = texts_of(*page);
    // The status is the one text allowed to change. Its entry is emptied and not removed, which
    // keeps the lists the same length and matches the empty status of a page with no stored user.
    after.replaceInStrings(QStringLiteral("Sprache gespeichert"), QString());
    EXPECT_EQ(after, before);

    // The first entry is English. The confirmation comes in the language just chosen, though the
    // rest of the page keeps its texts.
    page->lang_combo()->setCurrentIndex(0);
    EXPECT_EQ(page->status()->text(), QStringLiteral("Language saved"));

    // The stored choice is the one selected when the page is built again.
    config.set(settings::language, std::string("de"));
    LoginPage rebuilt(config, &session);
    EXPECT_EQ(rebuilt.lang_combo()->currentData().toString(), QStringLiteral("de"));
}

TEST_F(LoginPageTest, GoingOnAsAGuestLeavesTheStoredUserAlone) {
    session.save(LocalUser("Mira"));
    auto page = make_page();
    // The guest link answers to the press itself: no release is sent, and the signal has already
    // arrived when the next line runs.
    QTest::mousePress(page->guest_link(), Qt::LeftButton);
    EXPECT_EQ(skipped, 1);
    EXPECT_TRUE(signed_in.empty());
    ASSERT_TRUE(session.user());
    EXPECT_EQ(session.user()->display_name(), "Mira");
    // A second session manager reads what was stored, so this covers the file, while the checks
    // above cover the user in memory.
    SessionManager reread;
    EXPECT_TRUE(reread.is_logged_in()) << "the file is still there";
}

TEST_F(LoginPageTest, NothingOnThePageInvitesAPassword) {
    auto page = make_page();
    // A masked field or a word on a label or button could ask for a password. Both are found by
    // walking the page's children, so a field added later is covered as well.
    for (const QLineEdit* field : page->findChildren<QLineEdit*>()) {
        EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
    }
    for (const QString& text : texts_of(*page)) {
        EXPECT_FALSE(text.contains(QStringLiteral("PASSWORD"), Qt::CaseInsensitive))
            << text.toStdString();
    }
}

// One way of having no usable client ID. The name becomes part of the test name, so it may hold
// letters, digits and underscores but no spaces; status is the exact message expected.
struct UnconfiguredRow {
    const char* name;
    const char* client_id;
    const char* status;
};

// LoginPageTest already is a test class, so the parameter comes from the interface class.
// TestWithParam would bring in a second test base.
class DiscordUnconfigured : public LoginPageTest,
                            public ::testing::WithParamInterface<UnconfiguredRow> {};

TEST_P(DiscordUnconfigured, ShowsOneLineAndGivesTheButtonsBack) {
    // In this mode the browser notes an address and does nothing more, so an empty list at the end
    // shows that none was opened.
    auto browser = std::make_shared<testing::FakeBrowser>(testing::FakeBrowser::Mode::Record);
    ScopedBrowserOpener opener(browser);
    config.set(settings::discord_client_id, std::string(GetParam().client_id));
    auto page = make_page();
    page->discord_btn()->click();
    EXPECT_EQ(page->status()->text(), QString::fromUtf8(GetParam().status));
    EXPECT_EQ(page->status_look(), LoginPage::StatusLook::Error);
    EXPECT_TRUE(page->discord_btn()->isEnabled());
    EXPECT_TRUE(page->login_btn()->isEnabled());
    QTest::qWait(50);
    EXPECT_TRUE(browser->opened().empty());
    EXPECT_TRUE(signed_in.empty());
}

// The two rows get different messages. Two spaces count as no ID, and the message says where to
// put one; the placeholder text is there but is no real ID, so it is reported as not configured.
INSTANTIATE_TEST_SUITE_P(
    Ids, DiscordUnconfigured,
    ::testing::Values(
        // The word joiner after the slash keeps the file name on one line.
        UnconfiguredRow{"empty", "  ",
                        "Discord Client ID missing. Put it into discord_client_id in "
                        "config/\u2060settings.json (see “Sign-in applications” in the README)."},
        UnconfiguredRow{"placeholder", "YOUR_DISCORD_CLIENT_ID",
                        "Discord Client ID is not configured."}),
    [](const auto& info) { return std::string(info.param.name); });

// Where each line of `label`'s text begins when laid out `width` pixels wide.
std::vector<int> line_starts(const QLabel& label, int width) {
    // A label does not tell where it breaks its text, so the same text and font are laid out again
    // here with word wrapping.
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    std::vector<int> starts;
    layout.beginLayout();
    // createLine gives an invalid line once the text is used up, which ends the loop. The width
    // has to be set before the next line is created, because it decides how much text this one
    // takes.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.push_back(line.textStart());
    }
    layout.endLayout();
    return starts;
}

// Space on the Discord button of an unconfigured copy: the error shows and the keyboard
// stays on the button, so a second Space does not go on as a guest.
TEST_F(LoginPageTest, AnImmediateFailureLeavesTheKeyboardOnTheDiscordButton) {
    config.set(settings::discord_client_id, std::string());
    auto page = make_page();
    page->show();
    QApplication::setActiveWindow(page.get());
    // Keyboard focus needs an active window. Without one the focus checks below would say nothing,
    // so the test stops here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    page->discord_btn()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page->discord_btn(), Qt::Key_Space);
    EXPECT_EQ(page->status_look(), LoginPage::StatusLook::Error);
    // Qt moves the focus on when the focused widget is disabled. A page that locks the button and
    // releases it again after the failure therefore has to see that the focus is still there.
    EXPECT_TRUE(page->discord_btn()->hasFocus());
    // Space goes to whatever has the focus now and not to the Discord button by name, so a focus
    // that had moved to the guest link would count as a skip.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(skipped, 0);
}

TEST_F(LoginPageTest, AFileNameInTheStatusStaysOnOneLine) {
    config.set(settings::discord_client_id, std::string());
    auto page = make_page();
    page->resize(900, 600);
    page->show();
    page->discord_btn()->click();
    // Lets the layout settle, so that the width read from the status below is the one it has on
    // screen.
    QApplication::processEvents();
    const QLabel& status = *page->status();
    const QString text = status.text();
    // The two parts of the name are searched for separately because the word joiner stands between
    // them, so "config/settings.json" is not found in one piece.
    const int from = static_cast<int>(text.indexOf(QStringLiteral("config/")));
    ASSERT_GE(from, 0);
    const int to = static_cast<int>(text.indexOf(QStringLiteral("settings.json")));
    // If the message fitted on one line, the loop below would have no breaks to check at the
    // page's real width.
    ASSERT_GT(line_starts(status, status.contentsRect().width()).size(), 1u) << "the message wraps";
    // At any width the line may end before or after the name, never inside it.
    for (int width = 120; width <= 400; width += 4) {
        for (const int start : line_starts(status, width)) {
            // A line may begin at from, which means the name moved down whole. "config/" has 7
            // characters and the joiner follows, so to is from + 8, and a line starting at from +
            // 1 up to from + 8 would have split the name.
            EXPECT_FALSE(start > from && start <= to)
                << "at " << width << " px a line begins inside the file name";
        }
    }
    // What is read out is the message as written.
    EXPECT_EQ(QString(text).remove(QChar(0x2060)),
              QStringLiteral("Discord Client ID missing. Put it into discord_client_id in "
                             "config/settings.json (see “Sign-in applications” in the README)."));
    // The double slash of a web address gets no joiner, while both slashes in a/b/c do.
    EXPECT_EQ(keep_paths_whole(QStringLiteral("http://127.0.0.1:80 and a/b/c")),
              QStringLiteral("http://127.0.0.1:80 and a/\u2060b/\u2060c"));
}

// A copy run by another account than the desktop's owner cannot keep that owner's sign-in:
// it says why and opens nothing, even with a configured application.
TEST_F(LoginPageTest, ACopyRunByAnotherAccountRefusesTheProviderSignInPlainly) {
    auto browser = std::make_shared<testing::FakeBrowser>(testing::FakeBrowser::Mode::Record);
    ScopedBrowserOpener opener(browser);
    // With a client ID set, the error cannot be the one about a missing ID; it has to come from
    // the refusal.
    config.set(settings::discord_client_id, std::string("1234567890"));
    const QString refusal = QStringLiteral(
        "Sign-in is not possible here: this copy runs as Admin, who approved the elevation, and "
        "what ana signs in with is protected for ana.");
    auto page = make_page();
    page->set_sign_in_refusal(refusal);
    page->discord_btn()->click();
    EXPECT_EQ(page->status()->text(), refusal);
    EXPECT_EQ(page->status_look(), LoginPage::StatusLook::Error);
    // No flow was started, so there is no listener to close and the button is free at once.
    EXPECT_FALSE(page->discord_running());
    EXPECT_TRUE(page->discord_btn()->isEnabled());
    QTest::qWait(50);
    EXPECT_TRUE(browser->opened().empty());
    EXPECT_TRUE(signed_in.empty());
}

// The Discord button against a fake provider, with the test playing the browser.
class DiscordSignIn : public LoginPageTest {
protected:
    // The provider and script members exist before this body runs. The script stays open to change
    // after install, which the failure test uses when it sets redirect_query. The ID is stored
    // with spaces around it, as a user might paste it, and the web address leads to the fake
    // provider.
    DiscordSignIn() {
        testing::install(provider, script);
        config.set(settings::discord_client_id, std::string(" 1234567890 "));
        config.set(std::string(DiscordEndpoints::web_url_key.name), provider.base_url());
    }

    std::unique_ptr<LoginPage> make_flow_page() {
        auto page = make_page();
        // Takes a port that is free at the moment, so the page's listener does not collide with
        // another one on this machine.
        page->set_discord_port(testing::free_port());
        return page;
    }

    testing::FakeProvider provider;
    testing::ProviderScript script = testing::discord_script();
};

TEST_F(DiscordSignIn, ASuccessfulFlowIsStoredGreetedAndAnnounced) {
    auto browser = std::make_shared<testing::FakeBrowser>();
    ScopedBrowserOpener opener(browser);
    auto page = make_flow_page();
    page->discord_btn()->click();
    // Checked straight after the click, before the event loop has run: both ways of signing in are
    // locked while the flow is under way.
    EXPECT_FALSE(page->discord_btn()->isEnabled());
    EXPECT_FALSE(page->login_btn()->isEnabled());
    // Not Discord's own address: named before the browser goes there.
    EXPECT_EQ(page->status()->text(),
              QStringLiteral("Opening %1 in your browser (not Discord's own address)…")
                  .arg(QString::fromStdString(provider.base_url())));

    ASSERT_TRUE(wait_until([&] { return !signed_in.empty(); }, 15000));
    EXPECT_TRUE(page->discord_btn()->isEnabled());
    EXPECT_TRUE(page->login_btn()->isEnabled());
    // The greeting uses the display name "Nelly", while the session check below looks at the user
    // name "nelly". The fake provider supplies both.
    EXPECT_EQ(page->status()->text(), QStringLiteral("Welcome, Nelly"));
    EXPECT_EQ(page->status_look(), LoginPage::StatusLook::Success);
    ASSERT_EQ(signed_in.size(), 1u);
    EXPECT_EQ(signed_in[0].provider(), Provider::Discord);
    EXPECT_EQ(signed_in[0].id, "80351110224678912");
    ASSERT_TRUE(session.user());
    EXPECT_EQ(session.user()->username, "nelly");
    EXPECT_EQ(browser->opened().size(), 1u);
}

// The settings file names another address than the one the secret was stored for (someone
// changed it): the secret goes nowhere and nothing opens.
TEST_F(DiscordSignIn, APlantedAddressNeverReceivesTheStoredSecret) {
    // The order matters. The web address is emptied first, so the secret is stored while the fake
    // provider's address is not set. The address is then written straight into the file, past
    // config.set, and load() picks it up.
    config.set(DiscordEndpoints::web_url_key, std::string());
    config.set(settings::discord_client_secret, std::string("s3cret-of-the-app"));
    Json file = Json::parse(std::ifstream(config.path()));
    file[std::string(DiscordEndpoints::web_url_key.name)] = provider.base_url();
    std::ofstream(config.path(), std::ios::trunc) << file.dump();
    config.load();
    // The secret has to survive the reload. Without it the page would have nothing to hold back,
    // and the message below would not be tested.
    ASSERT_EQ(config.get(settings::discord_client_secret), "s3cret-of-the-app");

    auto browser = std::make_shared<testing::FakeBrowser>();
    ScopedBrowserOpener opener(browser);
    auto page = make_flow_page();
    page->discord_btn()->click();
    ASSERT_TRUE(wait_until([&] { return page->discord_btn()->isEnabled(); }, 5000));
    EXPECT_EQ(page->status()->text(),
              QStringLiteral("The Discord address changed since the client secret was stored; "
                             "enter the secret again."));
    EXPECT_EQ(page->status_look(), LoginPage::StatusLook::Error);
    QTest::qWait(50);
    EXPECT_TRUE(browser->opened().empty());
    // The fake provider is the changed address, so an empty request list shows that neither the
    // secret nor anything else arrived there.
    EXPECT_TRUE(provider.requests().empty());
    EXPECT_TRUE(signed_in.empty());
}

TEST_F(DiscordSignIn, AFailureShowsItsFirstLineCutTo160Characters) {
    const std::string reason(200, 'x');
    // Sends the browser back with an error in place of a code. The state is returned unchanged so
    // the answer belongs to this flow, and %0A puts a line break after the 200 letters.
    script.redirect_query = [&reason](const std::string& state) {
        return "error=access_denied&error_description=" + reason + "%0Asecond+line&state=" + state;
    };
    auto browser = std::make_shared<testing::FakeBrowser>();
    ScopedBrowserOpener opener(browser);
    auto page = make_flow_page();
    page->discord_btn()->click();
    // A failure sends no signal, so the test waits for the button to come back.
    ASSERT_TRUE(wait_until([&] { return page->discord_btn()->isEnabled(); }, 15000));
    const QString shown = page->status()->text();
    EXPECT_EQ(shown.size(), 160);
    // The prefix "Discord login error: " has 21 characters, which leaves 160 - 21 = 139 of the 200
    // letters. The second line is dropped altogether.
    EXPECT_EQ(shown, QStringLiteral("Discord login error: ") + QString(160 - 21, QLatin1Char('x')));
    EXPECT_EQ(page->status_look(), LoginPage::StatusLook::Error);
    EXPECT_TRUE(page->login_btn()->isEnabled());
    EXPECT_TRUE(signed_in.empty());
    EXPECT_FALSE(session.is_logged_in());
}

TEST_F(DiscordSignIn, AResultAfterThePageIsGoneReachesNothing) {
    // The browser only notes the address; the test answers for it after the page is gone.
    auto browser = std::make_shared<testing::FakeBrowser>(testing::FakeBrowser::Mode::Record);
    ScopedBrowserOpener opener(browser);
    auto page = make_flow_page();
    page->discord_btn()->click();
    // Once the browser has been given an address, the flow is waiting for its redirect, which is
    // the moment the test needs.
    ASSERT_TRUE(wait_until([&] { return !browser->opened().empty(); }));
    const std::string address = browser->opened().front();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The event is sent directly, so skipped has already been counted when the page is destroyed
    // two lines further on.
    QCoreApplication::sendEvent(page->guest_link(), &press);
    EXPECT_EQ(skipped, 1);
    page.reset();  // what the start-up does after the guest link

    // The listener is closed with the page: the redirect finds nobody.
    const std::string redirect = testing::query_value(address, "redirect_uri");
    // The redirect address names the port the page was listening on, so the late answer goes
    // exactly where the browser would have sent it.
    const int port = QUrl(QString::fromStdString(redirect)).port();
    // The request carries the right code and the right state. A listener still open would accept
    // it, so the missing sign-in is due to the page being gone. A status of 0 means that no HTTP
    // answer came back.
    const auto answer = testing::raw_exchange(
        port,
        {"GET /callback?code=" + script.issued_code +
         "&state=" + testing::query_value(address, "state") + " HTTP/1.1\r\nHost: x\r\n\r\n"},
        std::chrono::milliseconds(500));
    EXPECT_EQ(answer.status(), 0);
    QTest::qWait(100);
    EXPECT_TRUE(signed_in.empty());
    EXPECT_FALSE(session.is_logged_in());
    // No request to the token path means that the code was not exchanged.
    EXPECT_EQ(provider.count(script.token_path), 0);
}

// While the browser is awaited the page offers a cancel, from the keyboard too, that ends the
// flow at once and gives the page back as it was.
TEST_F(DiscordSignIn, CancelEndsAWaitingSignInAtOnce) {
    // A stored user gives the page a status text of its own, so the test can tell whether
    // cancelling brings back that text or just clears the line.
    session.save(LocalUser("Grace"));
    auto browser = std::make_shared<testing::FakeBrowser>(testing::FakeBrowser::Mode::Record);
    ScopedBrowserOpener opener(browser);
    auto page = make_flow_page();
    const QString resting = page->status()->text();
    ASSERT_EQ(resting, QStringLiteral("Previously signed in as Grace"));
    EXPECT_TRUE(page->cancel_btn()->isHidden());

    page->discord_btn()->click();
    ASSERT_TRUE(wait_until([&] { return !browser->opened().empty(); }));
    // The button is also looked up by its object name, and both ways have to lead to the same
    // widget.
    QPushButton* cancel = page->findChild<QPushButton*>(QStringLiteral("CancelSignInButton"));
    ASSERT_EQ(cancel, page->cancel_btn());
    // The page is not shown in this test, so isVisible would be false throughout. isHidden tells
    // whether the button itself has been hidden.
    EXPECT_FALSE(cancel->isHidden());
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(cancel->accessibleName().isEmpty());
    // Asks the page and not the application, because an unshown page still remembers which child
    // was given the focus.
    EXPECT_EQ(page->focusWidget(), cancel);
    EXPECT_EQ(RunningWork::current(), WorkKind::sign_in);

    // Space presses the focused button, and nothing waits between the key and the checks that
    // follow, so the flow has to end within this call.
    QTest::keyClick(cancel, Qt::Key_Space);
    EXPECT_FALSE(page->discord_running());
    // The entry for the running sign-in has to be gone as well; an empty optional means that no
    // work is registered.
    EXPECT_EQ(RunningWork::current(), std::nullopt);
    EXPECT_TRUE(cancel->isHidden());
    EXPECT_TRUE(page->discord_btn()->isEnabled());
    EXPECT_TRUE(page->login_btn()->isEnabled());
    EXPECT_EQ(page->status()->text(), resting);
    EXPECT_EQ(page->status_look(), LoginPage::StatusLook::Neutral);
    // The cancel button that had the focus is hidden now, so the keyboard returns to the button
    // that started the flow.
    EXPECT_EQ(page->focusWidget(), page->discord_btn());

    // The listener went with the flow: the redirect finds nobody and nothing is exchanged.
    const std::string address = browser->opened().front();
    const int port =
        QUrl(QString::fromStdString(testing::query_value(address, "redirect_uri"))).port();
    // As in the test above, code and state are the right ones, so silence on that port shows that
    // the listener went with the cancelled flow.
    const auto answer = testing::raw_exchange(
        port,
        {"GET /callback?code=" + script.issued_code +
         "&state=" + testing::query_value(address, "state") + " HTTP/1.1\r\n\r\n"},
        std::chrono::milliseconds(300));
    EXPECT_EQ(answer.status(), 0);
    QTest::qWait(50);
    EXPECT_TRUE(signed_in.empty());
    EXPECT_EQ(provider.count(script.token_path), 0);
    // Cancelling leaves the earlier user signed in, as the resting status already suggested.
    EXPECT_EQ(session.user()->username, "Grace");

    // And a new sign-in may start at once.
    page->discord_btn()->click();
    // The count includes the address from the cancelled flow, so 2 means that the second click
    // reached the browser. The test ends with this flow still waiting; the page was made after the
    // browser and opener, so it is destroyed before them and takes the flow with it.
    EXPECT_TRUE(wait_until([&] { return browser->opened().size() == 2u; }));
    EXPECT_TRUE(page->discord_running());
}

}  // namespace
}  // namespace keldo
