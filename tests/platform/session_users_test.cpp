/*
 * Checks which texts count as a well-formed SID, who the process and the interactive user of the
 * session are, and how a user's registry hive is addressed. The SID rows are pure text checks fed
 * through one parameterised test. The session test asks the real system and therefore assumes the
 * tests are run by the user who owns the desktop. The hive tests tie the two together: a SID must
 * pass the form check before it becomes the first part of a key path.
 */
#include "platform/session_users.h"

#include <gtest/gtest.h>

#include "platform/registry_user_hive.h"
#include "tweaks/registry_test_fixture.h"

namespace keldo::platform {
namespace {

struct SidRow {
    // Becomes the suffix of the generated test's name, so it must be unique among the rows and
    // contain letters and digits only.
    const char* label;
    const char* text;
    bool well_formed;
};

class SidForm : public ::testing::TestWithParam<SidRow> {};

TEST_P(SidForm, OnlyTheSystemsOwnFormPasses) {
    EXPECT_EQ(is_well_formed_sid(GetParam().text), GetParam().well_formed) << GetParam().text;
}

// The rows come in pairs around the limits: 4294967295 is the largest 32-bit value and passes, one
// more fails; fifteen sub-authorities pass, sixteen fail.
INSTANTIATE_TEST_SUITE_P(
    Texts, SidForm,
    ::testing::Values(
        SidRow{"LocalUser", "S-1-5-21-3623811015-3361044348-30300820-1001", true},
        SidRow{"LocalSystem", "S-1-5-18", true},
        SidRow{"HexAuthority", "S-1-0x00000000000f-7", true},
        SidRow{"LargestSubAuthority", "S-1-5-4294967295", true},
        SidRow{"FifteenSubAuthorities", "S-1-5-1-2-3-4-5-6-7-8-9-10-11-12-13-14-15", true},
        SidRow{"Empty", "", false}, SidRow{"NoSubAuthority", "S-1-5", false},
        SidRow{"TrailingDash", "S-1-5-21-", false},
        SidRow{"SixteenSubAuthorities", "S-1-5-1-2-3-4-5-6-7-8-9-10-11-12-13-14-15-16", false},
        SidRow{"SubAuthorityTooLarge", "S-1-5-4294967296", false},
        SidRow{"LeadingZero", "S-1-5-021-1001", false}, SidRow{"Letters", "S-1-5-21-abc", false},
        SidRow{"Revision2", "S-2-5-18", false}, SidRow{"LowerCase", "s-1-5-18", false},
        SidRow{"PathBehind", "S-1-5-21-1\\..\\S-1-5-18", false},
        SidRow{"SpaceAfter", "S-1-5-18 ", false}, SidRow{"DefaultHive", ".DEFAULT", false}),
    [](const auto& info) { return std::string(info.param.label); });

// The real query: natively and under Wine the one who runs the tests also owns the desktop.
TEST(SystemSessionUsers, TheProcessOwnsItsSessionWhenNobodyElseApproved) {
    const auto backend = make_system_session_users_backend();
    const SessionUsers users = backend->session_users();
    ASSERT_TRUE(is_well_formed_sid(users.process.sid)) << users.process.sid;
    EXPECT_FALSE(users.process.name.empty());
    ASSERT_TRUE(users.interactive.has_value()) << users.no_interactive_reason;
    EXPECT_EQ(*users.interactive, users.process);
    EXPECT_FALSE(users.differ());
    EXPECT_EQ(backend->account_name(users.process.sid), users.process.name);
    // Well formed but expected to belong to no account, so the lookup answers with an empty name.
    EXPECT_EQ(backend->account_name("S-1-5-21-1-2-3-999999"), "");
}

class UserHiveTest : public testing::RegistryTest {};

TEST_F(UserHiveTest, AnotherUsersKeysAreBelowTheirSid) {
    const std::string sid = fresh_user_hive();
    const auto hive = UserHive::of_user(sid);
    ASSERT_TRUE(hive.has_value());
    EXPECT_TRUE(hive->redirected());
    EXPECT_EQ(hive->root(), RootKey::Users);
    EXPECT_EQ(hive->key_path("Control Panel\\Mouse"), sid + "\\Control Panel\\Mouse");
    EXPECT_EQ(hive->unavailable_reason(), "");

    const UserHive own = UserHive::current_user(sid);
    EXPECT_FALSE(own.redirected());
    EXPECT_EQ(own.root(), RootKey::CurrentUser);
    EXPECT_EQ(own.key_path("Control Panel\\Mouse"), "Control Panel\\Mouse");
    EXPECT_EQ(own.unavailable_reason(), "");
}

// A hive that is not loaded still yields an object, which gives its reason on request; only a
// malformed SID yields none.
TEST_F(UserHiveTest, AHiveThatIsNotLoadedOrAMalformedSidIsRefused) {
    const std::string sid = fresh_sid();
    const auto hive = UserHive::of_user(sid);
    ASSERT_TRUE(hive.has_value());
    EXPECT_EQ(hive->unavailable_reason(),
              "the profile of " + sid + " is not loaded: that user is not signed in");
    EXPECT_FALSE(UserHive::of_user("S-1-5-21-1\\..\\x").has_value());
    EXPECT_FALSE(UserHive::of_user("").has_value());
}

}  // namespace
}  // namespace keldo::platform
