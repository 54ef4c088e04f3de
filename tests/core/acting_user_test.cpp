/*
 * Checks which account the per-user tweaks act for when the account running the program and the
 * owner of the desktop may differ. Each test sets the two accounts in a fake session backend, asks
 * for a choice, and looks at the account, the registry hive and the notice that come back.
 * choose_acting_user answers with either an ActingUser or a string giving the reason for a
 * refusal, while choose_window_acting_user always gives an ActingUser and puts the reason in its
 * notice. A user's hive has to be loaded before the choice is made, since an unloaded one is
 * refused.
 */
#include "core/acting_user.h"

#include <gtest/gtest.h>

#include "support/fake_session_users.h"
#include "tweaks/registry_test_fixture.h"

namespace keldo {
namespace {

using testing::FakeSessionUsers;
using testing::kAdmin;
using testing::kAna;

class ActingUserTest : public testing::RegistryTest {
protected:
    // users_ is declared before guard_ and so exists when the guard installs it; the other order
    // would pass on an empty pointer. Both share one object, so a test can change the accounts
    // after the backend is installed.
    ActingUserTest() : guard_(users_) {}

    // Admin runs the program; ana, whose hive is loaded for the test, owns the desktop.
    platform::UserAccount elevated_for_ana() {
        // fresh_user_hive() gives the SID of a hive that is loaded. Tests that need a user who is
        // not signed in take fresh_sid() instead.
        const platform::UserAccount ana{fresh_user_hive(), "ana"};
        users_->elevated_by(kAdmin, ana);
        return ana;
    }

    std::shared_ptr<FakeSessionUsers> users_ = std::make_shared<FakeSessionUsers>();
    platform::ScopedSessionUsersBackend guard_;
};

// Without a call to elevated_by, the fake has ana both running the program and owning the desktop.
// All three ways of naming her must then leave the hive unredirected.
TEST_F(ActingUserTest, TheSameUserChangesNothingAndSaysNothing) {
    for (const char* choice : {"interactive", "self"}) {
        const auto chosen = choose_acting_user(choice, true);
        ASSERT_TRUE(std::holds_alternative<ActingUser>(chosen)) << choice;
        const auto& acting = std::get<ActingUser>(chosen);
        EXPECT_EQ(acting.account, kAna);
        EXPECT_FALSE(acting.hive.redirected());
        EXPECT_EQ(acting.hive.sid(), kAna.sid);
        EXPECT_EQ(acting.notice, "");
        EXPECT_EQ(sign_in_refusal(acting), "");
    }
    const auto by_sid = choose_acting_user(kAna.sid, true);
    ASSERT_TRUE(std::holds_alternative<ActingUser>(by_sid));
    EXPECT_FALSE(std::get<ActingUser>(by_sid).hive.redirected());
}

TEST_F(ActingUserTest, AnotherAccountsElevationActsForTheDesktopsOwner) {
    const platform::UserAccount ana = elevated_for_ana();

    // The second argument says whether the choice was asked for. It makes no difference while the
    // owner can be found, but decides between fallback and error when not.
    const auto chosen = choose_acting_user("interactive", false);
    ASSERT_TRUE(std::holds_alternative<ActingUser>(chosen));
    const auto& acting = std::get<ActingUser>(chosen);
    EXPECT_EQ(acting.account, ana);
    EXPECT_EQ(acting.process, kAdmin);
    EXPECT_TRUE(acting.hive.redirected());
    EXPECT_EQ(acting.hive.sid(), ana.sid);
    EXPECT_EQ(acting.notice, "Elevated by Admin \u2014 per-user tweaks are applied to ana");
    // What ana signed in with is protected for ana, out of this copy's reach.
    EXPECT_EQ(sign_in_refusal(acting),
              "Sign-in is not possible here: this copy runs as Admin, who approved the "
              "elevation, and what ana signs in with is protected for ana.");

    // The same user named by SID, and the elevating account itself on request.
    const auto by_sid = choose_acting_user(ana.sid, true);
    ASSERT_TRUE(std::holds_alternative<ActingUser>(by_sid));
    EXPECT_EQ(std::get<ActingUser>(by_sid).hive.sid(), ana.sid);
    EXPECT_EQ(std::get<ActingUser>(by_sid).notice, acting.notice);

    // Acting for itself needs no redirection, yet the notice stays, because the tweaks then reach
    // Admin's settings and not those of the desktop's owner.
    const auto self = choose_acting_user("self", true);
    ASSERT_TRUE(std::holds_alternative<ActingUser>(self));
    EXPECT_FALSE(std::get<ActingUser>(self).hive.redirected());
    EXPECT_EQ(std::get<ActingUser>(self).account, kAdmin);
    EXPECT_EQ(std::get<ActingUser>(self).notice,
              "Elevated by Admin \u2014 per-user tweaks are applied to Admin");
}

TEST_F(ActingUserTest, WithoutADesktopOwnerTheProgramActsForItselfUnlessAskedNotTo) {
    users_->without_interactive(kAdmin, "the program runs in session 0");

    // The same situation gives two results: the default choice falls back to Admin with a notice,
    // while the explicit one below is an error, so a request is not quietly answered with another
    // account.
    const auto implicit = choose_acting_user("interactive", false);
    ASSERT_TRUE(std::holds_alternative<ActingUser>(implicit));
    EXPECT_FALSE(std::get<ActingUser>(implicit).hive.redirected());
    EXPECT_EQ(std::get<ActingUser>(implicit).notice,
              "No interactive user was found (the program runs in session 0): per-user tweaks "
              "are applied to Admin");

    const auto asked = choose_acting_user("interactive", true);
    ASSERT_TRUE(std::holds_alternative<std::string>(asked));
    EXPECT_EQ(std::get<std::string>(asked),
              "no interactive user was found: the program runs in session 0");
}

TEST_F(ActingUserTest, AMalformedSidOrAnUnloadedHiveIsAnErrorWithItsReason) {
    elevated_for_ana();
    // This SID is well formed but has no loaded hive, and it belongs to neither account in the
    // session.
    const std::string signed_out = fresh_sid();
    const auto unloaded = choose_acting_user(signed_out, true);
    ASSERT_TRUE(std::holds_alternative<std::string>(unloaded));
    EXPECT_EQ(std::get<std::string>(unloaded),
              "the profile of " + signed_out + " is not loaded: that user is not signed in");

    // The text starts like a SID but holds backslashes, which separate keys in a registry path. It
    // must be refused for its shape, not reported as a user who is not signed in.
    const auto malformed = choose_acting_user("S-1-5-21-1\\..\\S-1-5-18", true);
    ASSERT_TRUE(std::holds_alternative<std::string>(malformed));
    EXPECT_NE(std::get<std::string>(malformed).find("is not a well-formed SID"), std::string::npos);
}

TEST_F(ActingUserTest, TheWindowFallsBackToItsOwnAccountAndSaysWhy) {
    EXPECT_EQ(choose_window_acting_user().notice, "");

    const platform::UserAccount signed_out{fresh_sid(), "ana"};
    users_->elevated_by(kAdmin, signed_out);
    // The refusal that choose_acting_user would return as an error ends up in brackets in the
    // notice, and the window still gets an account to work with.
    const ActingUser acting = choose_window_acting_user();
    EXPECT_FALSE(acting.hive.redirected());
    EXPECT_EQ(acting.account, kAdmin);
    EXPECT_EQ(acting.notice,
              "Elevated by Admin \u2014 per-user tweaks are applied to Admin (the "
              "profile of " +
                  signed_out.sid + " is not loaded: that user is not signed in)");

    // The accounts change again within one test, so this also shows that the choice is made afresh
    // on each call.
    const platform::UserAccount ana = elevated_for_ana();
    EXPECT_EQ(choose_window_acting_user().hive.sid(), ana.sid);
}

}  // namespace
}  // namespace keldo
