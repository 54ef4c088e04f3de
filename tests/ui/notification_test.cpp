/*
 * These tests check how notification banners look, where the manager stacks them and how they come
 * and go. Most of them show a real window and let real timers and fades run, so they process
 * events or wait until a state is reached. Banner lifetime is followed through QPointer or the
 * destroyed signal, because banners delete themselves once they have faded out. Durations are in
 * milliseconds: long ones keep a banner in place while it is measured, short ones let it expire
 * within the test.
 */
#include "ui/widgets/notification.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "ui/support/fake_avatar_fetch.h"

namespace keldo {
namespace {

using test::wait_until;

// One level as passed in, with the level and icon expected for it. The name is separate because it
// becomes part of the test's name, which an empty level could not supply.
struct LevelCase {
    const char* name;
    const char* level;
    const char* shown;
    char16_t icon;
};

class BannerLevel : public ::testing::TestWithParam<LevelCase> {};

// The level is what the window's sheet colours the banner by.
TEST_P(BannerLevel, PicksItsLookAndUnknownLevelsShowAsInfo) {
    const LevelCase& c = GetParam();
    NotificationBanner banner("Saved.", c.level);
    EXPECT_EQ(banner.level(), c.shown);
    EXPECT_EQ(banner.icon_text(), QString(QChar(c.icon)));
    EXPECT_EQ(banner.objectName(), "NotificationBanner");
    EXPECT_EQ(banner.property("level").toString(), c.shown);
    // A new banner is fully transparent until it is shown and its fade starts.
    EXPECT_DOUBLE_EQ(banner.opacity_effect()->opacity(), 0.0);
}

// The last two rows cover the fallback: "critical" and an empty level both end up as info with its
// icon.
INSTANTIATE_TEST_SUITE_P(Levels, BannerLevel,
                         ::testing::Values(LevelCase{"success", "success", "success", u'\u2713'},
                                           LevelCase{"warning", "warning", "warning", u'!'},
                                           LevelCase{"error", "error", "error", u'\u2715'},
                                           LevelCase{"info", "info", "info", u'\u2139'},
                                           LevelCase{"unknown", "critical", "info", u'\u2139'},
                                           LevelCase{"empty", "", "info", u'\u2139'}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NotificationBanner, LongMessageWrapsWithinTheMaximumWidth) {
    QWidget window;
    window.resize(900, 600);
    NotificationManager notifications(&window);
    window.show();
    const QString message = QString("lorem ").repeated(100);
    // "lorem " has six characters, so a hundred of them make 600, far too many for one line at the
    // widths allowed below.
    ASSERT_EQ(message.size(), 600);
    notifications.show(message, "info", 10000);
    NotificationBanner* banner = notifications.notifications().front();
    QApplication::processEvents();
    // Sizes are final only after the layout has run, so it is forced before measuring.
    banner->layout()->activate();
    EXPECT_LE(banner->width(), 480);
    EXPECT_GE(banner->width(), 320);
    // Many lines, so the height grows with the text.
    EXPECT_GT(banner->height(), 100);
}

TEST(NotificationManager, StackingAreaSitsBelowTheTopBarCentred) {
    QWidget window;
    window.resize(500, 400);
    NotificationManager notifications(&window);
    EXPECT_EQ(notifications.container()->geometry(), QRect(10, 56, 460, 280));
    window.resize(1280, 800);
    // The window is not shown in this test, and Qt holds back the resize event of a hidden widget,
    // so the new place is asked for directly.
    notifications._reposition();
    // At 1280 wide the area has its full width of 480 and starts at (1280 - 480) / 2 = 400.
    EXPECT_EQ(notifications.container()->geometry(), QRect(400, 56, 480, 280));
    EXPECT_TRUE(notifications.container()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(NotificationManager, MessagesStackInOrderAndLeaveInOrder) {
    QWidget window;
    window.resize(1000, 700);
    NotificationManager notifications(&window);
    window.show();

    QStringList left;
    const QStringList messages = {"first", "second", "third"};
    for (int i = 0; i < messages.size(); ++i) {
        // The durations are 60, 100 and 140 ms, so the banners expire in the order they were
        // shown.
        notifications.show(messages[i], "success", 60 + 40 * i);
        // Connected right after each show(), while back() is still the banner just added. The text
        // is captured by value because the banner is being destroyed when the handler runs.
        QObject::connect(notifications.notifications().back(), &QObject::destroyed,
                         [&left, m = messages[i]] { left << m; });
    }
    QApplication::processEvents();
    notifications.container()->layout()->activate();

    const auto shown = notifications.notifications();
    ASSERT_EQ(shown.size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(shown[i]->message(), messages[i]);
    EXPECT_LT(shown[0]->geometry().bottom(), shown[1]->geometry().top());
    EXPECT_LT(shown[1]->geometry().bottom(), shown[2]->geometry().top());
    // QRect::bottom() is the last row inside, one less than top plus height. A banner at 0 with
    // height 40 ends at 39, and the next one at 50 gives 50 - 39 - 1 = 10 pixels between them.
    EXPECT_EQ(shown[1]->geometry().top() - shown[0]->geometry().bottom() - 1, 10);

    ASSERT_TRUE(wait_until([&] { return left.size() == 3; }));
    EXPECT_EQ(left, messages);
    EXPECT_TRUE(notifications.notifications().isEmpty());
}

TEST(NotificationManager, BannerFadesInThenOut) {
    QWidget window;
    window.resize(1000, 700);
    NotificationManager notifications(&window);
    window.show();
    notifications.show("Applied.", "success", 800);
    QPointer<NotificationBanner> banner = notifications.notifications().front();
    // The pointer is tested first because the banner could be gone by the time of a check, and
    // reading its opacity would then crash.
    ASSERT_TRUE(wait_until([&] { return banner && banner->opacity_effect()->opacity() == 1.0; }));
    ASSERT_TRUE(wait_until([&] { return banner.isNull(); }));
}

TEST(NotificationManager, ClicksReachThePageUnderneath) {
    QWidget window;
    window.resize(1000, 700);
    auto* page = new QPushButton("page", &window);
    page->setGeometry(0, 0, 1000, 700);
    // Made after the page button, so its area lies above the button. The click has to pass through
    // it.
    NotificationManager notifications(&window);
    window.show();
    notifications.show("Over the button", "info", 10000);
    QApplication::processEvents();
    NotificationBanner* banner = notifications.notifications().front();
    const QPoint centre = banner->mapTo(&window, banner->rect().center());

    // childAt() skips widgets that are transparent for the mouse, so it finds the button and not
    // the banner drawn over it.
    EXPECT_EQ(window.childAt(centre), page);
    int clicks = 0;
    QObject::connect(page, &QPushButton::clicked, [&clicks] { ++clicks; });
    // The click goes to the native window, which leaves it to Qt to find the widget underneath.
    // Sending it to the button directly would prove nothing.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(clicks, 1);
}

TEST(NotificationManager, WindowClosingWithBannersPendingIsSafe) {
    auto window = std::make_unique<QWidget>();
    window->resize(800, 600);
    auto* notifications = new NotificationManager(window.get());
    window->show();
    // With 30 and 200 ms, the wait of 60 ms below catches the first banner in its fade and the
    // second still on display.
    notifications->show("one", "info", 30);
    notifications->show("two", "warning", 200);
    QPointer<NotificationBanner> fading = notifications->notifications().front();
    QPointer<NotificationBanner> waiting = notifications->notifications().back();
    QTest::qWait(60);  // the first one is fading out now
    // Only the window is deleted here. The banners, in both states, have to go with it.
    window.reset();
    EXPECT_TRUE(fading.isNull());
    EXPECT_TRUE(waiting.isNull());
    // Their timers and fades were bound to the banners and must not fire into freed memory.
    QTest::qWait(400);
}

}  // namespace
}  // namespace keldo
