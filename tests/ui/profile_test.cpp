// The signed-in user on the profile page and in the window (chip, sidebar), and the activity
// history the tweaks page feeds.

#include <gtest/gtest.h>

#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <memory>

#include "auth/session_manager.h"
#include "core/config_manager.h"
#include "fake_system.h"
#include "support/fake_avatar_fetch.h"
#include "support/fake_tweak.h"
#include "tweaks/catalog_engine.h"
#include "ui/pages/profile_page.h"
#include "ui/pages/tweaks_page.h"
#include "ui/shell/main_window.h"
#include "ui/shell/profile_chip.h"
#include "ui/shell/sidebar.h"
#include "ui/style/theme_manager.h"
#include "ui/support/wait_until.h"
#include "ui/widgets/avatar.h"

namespace keldo {
namespace {

using test::FakeAvatarFetch;
using test::png_of;
using test::wait_until;

// The expected avatar addresses in the tables below begin with this.
constexpr const char* kCdn = "https://cdn.test";

// Builds a Discord user whose username is "nelly" throughout. Passing nullopt as avatar means a
// user without a picture of their own, and the global name is what the page shows in place of the
// username.
DiscordUser discord_user(const std::string& id, std::optional<std::string> avatar,
                         std::optional<std::string> global_name = "Nelly") {
    DiscordUser user;
    user.id = id;
    user.username = "nelly";
    user.global_name = std::move(global_name);
    user.avatar = std::move(avatar);
    return user;
}

// Gives each test a reset configuration and an empty session, and clears the session again at the
// end so that a saved user does not reach the next test.
class ProfileTest : public ::testing::Test, protected testing::FakeSystem {
protected:
    ProfileTest() {
        config.reset();
        config.set(settings::check_admin_on_start, false);
        // Has to be set before make_window(), so that the window works out avatar addresses from
        // the test host.
        config.set(std::string(DiscordEndpoints::cdn_url_key.name), std::string(kCdn));
        session.clear();
    }
    ~ProfileTest() override { session.clear(); }

    // Builds a whole main window with a single fake tweak in its engine, so no real tweak can be
    // applied. The session is passed by pointer, so the window must go before the fixture does, as
    // it will when a test keeps it in a local variable.
    std::unique_ptr<MainWindow> make_window() {
        LoadedTweaks tweaks;
        tweaks.engine = std::make_shared<TweakEngine>();
        tweaks.engine->register_tweak(
            std::make_unique<testing::FakeTweak>(testing::fake_meta("plain")));
        return std::make_unique<MainWindow>(AppServices{config, theme, &session},
                                            std::move(tweaks));
    }

    FakeAvatarFetch fetch;
    ConfigManager config;
    ThemeManager theme;
    SessionManager session;
};

// One signed-in user and everything the profile page should show for it. The user is a function so
// that the record is made when the test runs, and it returns nullopt for nobody signed in.
struct RefreshRow {
    const char* name;
    std::function<std::optional<User>()> user;
    const char* shown_name;
    const char* handle;
    const char* provider;
    const char* letter;
    const char* avatar;  // the address fetched, "" for none
};

class ProfileRefresh : public ProfileTest, public ::testing::WithParamInterface<RefreshRow> {};

TEST_P(ProfileRefresh, ShowsTheSessionsUser) {
    const RefreshRow& row = GetParam();
    // Saved before the page is built, because the page takes its texts from the session while it
    // is constructed. No refresh() is called here.
    if (const auto user = row.user()) session.save(*user);
    fetch.answer(QString::fromLatin1(row.avatar), {0, png_of(Qt::red)});
    ProfilePage page(&session, QString::fromLatin1(kCdn));
    EXPECT_EQ(page.name_text(), QString::fromUtf8(row.shown_name));
    EXPECT_EQ(page.handle_text(), QString::fromUtf8(row.handle));
    EXPECT_EQ(page.provider_text(), QString::fromUtf8(row.provider));
    EXPECT_EQ(page.big_avatar()->text(), QString::fromUtf8(row.letter));
    EXPECT_EQ(page.big_avatar()->avatar_size(), 72);
    // With an address, the picture has to arrive after exactly one fetch.
    if (*row.avatar != '\0') {
        ASSERT_TRUE(wait_until([&] { return page.big_avatar()->shows_picture(); }));
        EXPECT_EQ(fetch.started(), 1);
    } else {
        // That nothing is fetched can only be seen by giving a wrong fetch some time to start,
        // here 30 ms of running events.
        QTest::qWait(30);
        EXPECT_EQ(fetch.started(), 0);
    }
}

// A default avatar is picked by id: 4194304 >> 22 is 1, and 1 modulo 6 gives 1.png. The round
// letter is the first letter or digit in upper case, so "42 Alice" gives "4" and "ada.l" gives
// "A", while a name with neither gives "?". For "*** @x" the shown name stops before the "@" and
// keeps its blank, but the handle drops it.
INSTANTIATE_TEST_SUITE_P(
    Users, ProfileRefresh,
    ::testing::Values(
        RefreshRow{"nobody", [] { return std::optional<User>(); }, "Guest", "Not signed in",
                   "Sign in from the login screen to link an account.", "?", ""},
        RefreshRow{"discord",
                   [] { return std::optional<User>(discord_user("80351110224678912", "abc")); },
                   "Nelly", "@nelly", "Signed in with Discord", "N",
                   "https://cdn.test/avatars/80351110224678912/abc.png?size=256"},
        RefreshRow{
            "discord_default_avatar",
            [] { return std::optional<User>(discord_user("4194304", std::nullopt, "42 Alice")); },
            "42 Alice", "@nelly", "Signed in with Discord", "4",
            "https://cdn.test/embed/avatars/1.png"},
        RefreshRow{"google_without_picture",
                   [] {
                       // Without a global name the username is shown. Without a picture the
                       // profile page fetches nothing, although profile_avatar_url gives a default
                       // avatar for this same id in the google_long_id row below.
                       GoogleUser user;
                       user.id = "110169484474386276334";
                       user.username = "ada.l";
                       return std::optional<User>(user);
                   },
                   "ada.l", "@ada.l", "Signed in with Google", "A", ""},
        RefreshRow{"local_without_letters", [] { return std::optional<User>(LocalUser("*** @x")); },
                   "*** ", "@***", "Signed in with Local", "?", ""},
        // The handle of a typed name is one word in lower case.
        RefreshRow{"local_with_a_blank",
                   [] { return std::optional<User>(LocalUser("Grace Hopper")); }, "Grace Hopper",
                   "@gracehopper", "Signed in with Local", "G", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A version of "unknown" is replaced by the kernel's version in brackets. On Linux the
// distribution is left out: "debian" and "12" do not appear, only the kernel version does.
TEST(ProfilePlatform, NamesTheSystemAndAnUnnamedWindowsByItsVersion) {
    EXPECT_EQ(describe_platform("windows", "11", "winnt", "10.0.22631"), "Windows 11");
    EXPECT_EQ(describe_platform("windows", "unknown", "winnt", "6.1.7601"),
              "Windows (version 6.1.7601)");
    EXPECT_EQ(describe_platform("debian", "12", "linux", "6.1.0-18-amd64"), "Linux 6.1.0-18-amd64");
}

TEST_F(ProfileTest, WithoutASessionStoreTheGuestIsShown) {
    // A null session is allowed and is treated like nobody signed in.
    ProfilePage page(nullptr);
    EXPECT_EQ(page.name_text(), QStringLiteral("Guest"));
    EXPECT_EQ(page.stats_text(), QStringLiteral("No tweaks applied this session yet."));
    EXPECT_EQ(page.history_text(), QStringLiteral("—"));
    // The details stay a dash until the first add_history(), which is what fills them in.
    EXPECT_EQ(page.details_text(), QStringLiteral("—"));
}

TEST_F(ProfileTest, TheHistoryKeepsTheThirtyNewestLines) {
    session.save(LocalUser("Mira"));
    ProfilePage page(&session);
    // Of 35 lines the newest 30 stay, numbers 6 to 35, and the oldest five are dropped.
    for (int i = 1; i <= 35; ++i) page.add_history(QStringLiteral("Applied %1 tweak(s)").arg(i));
    ASSERT_EQ(page.history().size(), 30);
    const QStringList lines = page.history_text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 30);
    // Each line starts with a time in square brackets that changes from run to run, so it is
    // matched by shape and only the number is captured.
    const QRegularExpression stamped(
        QStringLiteral(R"(^\[\d\d:\d\d:\d\d\] Applied (\d+) tweak\(s\)$)"));
    const auto first = stamped.match(lines.front());
    ASSERT_TRUE(first.hasMatch()) << lines.front().toStdString();
    EXPECT_EQ(first.captured(1), QStringLiteral("35")) << "newest first";
    // The last line is the oldest one kept: 35 - 30 + 1 = 6.
    EXPECT_EQ(stamped.match(lines.back()).captured(1), QStringLiteral("6"));
    // The count is that of the kept lines, so it stops at 30 although 35 were added.
    EXPECT_EQ(page.stats_text(), QStringLiteral("30 actions recorded this session."));
    const QStringList details = page.details_text().split(QLatin1Char('\n'));
    ASSERT_EQ(details.size(), 4);
    EXPECT_EQ(details[0], QStringLiteral("Signed in: Yes"));
    EXPECT_EQ(details[1], QStringLiteral("Privileges: Administrator"));
    EXPECT_TRUE(details[2].startsWith(QStringLiteral("Platform: ")));
    // "Platform: " alone is 10 characters, so more than 12 means that a description really
    // follows.
    EXPECT_GT(details[2].size(), 12);
    EXPECT_EQ(details[3], QStringLiteral("Actions this session: 30"));

    // refresh leaves the activity texts alone.
    session.clear();
    // Both the session and the rights change here, so the next two steps can show which call picks
    // that up.
    admin->set_admin(false);
    page.refresh();
    EXPECT_EQ(page.stats_text(), QStringLiteral("30 actions recorded this session."));
    // add_history() writes the details anew from the present session and rights, so the guest and
    // the standard user appear only now and not after refresh().
    page.add_history(QStringLiteral("Applied 1 tweak(s), 1 failed"));
    EXPECT_TRUE(page.details_text().startsWith(
        QStringLiteral("Signed in: No (guest)\nPrivileges: Standard user\n")));
}

// One user and the address the window should load for it, with "" where there is none.
struct AddressRow {
    const char* name;
    std::function<User()> user;
    const char* address;
};

class WindowAvatarAddress : public ::testing::TestWithParam<AddressRow> {};

// The base is passed with a slash at its end, yet the expected addresses have just one there, so
// the function must cope with both forms of the setting.
TEST_P(WindowAvatarAddress, FollowsTheRecordThenItsIdAndHash) {
    EXPECT_EQ(profile_avatar_url(GetParam().user(), "https://cdn.test/"),
              QString::fromLatin1(GetParam().address));
}

// A hash beginning with "a_" is an animated picture and asks for .gif, any other for .png. Default
// avatars go by (id >> 22) modulo 6: 4194304 gives 1, and 25165824 gives 6, which wraps to 0.
INSTANTIATE_TEST_SUITE_P(
    Forms, WindowAvatarAddress,
    ::testing::Values(AddressRow{"animated", [] { return User(discord_user("12", "a_ff")); },
                                 "https://cdn.test/avatars/12/a_ff.gif?size=256"},
                      AddressRow{"still", [] { return User(discord_user("12", "ff")); },
                                 "https://cdn.test/avatars/12/ff.png?size=256"},
                      AddressRow{"default_one",
                                 [] { return User(discord_user("4194304", std::nullopt)); },
                                 "https://cdn.test/embed/avatars/1.png"},
                      AddressRow{"default_wraps",
                                 [] { return User(discord_user("25165824", std::nullopt)); },
                                 "https://cdn.test/embed/avatars/0.png"},
                      AddressRow{"local", [] { return User(LocalUser("Mira")); }, ""},
                      AddressRow{"google_picture",
                                 [] {
                                     GoogleUser user;
                                     // An address in the record is used exactly as it stands, with
                                     // no size added, and the id plays no part.
                                     user.id = "1";
                                     user.avatar = "https://lh3.test/pic";
                                     return User(user);
                                 },
                                 "https://lh3.test/pic"},
                      // Without a picture the id still picks a default avatar, also beyond 64 bits:
                      // 110169484474386276334 >> 22 = 26266451948734, which is 4 modulo 6.
                      AddressRow{"google_long_id",
                                 [] {
                                     GoogleUser user;
                                     user.id = "110169484474386276334";
                                     return User(user);
                                 },
                                 "https://cdn.test/embed/avatars/4.png"},
                      AddressRow{"google_id_no_number",
                                 [] {
                                     GoogleUser user;
                                     // An id that is not a number gives no address at all, not the
                                     // default avatar 0.
                                     user.id = "abc";
                                     return User(user);
                                 },
                                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, TheWindowShowsTheSessionsUserInTheChipTheSidebarAndTheProfilePage) {
    // Saved before the window is made, since the window is expected to show this user without a
    // call to set_user_profile().
    session.save(discord_user("80351110224678912", std::nullopt));
    auto window = make_window();
    EXPECT_EQ(window->profile_chip()->name_text(), QStringLiteral("Nelly"));
    EXPECT_EQ(window->profile_chip()->subline_text(), QStringLiteral("@nelly"));
    EXPECT_EQ(window->sidebar()->name_label()->text(), QStringLiteral("Nelly"));
    EXPECT_EQ(window->sidebar()->subline_label()->text(), QStringLiteral("@nelly"));
    auto* profile = qobject_cast<ProfilePage*>(window->page(QStringLiteral("profile")));
    // The cast gives null if the page is missing or of another type, and an ASSERT stops the test
    // before it is used.
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->name_text(), QStringLiteral("Nelly"));

    // The session is saved first because the profile page takes its texts from there, while
    // set_user_profile() is handed the user. Both must name the same one for the checks below to
    // agree.
    session.save(LocalUser("kai"));
    window->set_user_profile(*session.user());
    EXPECT_EQ(window->profile_chip()->name_text(), QStringLiteral("kai"));
    // The letter is upper case even though the name is typed in lower case.
    EXPECT_EQ(window->profile_chip()->avatar()->text(), QStringLiteral("K"));
    EXPECT_EQ(profile->name_text(), QStringLiteral("kai"));
}

TEST_F(ProfileTest, ADownloadForAReplacedUserDoesNotOverwriteTheNewOne) {
    fetch.answer("https://cdn.test/avatars/1/old.png?size=256", {500, png_of(Qt::red)});
    fetch.answer("https://cdn.test/avatars/2/new.png?size=256", {0, png_of(Qt::blue)});
    auto window = make_window();
    // Only the window gets this user, the session stays empty: the test is about the chip's
    // picture alone.
    window->set_user_profile(discord_user("1", "old"));
    // Gives the first download time to start, so that it is under way when the user is replaced.
    QTest::qWait(30);
    window->set_user_profile(discord_user("2", "new"));
    // Waits for both downloads, the outdated one too, and then runs events a little longer so that
    // a late result would have had its chance to reach the chip.
    fetch.wait_all_done();
    QTest::qWait(50);
    AvatarLabel* chip = window->profile_chip()->avatar();
    ASSERT_TRUE(chip->shows_picture());
    // One pixel is enough to tell the pictures apart. Red here would mean that the first user's
    // picture had replaced the second's.
    EXPECT_EQ(chip->pixmap().toImage().pixelColor(20, 20), QColor(Qt::blue));
}

TEST_F(ProfileTest, TheTweaksPagesActivityReachesTheProfileHistory) {
    auto window = make_window();
    auto* profile = qobject_cast<ProfilePage*>(window->page(QStringLiteral("profile")));
    ASSERT_NE(profile, nullptr);
    // The signal is emitted by hand, so the test covers only the connection between the two pages
    // and applies no tweak.
    emit window->tweaks_page()->history_line(QStringLiteral("Applied 2 tweak(s)"));
    ASSERT_EQ(profile->history().size(), 1);
    // The time in front of the line varies, so only the part from the closing bracket on is
    // compared.
    EXPECT_TRUE(profile->history().front().endsWith(QStringLiteral("] Applied 2 tweak(s)")));
}

}  // namespace
}  // namespace keldo
