/*
 * Drives the two start-up screens through clicks, signals and the event loop, then reads back
 * texts, opacity and painted pixels. The fixture resets the settings, replaces the administrator
 * prompt with a recorder and inherits fakes for the rights and the process runner. A test sets
 * rights, settings or the runner's answer before it builds the page concerned. The prompt and the
 * restore point's outcome arrive later, so those tests wait on the event loop. The backgrounds are
 * rendered straight into an image without showing a window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <future>
#include <memory>

#include "core/config_manager.h"
#include "fake_system.h"
#include "support/fake_locale.h"
#include "support/fake_process_runner.h"
#include "ui/app/login_page.h"
#include "ui/app/welcome_page.h"
#include "ui/support/admin_prompt.h"
#include "ui/support/wait_until.h"

namespace keldo {
namespace {

using test::ScopedLocaleName;
using test::wait_until;
using testing::FakeProcessRunner;

class WelcomePageTest : public ::testing::Test, protected testing::FakeSystem {
protected:
    // The recorder answers true without opening a dialog, so a test can run on unattended and
    // afterwards look at who asked.
    WelcomePageTest() {
        config.reset();
        set_admin_prompt_presenter([this](QWidget* parent) {
            prompt_parents.push_back(parent);
            return true;
        });
    }
    // The recorder points into this fixture. It is taken out here, before prompt_parents is
    // destroyed, so a prompt requested later cannot write into a dead vector.
    ~WelcomePageTest() override { set_admin_prompt_presenter({}); }

    ConfigManager config;
    // One entry for each prompt requested, holding the parent widget it was given; empty means
    // that no prompt was asked for.
    std::vector<QWidget*> prompt_parents;
};

// One locale with the texts expected for it, in UTF-8. The name becomes the test's suffix, so it
// must be unique and hold just ASCII letters, digits and underscores.
struct LocaleRow {
    const char* name;
    // No value stands for a locale name that cannot be read; the table expects English then.
    std::optional<std::string> locale;
    const char* language;
    const char* welcome;
    const char* first;
    const char* guest;
    const char* open;
};

class WelcomeLanguage : public WelcomePageTest, public ::testing::WithParamInterface<LocaleRow> {};

TEST_P(WelcomeLanguage, TheUserLocaleChoosesTheTextsWhateverTheProgramLanguage) {
    const LocaleRow& row = GetParam();
    // The program language is held at English, so a German, French or Spanish text can have come
    // from the locale alone.
    config.set(settings::language, std::string("en"));
    ScopedLocaleName locale(row.locale);
    WelcomePage page(QStringLiteral("Ada"), config);
    EXPECT_EQ(page.language(), QString::fromLatin1(row.language));
    EXPECT_EQ(page.welcome_label()->text(), QString::fromUtf8(row.welcome));
    EXPECT_EQ(page.open_button()->text(), QString::fromUtf8(row.open));
    EXPECT_TRUE(page.open_button()->text().endsWith(QStringLiteral("  →")));
    // The sub text has no column in the table. It is compared with the strings of the expected
    // language, which checks the choice of language, not the wording.
    EXPECT_EQ(page.sub_label()->text(), welcome_strings(QString::fromLatin1(row.language)).sub);

    // One who has just signed in for the first time is not welcomed back; a guest is greeted
    // without a name.
    WelcomePage first(QStringLiteral("Ada"), config, nullptr, WelcomeGreeting::first);
    EXPECT_EQ(first.welcome_label()->text(), QString::fromUtf8(row.first));
    EXPECT_EQ(first.name(), QStringLiteral("Ada"));
    WelcomePage guest(QString(), config, nullptr, WelcomeGreeting::guest);
    EXPECT_EQ(guest.welcome_label()->text(), QString::fromUtf8(row.guest));
    EXPECT_TRUE(guest.name().isEmpty());
    // The page is never shown, so isVisible() would be false for its children anyway; isHidden()
    // tells that the label itself was hidden.
    EXPECT_TRUE(guest.name_label()->isHidden());
}

// The Spanish row uses the underscore form with an encoding suffix, so both spellings of a locale
// name are covered. Italian has no texts of its own and falls back to English.
INSTANTIATE_TEST_SUITE_P(
    Locales, WelcomeLanguage,
    ::testing::Values(LocaleRow{"german", "de-DE", "de", "Willkommen zurück,", "Willkommen,",
                                "Willkommen!", "Tweaks öffnen  →"},
                      LocaleRow{"french", "fr-FR", "fr", "Bon retour,", "Bienvenue,", "Bienvenue !",
                                "Ouvrir les tweaks  →"},
                      LocaleRow{"spanish", "es_ES.UTF-8", "es", "Bienvenido de nuevo,",
                                "Bienvenido,", "¡Bienvenido!", "Abrir tweaks  →"},
                      LocaleRow{"italian", "it-IT", "en", "Welcome back,", "Welcome,", "Welcome!",
                                "Open tweaks  →"},
                      LocaleRow{"unreadable", std::nullopt, "en", "Welcome back,", "Welcome,",
                                "Welcome!", "Open tweaks  →"}),
    [](const auto& info) { return std::string(info.param.name); });

// With the default greeting an empty name is replaced, unlike the guest greeting, which leaves it
// empty. The page is shown but start() is not called, so the opacity must stay at zero.
TEST_F(WelcomePageTest, AnEmptyNameGreetsKeldoAndTheContentWaitsForStart) {
    WelcomePage page(QString(), config);
    EXPECT_EQ(page.name(), QStringLiteral("Keldo"));
    page.resize(1100, 720);
    page.show();
    EXPECT_EQ(page.name_label()->text(), QStringLiteral("Keldo"));
    EXPECT_EQ(page.content_opacity(), 0.0);
    EXPECT_EQ(page.objectName(), QStringLiteral("WelcomeWindow"));
}

TEST_F(WelcomePageTest, EachClickOfTheOpenButtonFinishesOnce) {
    WelcomePage page(QStringLiteral("Ada"), config);
    QSignalSpy finished(&page, &WelcomePage::finished);
    page.open_button()->click();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    page.open_button()->click();
    EXPECT_EQ(finished.count(), 2);
}

// The rights are taken away before the page exists, and the delay counts from start().
TEST_F(WelcomePageTest, WithoutRightsThePromptFollowsTheStartAfter450Ms) {
    admin->set_admin(false);
    WelcomePage page(QStringLiteral("Ada"), config);
    page.show();
    page.start();
    // Stops 150 ms short of the delay, leaving room for a slow timer: with the 450 ms of the
    // test's name, this looks after 300 ms.
    QTest::qWait(WelcomePage::kAdminPromptDelayMs - 150);
    EXPECT_TRUE(prompt_parents.empty()) << "not before the delay";
    ASSERT_TRUE(wait_until([&] { return !prompt_parents.empty(); }, 3000));
    // Comparing the whole list checks the parent and also that the prompt was asked for once.
    EXPECT_EQ(prompt_parents, std::vector<QWidget*>{&page});
    ASSERT_TRUE(wait_until([&] { return page.content_opacity() == 1.0; }, 3000));
}

// That nothing opens can be seen only by waiting past the moment it would have, here by 200 ms.
TEST_F(WelcomePageTest, WithRightsNoPromptOpens) {
    admin->set_admin(true);
    WelcomePage page(QStringLiteral("Ada"), config);
    page.show();
    page.start();
    QTest::qWait(WelcomePage::kAdminPromptDelayMs + 200);
    EXPECT_TRUE(prompt_parents.empty());
}

TEST_F(WelcomePageTest, WithoutAnimationsTheContentShowsAtOnce) {
    config.set(settings::animations_enabled, false);
    WelcomePage page(QStringLiteral("Ada"), config);
    page.start();
    // Read without a turn of the event loop in between, so start() itself must have set the full
    // opacity.
    EXPECT_EQ(page.content_opacity(), 1.0);
}

TEST_F(WelcomePageTest, TheRestorePointRunsInTheBackgroundAndShowsItsOutcome) {
    std::promise<void> release;
    // A shared future can be copied along with the handler that captures it. The handler blocks
    // until the promise is set, which holds the page in its busy state while the test looks at it;
    // a run on this thread would hang in click().
    std::shared_future<void> released = release.get_future().share();
    runner->set_handler([released](const FakeProcessRunner::Call&) {
        released.wait();
        return FakeProcessRunner::exited(0, "SUCCESS");
    });
    WelcomePage page(QStringLiteral("Ada"), config);
    QSignalSpy asked(&page, &WelcomePage::create_restore);
    QSignalSpy done(&page, &WelcomePage::restore_done);
    page.restore_button()->click();
    EXPECT_EQ(asked.count(), 1);
    EXPECT_FALSE(page.restore_button()->isEnabled());
    EXPECT_EQ(page.restore_status()->text(), QStringLiteral("Creating restore point…"));
    page.restore_button()->click();  // disabled: no second run

    release.set_value();
    // wait() runs the event loop and counts just the signals that come after it begins, so the
    // outcome must be delivered through the loop.
    ASSERT_TRUE(done.wait(5000));
    EXPECT_TRUE(done.at(0).at(0).toBool());
    EXPECT_TRUE(page.restore_button()->isEnabled());
    EXPECT_EQ(page.restore_status()->text(),
              QStringLiteral("System Restore Point created successfully."));
    EXPECT_EQ(runner->calls().size(), 1u);
}

TEST_F(WelcomePageTest, WithoutRightsTheRestorePointSaysTheyAreNeeded) {
    admin->set_admin(false);
    WelcomePage page(QStringLiteral("Ada"), config);
    QSignalSpy done(&page, &WelcomePage::restore_done);
    page.restore_button()->click();
    ASSERT_TRUE(done.wait(5000));
    EXPECT_FALSE(done.at(0).at(0).toBool());
    EXPECT_EQ(
        page.restore_status()->text(),
        QStringLiteral("Administrator privileges are required to create a System Restore Point."));
    // The refusal comes before any process is started, yet it is still reported through
    // restore_done.
    EXPECT_TRUE(runner->calls().empty());
}

// From the keyboard: the button is disabled while the request runs, and the keyboard is back
// on it when the answer shows.
TEST_F(WelcomePageTest, TheKeyboardIsBackOnTheRestoreButtonWhenTheAnswerShows) {
    admin->set_admin(false);
    WelcomePage page(QStringLiteral("Ada"), config);
    page.show();
    // A widget has keyboard focus only inside the active window, so hasFocus() means nothing until
    // the page is active.
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QSignalSpy done(&page, &WelcomePage::restore_done);
    page.restore_button()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page.restore_button(), Qt::Key_Space);
    // The answer may already have come while the key press was handled; waiting for another signal
    // would then time out.
    ASSERT_TRUE(done.count() == 1 || done.wait(5000));
    EXPECT_TRUE(page.restore_button()->hasFocus());
}

}  // namespace
}  // namespace keldo

namespace keldo {
namespace {

// The painted backgrounds of the two start-up screens: layered light, or plain black with the
// background effects off.
template <typename Background>
QImage painted(bool effects) {
    Background background(effects);
    background.resize(400, 300);
    QImage image(400, 300, QImage::Format_ARGB32);
    // Red is the marker: a sampled pixel that the background leaves unpainted stays red and fails
    // the check for black.
    image.fill(Qt::red);
    background.render(&image);
    return image;
}

// Samples every seventh pixel both ways, 58 by 43 points in a 400 x 300 image. The comparison
// includes alpha, so transparent black does not pass.
bool all_black(const QImage& image) {
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7) {
            if (image.pixelColor(x, y) != QColor(Qt::black)) return false;
        }
    }
    return true;
}

TEST(StartupBackgrounds, PlainBlackWithoutTheBackgroundEffects) {
    EXPECT_TRUE(all_black(painted<AmbientBackground>(false)));
    EXPECT_TRUE(all_black(painted<DepthBG>(false)));
    EXPECT_FALSE(all_black(painted<AmbientBackground>(true)));
    EXPECT_FALSE(all_black(painted<DepthBG>(true)));
    // Either way the whole widget is painted over.
    EXPECT_EQ(painted<DepthBG>(true).pixelColor(0, 0).alpha(), 255);
}

TEST(StartupBackgrounds, TheLoginPageFadesInOnlyWithAnimations) {
    ConfigManager config;
    config.reset();
    LoginPage animated(config, nullptr);
    animated.start_intro();
    // The fade works through a graphics effect on the page, so having one right after
    // start_intro() tells fading in from showing at once.
    EXPECT_NE(animated.graphicsEffect(), nullptr);
    config.set(settings::animations_enabled, false);
    LoginPage still(config, nullptr);
    still.start_intro();
    EXPECT_EQ(still.graphicsEffect(), nullptr) << "shown at once";
}

}  // namespace
}  // namespace keldo
