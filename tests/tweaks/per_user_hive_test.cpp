// A registry tweak's per-user values when another account approved the elevation: they are
// read, written, backed up and restored in the hive of the user at the desktop, which the
// test makes as a key under HKEY_USERS, and the process's own HKEY_CURRENT_USER stays as it
// was.

#include <filesystem>
#include <variant>

#include <gtest/gtest.h>

#include "core/acting_user.h"
#include "core/tweak_engine.h"
#include "platform/program_folder.h"
#include "platform/registry_user_hive.h"
#include "support/fake_admin.h"
#include "support/fake_session_users.h"
#include "support/fake_tweak.h"
#include "tweaks/registry_helpers.h"
#include "tweaks/registry_test_fixture.h"
#include "tweaks/registry_tweak.h"

namespace keldo {
namespace {

namespace fs = std::filesystem;
using platform::RegStatus;
using platform::RootKey;
using platform::UserHive;
using testing::FakeAdmin;
using testing::FakeSessionUsers;
using testing::kAdmin;

constexpr const char* kTweakId = "per_user_tweak";

// The process runs as kAdmin while the desktop belongs to ana, whose hive is a key under
// HKEY_USERS. The tweak under test carries one HKCU value, A, and one HKLM value, M, so a test can
// see that only A follows the acting user.
class PerUserHiveTest : public testing::RegistryTest {
protected:
    // The fake sessions have to be set up before choose_acting_user is asked, because its answer
    // supplies the hive that act_for installs. std::get throws if that answer is not an
    // ActingUser, which stops the test during setup. Backups left by an earlier run are removed,
    // since get_latest_backup could otherwise find one of them.
    PerUserHiveTest()
        : ana_sid_(fresh_user_hive()),
          path_(fresh_path()),
          machine_path_(fresh_path("Machine")),
          admin_guard_(std::make_shared<FakeAdmin>(true)),
          users_guard_(users_) {
        users_->elevated_by(kAdmin, {ana_sid_, "ana"});
        auto chosen = choose_acting_user("interactive", false);
        act_for(std::get<ActingUser>(chosen).hive);
        std::error_code ec;
        fs::remove_all(backups(), ec);
        engine_.register_tweak(std::make_unique<RegistryTweak>(
            testing::fake_meta(kTweakId),
            std::vector<RegistryValue>{{"HKCU", path_, "A", 1, kRegDword},
                                       {"HKLM", machine_path_, "M", 1, kRegDword}}));
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~PerUserHiveTest() override {
        std::error_code ec;
        fs::remove_all(backups(), ec);
    }

    // The old guard is destroyed before the new one is built, so two overrides never overlap.
    // Tests call this again to change the acting user after the constructor has chosen ana.
    void act_for(const UserHive& hive) {
        hive_guard_.reset();
        hive_guard_.emplace(std::make_shared<UserHive>(hive));
    }
    static fs::path backups() { return platform::program_folder() / "backups"; }

    // Names ana's hive by SID, so the answer does not depend on which user is being acted for.
    // in_hkcu reads the process's own hive in the same way, even while ana is the acting user.
    Json in_ana(const std::string& name = "A") const {
        return read_registry("HKU", ana_sid_ + "\\" + path_, name);
    }
    Json in_hkcu(const std::string& name = "A") const { return read_registry("HKCU", path_, name); }
    const RegistryTweak& tweak() const { return *tweak_as<RegistryTweak>(*engine_.get(kTweakId)); }

    // Declaration order matters here: users_ and the SID and path strings must exist before the
    // guards below and the constructor body use them.
    std::shared_ptr<FakeSessionUsers> users_ = std::make_shared<FakeSessionUsers>();
    const std::string ana_sid_;
    const std::string path_;
    const std::string machine_path_;
    TweakEngine engine_;

private:
    // Members are destroyed in reverse order, so the hive override goes first, then the session
    // and admin fakes, all of them before users_ is released.
    platform::ScopedAdminBackend admin_guard_;
    platform::ScopedSessionUsersBackend users_guard_;
    std::optional<platform::ScopedUserHive> hive_guard_;
};

// Follows one value through the whole cycle: A starts as 7 in ana's hive, becomes 1 on apply, is
// saved as 7 and returns to 7. M starts absent, so its restore has to delete it rather than write
// something back.
TEST_F(PerUserHiveTest, WrittenReadBackedUpAndRestoredInTheDesktopUsersHive) {
    ASSERT_TRUE(write_registry("HKU", ana_sid_ + "\\" + path_, "A", 7));

    const auto results = engine_.apply_tweaks({kTweakId}, false, true);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].success) << results[0].message << results[0].details;
    EXPECT_EQ(in_ana(), 1);
    EXPECT_EQ(in_hkcu(), nullptr);
    EXPECT_EQ(read_registry("HKLM", machine_path_, "M"), 1);  // machine-wide as ever
    EXPECT_EQ(tweak().get_current_state(), TweakStatus::APPLIED);

    const auto latest = engine_.backup().get_latest_backup(kTweakId);
    ASSERT_TRUE(latest.has_value());
    const Json saved = engine_.backup().load_backup(*latest)->at("original_values");
    // The backup key spells out HKU and the SID instead of HKCU, so the saved 7 stays tied to ana
    // whoever restores it later. The null for M records that the value did not exist.
    EXPECT_EQ(saved, (Json{{"HKU\\" + ana_sid_ + "\\" + path_ + "\\A", 7},
                           {"HKLM\\" + machine_path_ + "\\M", nullptr}}));

    const TweakResult restored = engine_.restore_tweak(kTweakId);
    ASSERT_TRUE(restored.success) << restored.message;
    EXPECT_EQ(in_ana(), 7);
    EXPECT_EQ(in_hkcu(), nullptr);
    EXPECT_EQ(read_registry("HKLM", machine_path_, "M"), nullptr);
    // The state reads as default although A holds 7 and not a Windows default: what counts is that
    // the tweak's own values are no longer in place.
    EXPECT_EQ(tweak().get_current_state(), TweakStatus::DEFAULT);
}

// With the process's own user as the acting user, the same HKCU entry lands in the real
// HKEY_CURRENT_USER. A was never seeded in ana's hive here, so null there means nothing was
// written to it.
TEST_F(PerUserHiveTest, SelfWritesTheProcesssOwnHive) {
    act_for(UserHive::current_user(kAdmin.sid));
    const auto results = engine_.apply_tweaks({kTweakId}, false, true);
    ASSERT_TRUE(results.at(0).success) << results[0].message;
    EXPECT_EQ(in_hkcu(), 1);
    EXPECT_EQ(in_ana(), nullptr);
}

// Which entries of a backup go back, and where.
enum class Key { AnaHive, Hkcu, OtherUsersHive, MalformedSid, AdminSid };
// Nowhere also means that the restore has to report failure.
enum class Lands { InAna, InHkcu, Nowhere };

// One hand-made backup key, the user the restore acts for, and the hive where the value 5 should
// turn up. acting_for_self replaces ana with kAdmin, the account the process runs as.
struct RestoreRow {
    const char* label;
    Key key;
    bool acting_for_self;
    Lands lands;
};

class BackupEntryCheck : public PerUserHiveTest,
                         public ::testing::WithParamInterface<RestoreRow> {};

// Calls the tweak's restore directly with a single-entry backup, so the key alone decides the
// outcome. Both hives are checked in each row, which catches a value that lands in the wrong place
// as well as one that is lost.
TEST_P(BackupEntryCheck, AcceptsAnotherHiveOnlyForTheUserTheRestoreActsFor) {
    const RestoreRow& row = GetParam();
    if (row.acting_for_self) act_for(UserHive::current_user(kAdmin.sid));
    const std::string other = fresh_user_hive();
    const std::string below = path_ + "\\A";
    // The part after the last backslash is the value name, so the OwnHive row gives HKU, ana's
    // SID, path_ and then A. MalformedSid takes the final branch, whose SID has a letter where a
    // number belongs.
    const std::string key = row.key == Key::AnaHive          ? "HKU\\" + ana_sid_ + "\\" + below
                            : row.key == Key::Hkcu           ? "HKCU\\" + below
                            : row.key == Key::OtherUsersHive ? "HKU\\" + other + "\\" + below
                            : row.key == Key::AdminSid       ? "HKU\\" + kAdmin.sid + "\\" + below
                                                             : "HKU\\S-1-5-21-x\\" + below;

    const TweakResult result = tweak().restore(Json{{key, 5}});

    EXPECT_EQ(result.success, row.lands != Lands::Nowhere) << result.message;
    // A default Json is null, which is also what read_registry returns for an absent value, so
    // this covers both the written and the untouched case.
    EXPECT_EQ(in_ana(), row.lands == Lands::InAna ? Json(5) : Json());
    EXPECT_EQ(in_hkcu(), row.lands == Lands::InHkcu ? Json(5) : Json());
    EXPECT_EQ(read_registry("HKU", other + "\\" + path_, "A"), nullptr);
    if (row.key == Key::OtherUsersHive) {
        EXPECT_NE(result.message.find("its backup holds the settings of " + other),
                  std::string::npos)
            << result.message;
    }
}

// The same HKCU key lands in ana's hive or in the process's own, depending on the acting user. A
// key with kAdmin's SID is accepted when acting for self and ends up in HKCU, while ana's key is
// then refused.
INSTANTIATE_TEST_SUITE_P(
    Entries, BackupEntryCheck,
    ::testing::Values(RestoreRow{"OwnHive", Key::AnaHive, false, Lands::InAna},
                      RestoreRow{"HkcuGoesToTheUserActedFor", Key::Hkcu, false, Lands::InAna},
                      RestoreRow{"OtherUser", Key::OtherUsersHive, false, Lands::Nowhere},
                      RestoreRow{"MalformedSid", Key::MalformedSid, false, Lands::Nowhere},
                      RestoreRow{"SelfByItsSid", Key::AdminSid, true, Lands::InHkcu},
                      RestoreRow{"SelfGetsNoOtherUsersValues", Key::AnaHive, true, Lands::Nowhere},
                      RestoreRow{"SelfHkcu", Key::Hkcu, true, Lands::InHkcu}),
    [](const auto& info) { return std::string(info.param.label); });

// fresh_sid only supplies a SID, whereas fresh_user_hive also makes the key, so here the acting
// user has no loaded hive. The same reason text must come back from a direct apply, an engine
// apply and a restore.
TEST_F(PerUserHiveTest, AnUnloadedHiveIsAnErrorAndNothingIsWritten) {
    const std::string signed_out = fresh_sid();
    act_for(*UserHive::of_user(signed_out));
    const std::string reason =
        "the profile of " + signed_out + " is not loaded: that user is not signed in";

    const TweakResult direct = tweak().apply();
    EXPECT_FALSE(direct.success);
    EXPECT_EQ(direct.message, "'Tweak " + std::string(kTweakId) + "' was not applied: " + reason);

    // Through the engine no backup of "absent" values is written either: restoring it would
    // delete the user's real values once they sign in.
    const auto results = engine_.apply_tweaks({kTweakId}, false, true);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].success);
    EXPECT_NE((results[0].message + results[0].details).find(reason), std::string::npos);
    EXPECT_FALSE(engine_.backup().get_latest_backup(kTweakId).has_value());

    // The key names the very user being acted for, so the refusal comes from the missing hive and
    // not from a mismatch of users.
    const TweakResult restored =
        tweak().restore(Json{{"HKU\\" + signed_out + "\\" + path_ + "\\A", 3}});
    EXPECT_FALSE(restored.success);
    EXPECT_NE(restored.message.find(reason), std::string::npos);

    // Opening the key must still fail: a write that created missing keys would have left a stray
    // hive key under HKEY_USERS.
    EXPECT_EQ(backend().open_key(RootKey::Users, signed_out), RegStatus::NotFound);
    EXPECT_EQ(in_hkcu(), nullptr);
    // M could have been written without ana's hive, yet it stays absent, so the tweak is not left
    // half applied.
    EXPECT_EQ(read_registry("HKLM", machine_path_, "M"), nullptr);
}

}  // namespace
}  // namespace keldo
