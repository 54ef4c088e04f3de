/*
 * Checks the free functions that read, write and delete registry values as JSON, and the mapping
 * from hive short forms to root keys. Most tests write through a helper and then look at the
 * result twice, through the backend's own query for the stored type and through the reading helper
 * for the JSON form. Both routes must reach the same registry, which is the one the fixture holds
 * and installs for the length of a test. Test values sit below a path from fresh_path(), so tests
 * do not see each other's keys.
 */
#include "tweaks/registry_helpers.h"

#include <variant>

#include <gtest/gtest.h>

#include "tweaks/registry_test_fixture.h"

namespace keldo {
namespace {

using platform::RegData;
using platform::RootKey;
using testing::DenyingRegistry;
using testing::RegistryTest;

class RegistryHelpers : public RegistryTest {};

struct RoundTripRow {
    const char* label;
    Json value;
    std::uint32_t type;
    RegData stored;  // what the registry must hold afterwards
};

// Each row becomes a test of its own with a newly built fixture, so a row that fails does not stop
// the rows after it.
class RegistryRoundTrip : public RegistryTest,
                          public ::testing::WithParamInterface<RoundTripRow> {};

TEST_P(RegistryRoundTrip, WritesTheTypedValueAndReadsItBackInItsJsonForm) {
    const auto& row = GetParam();
    const std::string path = fresh_path();
    ASSERT_TRUE(write_registry("HKCU", path, "Value", row.value, row.type));

    // Asking the backend directly bypasses the JSON conversion, so a value stored under the wrong
    // registry type is caught even if it would read back as equal JSON.
    auto stored = backend().query_value(RootKey::CurrentUser, path, "Value");
    // Must be an ASSERT: the query yields either data or an error, and std::get on the error
    // alternative would throw in the next line.
    ASSERT_TRUE(std::holds_alternative<RegData>(stored));
    EXPECT_EQ(std::get<RegData>(stored), row.stored);
    EXPECT_EQ(read_registry("HKCU", path, "Value"), row.value);
}

// The numeric rows sit at the limits: 4294967295 is 2^32 - 1, the largest DWORD, and 8589934592 is
// 2^33, which needs a QWORD. The non-ASCII literal is split before its last "e" because a hex
// escape takes in every hex digit that follows, so "\x9fe" would be read as one oversized
// character.
INSTANTIATE_TEST_SUITE_P(
    Types, RegistryRoundTrip,
    ::testing::Values(RoundTripRow{"DwordZero", 0, platform::kRegDword, RegData::dword(0)},
                      RoundTripRow{"DwordMaximum", 4294967295u, platform::kRegDword,
                                   RegData::dword(4294967295u)},
                      RoundTripRow{"QwordAboveDwordRange", 8589934592ull, platform::kRegQword,
                                   RegData::qword(8589934592ull)},
                      RoundTripRow{"TextZeroIsText", "0", platform::kRegSz, RegData::sz("0")},
                      RoundTripRow{"NonAsciiText",
                                   "Gr\xc3\xb6\xc3\x9f"
                                   "e",
                                   platform::kRegSz,
                                   RegData::sz("Gr\xc3\xb6\xc3\x9f"
                                               "e")},
                      RoundTripRow{"ExpandableTextStaysUnexpanded", "%SystemRoot%\\x",
                                   platform::kRegExpandSz, RegData::expand_sz("%SystemRoot%\\x")}),
    [](const auto& info) { return std::string(info.param.label); });

struct BadValueRow {
    const char* label;
    Json value;
    std::uint32_t type;
};

class RegistryBadValue : public RegistryTest, public ::testing::WithParamInterface<BadValueRow> {};

TEST_P(RegistryBadValue, IsRaisedAndWritesNothing) {
    const auto& row = GetParam();
    const std::string path = fresh_path();
    // A value that does not fit its type throws, whereas a write the registry refuses returns
    // false; callers have to handle the two separately.
    EXPECT_THROW(write_registry("HKCU", path, "Value", row.value, row.type), RegistryValueError);
    // A null read after the throw shows that the conversion failed before a value was stored.
    EXPECT_TRUE(read_registry("HKCU", path, "Value").is_null());
}

// The range rows lie just outside a DWORD on both sides: -1 below zero and 4294967296, which is
// 2^32, one above the maximum. Text is refused for a DWORD even when it spells a number, as "1"
// does, and a number is refused for a text type, so no conversion between the two takes place.
INSTANTIATE_TEST_SUITE_P(Conversions, RegistryBadValue,
                         ::testing::Values(BadValueRow{"TextForDword", "1", platform::kRegDword},
                                           BadValueRow{"NonUtf8TextForDword", "\xff",
                                                       platform::kRegDword},
                                           BadValueRow{"NegativeDword", -1, platform::kRegDword},
                                           BadValueRow{"DwordOverflow", 4294967296ull,
                                                       platform::kRegDword},
                                           BadValueRow{"FractionalDword", 1.5, platform::kRegDword},
                                           BadValueRow{"NullDword", nullptr, platform::kRegDword},
                                           BadValueRow{"NumberForText", 1, platform::kRegSz}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(HiveMap, ShortFormsInAnyCaseAndEverythingElseIsTheCurrentUser) {
    EXPECT_EQ(hive_from_short_form("HKLM"), RootKey::LocalMachine);
    EXPECT_EQ(hive_from_short_form("hklm"), RootKey::LocalMachine);
    EXPECT_EQ(hive_from_short_form("HKCU"), RootKey::CurrentUser);
    EXPECT_EQ(hive_from_short_form("HkCr"), RootKey::ClassesRoot);
    EXPECT_EQ(hive_from_short_form("HKU"), RootKey::Users);
    // Only the short forms are recognised. The long name is treated like unknown text and ends up
    // at the current user, not at the machine hive it spells.
    EXPECT_EQ(hive_from_short_form("HKEY_LOCAL_MACHINE"), RootKey::CurrentUser);
    EXPECT_EQ(hive_from_short_form(""), RootKey::CurrentUser);
}

TEST_F(RegistryHelpers, LowerCaseHiveWritesTheMachineHive) {
    const std::string path = fresh_path();
    // No type is passed here; the check below shows that a number is then stored as a DWORD.
    ASSERT_TRUE(write_registry("hklm", path, "Value", 7));
    auto stored = backend().query_value(RootKey::LocalMachine, path, "Value");
    ASSERT_TRUE(std::holds_alternative<RegData>(stored));
    EXPECT_EQ(std::get<RegData>(stored), RegData::dword(7));
    // The same path in the user hive must answer with an error, which rules out a fallback to the
    // current user for the lower-case name.
    EXPECT_TRUE(std::holds_alternative<platform::RegError>(
        backend().query_value(RootKey::CurrentUser, path, "Value")));
}

TEST_F(RegistryHelpers, MissingKeyOrValueGivesTheDefault) {
    const std::string path = fresh_path();
    EXPECT_TRUE(read_registry("HKCU", path, "Value").is_null());
    EXPECT_EQ(read_registry("HKCU", path, "Value", "fallback"), "fallback");
    // Writing a sibling value creates the key, so the next read covers a missing value in an
    // existing key, while the two reads above cover a missing key.
    ASSERT_TRUE(write_registry("HKCU", path, "Other", 1));
    EXPECT_EQ(read_registry("HKCU", path, "Value", 42), 42);
}

TEST_F(RegistryHelpers, DefaultValueOfAKeyIsTheEmptyName) {
    const std::string path = fresh_path();
    ASSERT_TRUE(write_registry("HKCU", path, "", "shown", platform::kRegSz));
    EXPECT_EQ(read_registry("HKCU", path, ""), "shown");
    EXPECT_TRUE(read_registry("HKCU", path, "Named").is_null());
}

TEST_F(RegistryHelpers, DeleteReportsWhetherAValueWasThere) {
    const std::string path = fresh_path();
    ASSERT_TRUE(write_registry("HKCU", path, "Value", 1));
    EXPECT_TRUE(delete_registry_value("HKCU", path, "Value"));
    EXPECT_TRUE(read_registry("HKCU", path, "Value").is_null());
    // The first delete removed the value but the key is still there; the line after this one tries
    // a path whose key was never created. Both give false without throwing.
    EXPECT_FALSE(delete_registry_value("HKCU", path, "Value"));
    EXPECT_FALSE(delete_registry_value("HKCU", fresh_path(), "Value"));
}

TEST_F(RegistryHelpers, RefusedWriteIsFalseNotAnError) {
    // Wraps the fixture's own backend, so writes to the machine hive are refused while reads still
    // pass through to the same data.
    platform::ScopedRegistryBackend deny(std::make_shared<DenyingRegistry>(
        shared_backend(), std::set<RootKey>{RootKey::LocalMachine}));
    const std::string path = fresh_path();
    EXPECT_FALSE(write_registry("HKLM", path, "Value", 1));
    // Queries are not denied by the wrapper, so null here means that the underlying registry holds
    // no such value.
    EXPECT_TRUE(read_registry("HKLM", path, "Value").is_null());
}

}  // namespace
}  // namespace keldo
