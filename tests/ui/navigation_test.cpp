/*
 * Checks the bottom bar, its icon buttons and the sidebar on their own, without a main window. The
 * bar and the sidebar are filled from the program's page table, including rows without a page, and
 * report clicks through page_changed, while set_active moves the mark from outside. The sidebar
 * tests also follow the user's picture from set_user through a background download to avatar_done,
 * with a fake fetch that decides when and with what each address answers. That fetch is created
 * before the sidebar in these tests, so it is in place first and outlives it.
 */
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "ui/shell/bottom_nav.h"
#include "ui/shell/page_table.h"
#include "ui/shell/sidebar.h"
#include "ui/support/fake_avatar_fetch.h"
#include "ui/widgets/avatar.h"
#include "ui/widgets/icon_button.h"

namespace keldo {
namespace {

using test::FakeAvatarFetch;
using test::png_of;
using test::wait_until;

// Every page of the program, built or not: the bar and the sidebar as they are meant to be.
const std::vector<NavItem>& all_bar_items() {
    // A local static is built on first use, so it is ready when the parameterized suite below asks
    // for the items during static initialization, and the returned reference stays valid.
    static const std::vector<NavItem> items = bar_items(page_table(), false);
    return items;
}

std::vector<std::pair<QString, QString>> all_sidebar_items() {
    return sidebar_items(page_table(), false);
}

// Reads the mark back from the "active" property of the buttons and returns every marked page, so
// a second button left active by mistake shows up in the comparison. Each item must have a button,
// as the result is used without a null check.
QStringList active_buttons(const BottomNav& nav) {
    QStringList active;
    for (const NavItem& item : all_bar_items()) {
        if (nav.button(item.page_id)->property("active").toString() == "true") {
            active << item.page_id;
        }
    }
    return active;
}

class BottomNavClick : public ::testing::TestWithParam<NavItem> {};

// The items include the dashboard, which is active from the start, so a click on the button that
// is already active has to emit once as well.
TEST_P(BottomNavClick, EmitsThePageAndLeavesOnlyItActive) {
    BottomNav nav(all_bar_items());
    nav.show();
    QSignalSpy spy(&nav, &BottomNav::page_changed);
    QTest::mouseClick(nav.button(GetParam().page_id), Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), GetParam().page_id);
    EXPECT_EQ(active_buttons(nav), QStringList{GetParam().page_id});
    EXPECT_EQ(nav.button(GetParam().page_id)->icon_color(), QColor("#FFFFFF"));
}

INSTANTIATE_TEST_SUITE_P(Items, BottomNavClick, ::testing::ValuesIn(all_bar_items()),
                         [](const auto& info) { return info.param.page_id.toStdString(); });

TEST(BottomNav, StartsOnTheDashboardAndSetActiveNeedsAKnownId) {
    BottomNav nav(all_bar_items());
    EXPECT_EQ(active_buttons(nav), QStringList{"dashboard"});
    QSignalSpy spy(&nav, &BottomNav::page_changed);
    nav.set_active("tweaks");
    EXPECT_EQ(active_buttons(nav), QStringList{"tweaks"});
    // An unknown id clears the mark instead of keeping the old one. The bar then claims no page
    // rather than a wrong one.
    nav.set_active("no-such-page");
    EXPECT_TRUE(active_buttons(nav).isEmpty());
    EXPECT_EQ(spy.count(), 0);  // only clicks are announced
}

TEST(BottomNav, NaturalSizeIsSevenButtonsWithTheirGapsAndMargins) {
    BottomNav nav(all_bar_items());
    nav.adjustSize();
    // Seven buttons of 48, six gaps of 6 and two margins of 12 make 336 + 36 + 24 = 396.
    // QRect::right() is the last pixel inside the rectangle, hence the extra -1 in the check of
    // the last button.
    EXPECT_EQ(nav.width(), 396);
    EXPECT_EQ(nav.height(), 62);
    // The outer buttons sit 12 pixels from the bar's edges, the others 6 apart.
    nav.show();
    EXPECT_EQ(nav.button("dashboard")->geometry().left(), 12);
    EXPECT_EQ(nav.button("credits")->geometry().right(), 396 - 12 - 1);
    EXPECT_EQ(nav.button("tweaks")->geometry().left(), 12 + 48 + 6);
}

TEST(IconButton, ColourFollowsHoverAndActiveState) {
    IconButton button("home", "Dashboard");
    EXPECT_EQ(button.icon_color(), QColor("#A3A3A3"));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.icon_color(), QColor("#E5E5E5"));
    // The button is active and hovered at once here, and the active colour wins. The hover is
    // ended before the mark is removed, so the last check sees the plain colour and not the hover
    // one.
    button.setProperty("active", "true");
    EXPECT_EQ(button.icon_color(), QColor("#FFFFFF"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    button.setProperty("active", "false");
    EXPECT_EQ(button.icon_color(), QColor("#A3A3A3"));
}

// Counts pixels close to the icon colour: the icon is drawn, or (for an unknown id) not.
int icon_pixels(IconButton& button) {
    const QImage image = button.grab().toImage();
    const QColor want = button.icon_color();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Allows for the blended shades of smoothed edges: for the idle grey of 163 a channel
            // may lie between 134 and 192. The background has to stay outside this band, or an
            // unknown icon would be counted as painted.
            if (qAbs(c.red() - want.red()) < 30 && qAbs(c.green() - want.green()) < 30 &&
                qAbs(c.blue() - want.blue()) < 30 && c.alpha() > 128) {
                ++count;
            }
        }
    }
    return count;
}

TEST(IconButton, EveryIconIsPaintedAndUnknownOnesShowOnlyTheBackground) {
    for (const NavItem& item : all_bar_items()) {
        IconButton button(item.icon_id, item.tooltip);
        EXPECT_GT(icon_pixels(button), 10) << item.icon_id.toStdString();
    }
    IconButton unknown("bogus", "");
    EXPECT_EQ(icon_pixels(unknown), 0);
}

TEST(Sidebar, ClickMarksTheButtonAndEmitsItsPage) {
    Sidebar sidebar(all_sidebar_items());
    sidebar.show();
    EXPECT_EQ(sidebar.active_page(), "dashboard");
    // The network page has a bar button but no sidebar button. Making it active later therefore
    // clears the sidebar's mark and leaves the active page empty.
    EXPECT_EQ(sidebar.button("network"), nullptr);
    EXPECT_EQ(sidebar.button("tweaks")->text(), "  Apply Tweaks");
    QSignalSpy spy(&sidebar, &Sidebar::page_changed);
    QTest::mouseClick(sidebar.button("settings"), Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "settings");
    EXPECT_EQ(sidebar.active_page(), "settings");
    sidebar.set_active("network");
    EXPECT_EQ(sidebar.active_page(), "");
}

TEST(Sidebar, StartsAsGuestAndShowsTheAdministratorState) {
    Sidebar sidebar(all_sidebar_items());
    EXPECT_EQ(sidebar.name_label()->text(), "Guest");
    EXPECT_EQ(sidebar.subline_label()->text(), "Not signed in");
    EXPECT_EQ(sidebar.avatar_label()->text(), "?");
    EXPECT_EQ(sidebar.admin_label()->text(), "");
    sidebar.set_admin_status(true);
    EXPECT_EQ(sidebar.admin_label()->text(), "● Administrator");
    EXPECT_EQ(sidebar.admin_label()->styleSheet(), "color: #22C55E;");
    sidebar.set_admin_status(false);
    EXPECT_EQ(sidebar.admin_label()->text(), "○ Standard User");
    EXPECT_EQ(sidebar.admin_label()->styleSheet(), "color: #F59E0B;");
    EXPECT_FALSE(sidebar.logo_label()->pixmap().isNull());
}

struct UserCase {
    const char* name;
    QString display, username;
    QString shown_name, sub, letter;
};

// The name is shown as given, but the letter skips what is not a letter: "  *Ann" keeps its spaces
// and mark and still gives A, while "***" has no letter and gives a question mark. With only a
// username, "kai" serves as the name, the line below shows "@kai" and the letter becomes a capital
// K.
class SidebarUser : public ::testing::TestWithParam<UserCase> {};

TEST_P(SidebarUser, WithoutAddressShowsNameAndLetterAndStartsNoDownload) {
    const UserCase& c = GetParam();
    FakeAvatarFetch fetch;
    Sidebar sidebar(all_sidebar_items());
    sidebar.set_user(c.display, c.username);
    EXPECT_EQ(sidebar.name_label()->text(), c.shown_name);
    EXPECT_EQ(sidebar.subline_label()->text(), c.sub);
    EXPECT_EQ(sidebar.avatar_label()->text(), c.letter);
    EXPECT_FALSE(sidebar.avatar_download_running());
    EXPECT_EQ(fetch.started(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Users, SidebarUser,
    ::testing::Values(UserCase{"username_only", "", "kai", "kai", "@kai", "K"},
                      UserCase{"leading_marks", "  *Ann", "", "  *Ann", "Signed in", "A"},
                      UserCase{"nothing", "", "", "User", "Signed in", "U"},
                      UserCase{"no_letter", "***", "", "***", "Signed in", "?"}),
    [](const auto& info) { return std::string(info.param.name); });

// Samples the middle of the label in pixmap coordinates, which is right as long as the pixmap has
// the same pixel size as the label.
QColor centre_of(const QLabel* label) {
    return label->pixmap().toImage().pixelColor(label->width() / 2, label->height() / 2);
}

TEST(Sidebar, DownloadedPictureReplacesTheLetter) {
    FakeAvatarFetch fetch;
    fetch.answer("https://cdn.test/a.png", {0, png_of(Qt::red)});
    Sidebar sidebar(all_sidebar_items());
    QSignalSpy done(&sidebar, &Sidebar::avatar_done);
    sidebar.set_user("Kai", "kai", "https://cdn.test/a.png");
    ASSERT_TRUE(wait_until([&] { return done.count() == 1; }));
    EXPECT_TRUE(done.at(0).at(0).toBool());
    EXPECT_EQ(sidebar.avatar_label()->text(), "");
    EXPECT_EQ(centre_of(sidebar.avatar_label()), QColor(Qt::red));
    EXPECT_EQ(fetch.last_agent(), "VudavoReravuzid/1.1");
    EXPECT_EQ(fetch.last_timeout(), 8000);
    // The thread may still be finishing when avatar_done arrives, so its end is waited for rather
    // than checked at once.
    ASSERT_TRUE(wait_until([&] { return !sidebar.avatar_download_running(); }));
}

TEST(Sidebar, HtmlInsteadOfAPictureKeepsTheLetterAndEndsTheThread) {
    FakeAvatarFetch fetch;
    fetch.answer("https://cdn.test/a.png", {0, QByteArray("<html>Not found</html>")});
    Sidebar sidebar(all_sidebar_items());
    QSignalSpy done(&sidebar, &Sidebar::avatar_done);
    sidebar.set_user("Kai", "kai", "https://cdn.test/a.png");
    ASSERT_TRUE(wait_until([&] { return done.count() == 1; }));
    EXPECT_FALSE(done.at(0).at(0).toBool());
    EXPECT_EQ(sidebar.avatar_label()->text(), "K");
    ASSERT_TRUE(wait_until([&] { return !sidebar.avatar_download_running(); }));
}

TEST(Sidebar, OnlyTheLatestUserChangesThePicture) {
    FakeAvatarFetch fetch;
    fetch.answer("https://cdn.test/old.png", {150, png_of(Qt::red)});
    fetch.answer("https://cdn.test/new.png", {0, png_of(Qt::blue)});
    Sidebar sidebar(all_sidebar_items());
    QSignalSpy done(&sidebar, &Sidebar::avatar_done);
    sidebar.set_user("Kai", "kai", "https://cdn.test/old.png");
    // The second user must not be set before the first download has started, or the test would not
    // cover an answer that arrives after it was superseded.
    ASSERT_TRUE(wait_until([&] { return fetch.started() == 1; }));  // under way
    sidebar.set_user("Kai", "kai", "https://cdn.test/new.png");
    ASSERT_TRUE(wait_until([&] { return done.count() == 1; }));
    // Both downloads have ended and their answers are delivered: only the latest counted.
    fetch.wait_all_done();
    // An ended download may still have its result queued for this thread. Handling the events
    // first makes sure that a late, wrongly accepted picture would be seen by the checks.
    QApplication::processEvents();
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(centre_of(sidebar.avatar_label()), QColor(Qt::blue));

    // A user without a picture supersedes a pending one too.
    fetch.answer("https://cdn.test/slow.png", {100, png_of(Qt::green)});
    sidebar.set_user("Kai", "kai", "https://cdn.test/slow.png");
    // The count runs over the whole test: old, new and slow make three.
    ASSERT_TRUE(wait_until([&] { return fetch.started() == 3; }));
    sidebar.set_user("Ann");
    fetch.wait_all_done();
    QApplication::processEvents();
    EXPECT_EQ(sidebar.avatar_label()->text(), "A");
    // Setting a user without an address announces nothing, and the dropped download does not
    // either, so the only signal is still the one for the blue picture.
    EXPECT_EQ(done.count(), 1);
}

TEST(Sidebar, PlainHttpAddressesAreNotFetched) {
    FakeAvatarFetch fetch;
    fetch.answer("http://cdn.test/a.png", {0, png_of(Qt::red)});
    Sidebar sidebar(all_sidebar_items());
    QSignalSpy done(&sidebar, &Sidebar::avatar_done);
    sidebar.set_user("Kai", "kai", "http://cdn.test/a.png");
    // A refused address still ends in avatar_done with false, so whoever waits for the signal gets
    // an answer although no fetch was started.
    ASSERT_TRUE(wait_until([&] { return done.count() == 1; }));
    EXPECT_FALSE(done.at(0).at(0).toBool());
    EXPECT_EQ(fetch.started(), 0);
    EXPECT_EQ(sidebar.avatar_label()->text(), "K");
}

TEST(Sidebar, ClosingEndsAHangingDownloadWithinTheWait) {
    FakeAvatarFetch fetch;
    fetch.answer("https://cdn.test/hang.png", {2600, png_of(Qt::red)});
    auto sidebar = std::make_unique<Sidebar>(all_sidebar_items());
    sidebar->set_user("Kai", "kai", "https://cdn.test/hang.png");
    ASSERT_TRUE(wait_until([&] { return fetch.started() == 1; }));
    // Stopping gives up on the download without waiting for its answer to be used: the sidebar
    // reports nothing running, and the fetch may finish later, after the sidebar is gone. The fake
    // fetch therefore has to outlive the sidebar, and the test waits for it at the end.
    sidebar->_stop_avatar_thread();
    EXPECT_FALSE(sidebar->avatar_download_running());
    // The straggler's thread is not destroyed while running, and its picture goes nowhere.
    sidebar.reset();
    fetch.wait_all_done();
    EXPECT_EQ(fetch.done(), 1);
}

}  // namespace
}  // namespace keldo
