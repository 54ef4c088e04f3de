/*
 * Exercises a tweak made of a list of registry values and an optional list of defaults: how it
 * judges its state, applies its values and restores them from a backup or from the defaults.
 * Backups are JSON objects keyed by hive, path and value name joined with backslashes, the same
 * form that apply returns as the original values. Tests prepare and inspect the registry through
 * the JSON helpers or, where the stored type matters, through the backend itself. Refused writes
 * are simulated by laying a denying wrapper over the fixture's backend.
 */
#include "tweaks/registry_tweak.h"

#include <variant>

#include <gtest/gtest.h>

#include "tweaks/registry_helpers.h"
#include "tweaks/registry_test_fixture.h"

namespace keldo {
namespace {

using platform::RegData;
using platform::RootKey;
using testing::DenyingRegistry;
using testing::RegistryTest;

class RegistryTweakTest : public RegistryTest {};

// The id is the same for each tweak built here; the name matters because the result messages quote
// it.
TweakMeta meta_named(const std::string& name, bool restart = false) {
    TweakMeta meta;
    meta.id = "test_tweak";
    meta.name = name;
    meta.restart_required = restart;
    return meta;
}

// Reads past the JSON helpers so that comparisons include the registry type. A failed query gives
// an empty RegData instead of throwing, so a missing value shows up as a failed comparison with
// the expected data.
RegData stored(platform::RegistryBackend& backend, RootKey root, const std::string& path,
               const std::string& name) {
    auto answer = backend.query_value(root, path, name);
    return std::holds_alternative<RegData>(answer) ? std::get<RegData>(answer) : RegData{};
}

// ---- state -----------------------------------------------------------------------------

struct StateRow {
    const char* label;
    Json present;  // null: the value does not exist
    // Not used when present is null, which is why the "Missing" row can pass 0.
    std::uint32_t present_type;
    Json desired;
    std::uint32_t desired_type;
    TweakStatus expected;
};

class RegistryTweakState : public RegistryTest, public ::testing::WithParamInterface<StateRow> {};

TEST_P(RegistryTweakState, ComparesTheFirstValueStrictly) {
    const auto& row = GetParam();
    const std::string path = fresh_path();
    // For a null row nothing is written, so the tweak meets a path whose key does not exist
    // either.
    if (!row.present.is_null()) {
        ASSERT_TRUE(write_registry("HKCU", path, "V", row.present, row.present_type));
    }
    RegistryTweak tweak(meta_named("T"), {{"HKCU", path, "V", row.desired, row.desired_type}});
    EXPECT_EQ(tweak.get_current_state(), row.expected);
}

// Type and content both have to match: a stored DWORD 0 is not the text "0", the text "1" is not
// the number 1, and "Deny" differs from "deny". A mismatch gives DEFAULT, just as a missing value
// does; there is no separate status for a foreign value.
INSTANTIATE_TEST_SUITE_P(
    Values, RegistryTweakState,
    ::testing::Values(
        StateRow{"Missing", nullptr, 0, 1, kRegDword, TweakStatus::DEFAULT},
        StateRow{"SameNumber", 1, kRegDword, 1, kRegDword, TweakStatus::APPLIED},
        StateRow{"OtherNumber", 2, kRegDword, 1, kRegDword, TweakStatus::DEFAULT},
        StateRow{"LargestDword", 4294967295u, kRegDword, 4294967295u, kRegDword,
                 TweakStatus::APPLIED},
        StateRow{"TextZeroAgainstTextZero", "0", kRegSz, "0", kRegSz, TweakStatus::APPLIED},
        StateRow{"NumberZeroAgainstTextZero", 0, kRegDword, "0", kRegSz, TweakStatus::DEFAULT},
        StateRow{"TextOneAgainstNumberOne", "1", kRegSz, 1, kRegDword, TweakStatus::DEFAULT},
        StateRow{"TextDiffersInCase", "Deny", kRegSz, "deny", kRegSz, TweakStatus::DEFAULT}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegistryTweakTest, OnlyTheFirstEntryDecidesTheState) {
    const std::string path = fresh_path();
    ASSERT_TRUE(write_registry("HKCU", path, "A", 1));
    ASSERT_TRUE(write_registry("HKCU", path, "B", 5));
    // The registry holds A = 1 and B = 5. This tweak lists A first, wants 1 and counts as applied
    // although its second entry wants B = 0. The next one has the same entries swapped, so B is
    // compared first, 5 against 0, and the state is DEFAULT.
    RegistryTweak first_matches(
        meta_named("T"), {{"HKCU", path, "A", 1, kRegDword}, {"HKCU", path, "B", 0, kRegDword}});
    RegistryTweak first_differs(
        meta_named("T"), {{"HKCU", path, "B", 0, kRegDword}, {"HKCU", path, "A", 1, kRegDword}});
    // Without entries there is nothing to compare, hence UNKNOWN and not DEFAULT.
    RegistryTweak empty(meta_named("T"), {});
    EXPECT_EQ(first_matches.get_current_state(), TweakStatus::APPLIED);
    EXPECT_EQ(first_differs.get_current_state(), TweakStatus::DEFAULT);
    EXPECT_EQ(empty.get_current_state(), TweakStatus::UNKNOWN);
}

TEST_F(RegistryTweakTest, CurrentValuesAreKeyedByValueKeyWithNullForMissing) {
    const std::string path = fresh_path("Control Panel\\Mouse");
    ASSERT_TRUE(write_registry("HKCU", path, "MouseSpeed", "1", kRegSz));
    // MouseSpeed is listed twice with different desired values, yet the expected object has two
    // members for these three entries: equal keys collapse into one, and it holds the value found
    // in the registry, not a desired one.
    RegistryTweak tweak(meta_named("T"), {{"HKCU", path, "MouseSpeed", "0", kRegSz},
                                          {"HKCU", path, "", "x", kRegSz},
                                          {"HKCU", path, "MouseSpeed", "2", kRegSz}});
    Json expected = Json::object();
    // The key is hive, path and name joined by backslashes. With an empty name it ends in a
    // backslash, as the next entry shows.
    expected["HKCU\\" + path + "\\MouseSpeed"] = "1";
    expected["HKCU\\" + path + "\\"] = nullptr;  // the key's default value, not set
    EXPECT_EQ(tweak.get_current_values(), expected);
}

// ---- apply -----------------------------------------------------------------------------

TEST_F(RegistryTweakTest, ApplyCreatesTheKeyPathAndWritesEveryValueWithItsType) {
    // The two-level leaf leaves several missing levels below the test's own key, so applying has
    // to create the whole chain and not just the last key.
    const std::string path = fresh_path("Deep\\Er");
    // Makes sure the path is really absent beforehand; otherwise the test could pass without a key
    // being created.
    ASSERT_EQ(backend().open_key(RootKey::CurrentUser, path), platform::RegStatus::NotFound);
    RegistryTweak tweak(meta_named("Faster menus", true), {{"HKCU", path, "Delay", 0, kRegDword},
                                                           {"HKCU", path, "Mode", "0", kRegSz}});

    TweakResult result = tweak.apply();
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.message, "'Faster menus' applied successfully.");
    EXPECT_TRUE(result.requires_restart);
    // Both values are expected as null because the originals have to be read before the first
    // write. Read afterwards they would be 0 and "0", and a restore could no longer tell that the
    // values had not existed.
    Json before = Json::object();
    before["HKCU\\" + path + "\\Delay"] = nullptr;
    before["HKCU\\" + path + "\\Mode"] = nullptr;
    EXPECT_EQ(result.original_values, before);
    EXPECT_EQ(stored(backend(), RootKey::CurrentUser, path, "Delay"), RegData::dword(0));
    EXPECT_EQ(stored(backend(), RootKey::CurrentUser, path, "Mode"), RegData::sz("0"));
    EXPECT_EQ(tweak.get_current_state(), TweakStatus::APPLIED);
}

TEST_F(RegistryTweakTest, ApplyWithoutMachineRightsListsEveryFailedKeyAndKeepsTheRest) {
    platform::ScopedRegistryBackend deny(std::make_shared<DenyingRegistry>(
        shared_backend(), std::set<RootKey>{RootKey::LocalMachine}));
    const std::string path = fresh_path();
    // The entry for the user hive stands between two that are refused, so B is written only if the
    // loop carries on after the failure of A, and C is reported only if it carries on to the end.
    RegistryTweak tweak(meta_named("Mixed"), {{"HKLM", path, "A", 1, kRegDword},
                                              {"HKCU", path, "B", 1, kRegDword},
                                              {"HKLM", path, "C", 1, kRegDword}});
    TweakResult result = tweak.apply();
    EXPECT_FALSE(result.success);
    // Failed keys appear in entry order, separated by a comma and a space.
    EXPECT_EQ(result.message, "Failed to write: HKLM\\" + path + "\\A, HKLM\\" + path + "\\C");
    EXPECT_EQ(read_registry("HKCU", path, "B"), 1);
}

TEST_F(RegistryTweakTest, ApplyRaisesAValueThatDoesNotFitItsType) {
    const std::string path = fresh_path();
    RegistryTweak tweak(meta_named("Bad"), {{"HKCU", path, "A", 1, kRegDword},
                                            {"HKCU", path, "B", "text", kRegDword}});
    // The exception leaves apply() instead of becoming a failed result, unlike a refused write, so
    // a caller that only looks at the success flag does not cover this case.
    EXPECT_THROW(tweak.apply(), RegistryValueError);
}

// ---- restore ---------------------------------------------------------------------------

TEST_F(RegistryTweakTest, RestoreFromBackupDeletesNullsAndWritesNumbersAsDwordAndTextAsString) {
    const std::string path = fresh_path("Control Panel\\Mouse");
    RegistryTweak tweak(meta_named("Mouse"), {{"HKCU", path, "MouseSpeed", "0", kRegSz},
                                              {"HKCU", path, "Threshold", "0", kRegSz},
                                              {"HKCU", path, "Created", 1, kRegDword},
                                              {"HKCU", path, "", "x", kRegSz}});
    // Applying first gives the restore something to undo; without it, "Created" would be missing
    // anyway and its deletion would prove nothing.
    ASSERT_TRUE(tweak.apply().success);

    Json backup = Json::object();
    backup["HKCU\\" + path + "\\MouseSpeed"] = "1";   // was text, stays text
    // The entry declares Threshold as text, but the type of the JSON value in the backup decides
    // what is written, so the number 6 ends up as a DWORD.
    backup["HKCU\\" + path + "\\Threshold"] = 6;      // a number becomes REG_DWORD
    backup["HKCU\\" + path + "\\Created"] = nullptr;  // did not exist: deleted again
    backup["HKCU\\" + path + "\\"] = "before";        // the key's default value
    TweakResult result = tweak.restore(backup);

    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.message, "'Mouse' restored from backup.");
    EXPECT_FALSE(result.requires_restart);
    EXPECT_EQ(stored(backend(), RootKey::CurrentUser, path, "MouseSpeed"), RegData::sz("1"));
    EXPECT_EQ(stored(backend(), RootKey::CurrentUser, path, "Threshold"), RegData::dword(6));
    EXPECT_TRUE(read_registry("HKCU", path, "Created").is_null());
    EXPECT_EQ(stored(backend(), RootKey::CurrentUser, path, ""), RegData::sz("before"));
}

// A backup may name values that do not belong to the tweak. Such keys are skipped without being
// written and without turning the result into a failure.
TEST_F(RegistryTweakTest, RestoreWritesNothingButTheTweaksOwnValues) {
    const std::string path = fresh_path();
    const std::string foreign = fresh_path("Policies");
    // A comes from the entries and D appears only in the defaults; both count as the tweak's own,
    // so the backup may set either.
    RegistryTweak tweak(meta_named("Own"), {{"HKCU", path, "A", 1, kRegDword}},
                        {{"HKCU", path, "D", 3, kRegDword}});
    Json backup = Json::object();
    backup["HKLM\\" + foreign + "\\Shell"] = "evil.exe";
    backup["HKCU\\" + path + "\\A"] = 0;
    backup["HKCU\\" + path + "\\D"] = 2;
    // Has no separator to split into hive, path and name; like the foreign key, it must be passed
    // over without an error.
    backup["no backslash"] = 1;

    TweakResult result = tweak.restore(backup);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(read_registry("HKCU", path, "A"), 0);
    EXPECT_EQ(read_registry("HKCU", path, "D"), 2);
    // Opening the key is a stricter check than reading the value, since it also notices an empty
    // key left behind.
    EXPECT_EQ(backend().open_key(RootKey::LocalMachine, foreign), platform::RegStatus::NotFound);
}

TEST_F(RegistryTweakTest, RestoreFromAForeignOnlyBackupFallsBackToTheDefaults) {
    const std::string path = fresh_path();
    const std::string foreign = fresh_path();
    RegistryTweak tweak(meta_named("Own"), {{"HKCU", path, "A", 1, kRegDword}},
                        {{"HKCU", path, "A", 4, kRegDword}});
    Json backup = Json::object();
    // The backup is not empty but holds none of the tweak's keys, which is treated like having no
    // backup at all.
    backup["HKLM\\" + foreign + "\\X"] = 1;
    TweakResult result = tweak.restore(backup);
    EXPECT_EQ(result.message, "'Own' restored to defaults.");
    // 4 is the default value; the 1 from the entries would mean that the desired state had been
    // written instead.
    EXPECT_EQ(read_registry("HKCU", path, "A"), 4);
    EXPECT_EQ(backend().open_key(RootKey::LocalMachine, foreign), platform::RegStatus::NotFound);
}

TEST_F(RegistryTweakTest, RestoreListsEveryValueThatCouldNotBeWritten) {
    const std::string path = fresh_path();
    RegistryTweak tweak(meta_named("Mixed"), {{"HKLM", path, "A", 1, kRegDword},
                                              {"HKCU", path, "B", 1, kRegDword},
                                              {"HKLM", path, "C", "x", kRegSz}});
    // Nothing was applied before this point, so restore() has to work from the backup alone. The
    // value in the user hive can still be written while both machine values are refused.
    platform::ScopedRegistryBackend deny(std::make_shared<DenyingRegistry>(
        shared_backend(), std::set<RootKey>{RootKey::LocalMachine}));
    Json backup = Json::object();
    backup["HKLM\\" + path + "\\A"] = 0;
    backup["HKCU\\" + path + "\\B"] = 0;
    backup["HKLM\\" + path + "\\C"] = "y";
    TweakResult result = tweak.restore(backup);
    EXPECT_FALSE(result.success);
    // The keys are single-quoted inside square brackets here, unlike the plain list that apply()
    // reports.
    EXPECT_EQ(result.message,
              "Partial restore failure: ['HKLM\\" + path + "\\A', 'HKLM\\" + path + "\\C']");
    EXPECT_EQ(read_registry("HKCU", path, "B"), 0);
}

TEST_F(RegistryTweakTest, RestoreWithoutBackupUsesTheDefaultsWithTheirOwnTypes) {
    const std::string path = fresh_path();
    RegistryTweak tweak(meta_named("Defaults"), {{"HKCU", path, "A", 1, kRegDword}},
                        {{"HKCU", path, "A", "2", kRegSz}, {"HKCU", path, "B", 3, kRegDword}});
    ASSERT_TRUE(tweak.apply().success);
    // Null and an empty object both mean that there is no backup and must lead to the same result.
    for (const Json& absent : {Json(nullptr), Json::object()}) {
        TweakResult result = tweak.restore(absent);
        EXPECT_TRUE(result.success);
        EXPECT_EQ(result.message, "'Defaults' restored to defaults.");
        // A was applied as DWORD 1 and its default is the text "2", so the restore has to replace
        // the type along with the content.
        EXPECT_EQ(stored(backend(), RootKey::CurrentUser, path, "A"), RegData::sz("2"));
        EXPECT_EQ(stored(backend(), RootKey::CurrentUser, path, "B"), RegData::dword(3));
    }
}

TEST_F(RegistryTweakTest, RestoreWithNeitherBackupNorDefaultsWritesNothing) {
    const std::string path = fresh_path();
    RegistryTweak tweak(meta_named("Bare"), {{"HKCU", path, "A", 1, kRegDword}});
    TweakResult result = tweak.restore(nullptr);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "No backup or default values available to restore.");
    // A restore with nothing to write must not create the key path either.
    EXPECT_EQ(backend().open_key(RootKey::CurrentUser, path), platform::RegStatus::NotFound);
}

TEST_F(RegistryTweakTest, LongHiveNameAddressesTheCurrentUser) {
    const std::string path = fresh_path();
    // The long hive name falls back to the current user here too, in line with the hive mapping
    // used by the helpers, so the tweak succeeds without touching the machine hive.
    RegistryTweak tweak(meta_named("Long"), {{"HKEY_LOCAL_MACHINE", path, "A", 1, kRegDword}});
    ASSERT_TRUE(tweak.apply().success);
    EXPECT_EQ(stored(backend(), RootKey::CurrentUser, path, "A"), RegData::dword(1));
    EXPECT_EQ(backend().open_key(RootKey::LocalMachine, path), platform::RegStatus::NotFound);
}

}  // namespace
}  // namespace keldo
