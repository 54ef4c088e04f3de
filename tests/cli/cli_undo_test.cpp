// check and restore --all: what the program changed, whether it still holds, and the way
// back to exactly what was there before. Natively against an in-memory registry; on Windows
// (under Wine) against the real registry.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <variant>

#include "cli_fixture.h"
#include "platform/program_folder.h"
#include "support/hostile_files.h"
#include "tweaks/registry_helpers.h"
#include "tweaks/registry_test_fixture.h"
#include "tweaks/registry_tweak.h"

namespace keldo::testing {
namespace {

using platform::RegData;
using platform::RootKey;

// RegData has one field for each kind of data, and type says which one counts. A REG_MULTI_SZ is
// kept as separate strings, so the snapshots compare them one by one.
RegData multi_sz(std::vector<std::string> strings) {
    RegData data;
    data.type = platform::kRegMultiSz;
    data.strings = std::move(strings);
    return data;
}

RegData binary(std::vector<std::uint8_t> bytes) {
    RegData data;
    data.type = platform::kRegBinary;
    data.bytes = std::move(bytes);
    return data;
}

// One tweak over an original of each type; `two` sets two values.
struct Planted {
    // The id is the word used on the command line. The name is both the registry value's name and
    // the end of the shown tweak name, so "Qword" appears as "Over Qword".
    const char* id;
    const char* name;
    // nullopt means that the value is not planted at all, so undoing the tweak has to delete it
    // instead of writing something back.
    std::optional<RegData> original;
};

// The order of the rows matters: all_ids() applies them in this order, and the tests expect undo
// to go through them backwards. A new row also needs its value name in snapshot(), or the
// comparisons will not look at it.
const std::vector<Planted>& planted_values() {
    static const std::vector<Planted> rows = {
        {"over_sz", "Sz", RegData::sz("plain text")},
        {"over_expand", "ExpandSz", RegData::expand_sz("%SystemRoot%\\Temp")},
        {"over_dword", "Dword", RegData::dword(7)},
        {"over_qword", "Qword", RegData::qword(0x100000005ull)},
        {"over_multi", "MultiSz", multi_sz({"first", "second value"})},
        {"over_binary", "Binary", binary({'4', '0', '0', 0})},
        {"over_absent", "Absent", std::nullopt},
    };
    return rows;
}

class CliUndoTest : public CliTest {
protected:
    // Members are initialized before this body runs, so the writes below already go to the test
    // registry. The catalog factory captures its own copy of the path. Each planted row becomes a
    // tweak that writes DWORD 1 whatever type was there, so for most rows undo has to bring back
    // the type as well as the data.
    CliUndoTest() {
        env_.make_catalog = [path = path_] {
            TweakList list;
            for (const auto& row : planted_values()) {
                TweakMeta meta;
                meta.id = row.id;
                meta.name = std::string("Over ") + row.name;
                list.push_back(std::make_unique<RegistryTweak>(
                    meta, std::vector<RegistryValue>{{"HKCU", path, row.name, 1, kRegDword}}));
            }
            TweakMeta two;
            two.id = "two_values";
            two.name = "Two Values";
            list.push_back(std::make_unique<RegistryTweak>(
                two, std::vector<RegistryValue>{{"HKCU", path, "TwoA", 1, kRegDword},
                                                {"HKCU", path, "TwoB", "on", kRegSz}}));
            return list;
        };
        for (const auto& row : planted_values()) {
            if (row.original) {
                EXPECT_EQ(platform::registry()
                              ->set_value(RootKey::CurrentUser, path_, row.name, *row.original)
                              .status,
                          platform::RegStatus::Ok);
            }
        }
        // The two values start as 3 and "off", and the tweak sets them to 1 and "on". Having two
        // of them lets one drift while the other holds, which a tweak with one value cannot show.
        EXPECT_TRUE(write_registry("HKCU", path_, "TwoA", 3, platform::kRegDword));
        EXPECT_TRUE(write_registry("HKCU", path_, "TwoB", "off", platform::kRegSz));
    }

    // Passing env_ makes the commands see the eight tweaks built in the constructor.
    CliRun undo(const std::vector<std::string>& args) { return run(args, env_); }

    // Every value of the key as the registry holds it, by name; nothing for a missing one.
    std::map<std::string, std::optional<RegData>> snapshot() {
        std::map<std::string, std::optional<RegData>> values;
        for (const char* name :
             {"Sz", "ExpandSz", "Dword", "Qword", "MultiSz", "Binary", "Absent", "TwoA", "TwoB"}) {
            // The answer is a variant: anything other than data, a missing value included, becomes
            // nullopt. Comparing two snapshots therefore checks type, data and absence together.
            auto answer = platform::registry()->query_value(RootKey::CurrentUser, path_, name);
            if (auto* data = std::get_if<RegData>(&answer))
                values[name] = *data;
            else
                values[name] = std::nullopt;
        }
        return values;
    }

    // The clock count gives each fixture its own key, so on a real registry the values left by an
    // earlier run are not met again.
    std::string path_ = "Software\\KeldoUndoTests\\" +
                        std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
    cli::CliEnvironment env_;
    platform::ScopedRegistryBackend real_registry_{make_test_registry()};
};

std::vector<std::string> all_ids() {
    std::vector<std::string> ids;
    for (const auto& row : planted_values()) ids.push_back(row.id);
    ids.push_back("two_values");
    return ids;
}

// The steps build on each other: apply, check, drift, check again, preview, restore, check the
// empty record. The snapshot taken first is what the restore is measured against.
TEST_F(CliUndoTest, CheckNamesWhatChangedBackAndUndoAllGivesBackEveryTypeExactly) {
    const auto before = snapshot();
    std::vector<std::string> apply = {"apply", "--no-restore-point"};
    for (const auto& id : all_ids()) apply.push_back(id);
    ASSERT_EQ(undo(apply).status, 0);
    // The second apply finds 1 already in place. If it recorded that as the original, the restore
    // would leave 1 where 7 belongs and the last snapshot comparison would fail.
    ASSERT_EQ(undo({"apply", "over_dword"}).status, 0);  // applied twice

    const CliRun holding = undo({"check"});
    EXPECT_EQ(holding.status, 0) << holding.out;
    EXPECT_NE(holding.out.find("Over Qword: holds\n"), std::string::npos) << holding.out;

    // Windows puts one value back behind the program's back.
    ASSERT_TRUE(write_registry("HKCU", path_, "TwoA", 3, platform::kRegDword));
    // Drift is reported through the exit status too: 1 here, against 0 while everything held.
    const CliRun drifted = undo({"check", "--json"});
    EXPECT_EQ(drifted.status, 1);
    const Json reports = Json::parse(drifted.out);
    ASSERT_EQ(reports.size(), all_ids().size());
    // Reports are matched by id, so their order is left open.
    for (const auto& report : reports) {
        if (report["id"] == "two_values") {
            EXPECT_EQ(report["status"], "partial");
            EXPECT_EQ(report["name"], "Two Values");
            // TwoB still holds "on" and must not be listed; one value out of two is what makes the
            // status partial.
            EXPECT_EQ(
                report["values"],
                Json::array({{{"key", "HKCU\\" + path_ + "\\TwoA"}, {"set", 1}, {"now", 3}}}));
        } else {
            EXPECT_EQ(report["status"], "holds") << report.dump();
            EXPECT_EQ(report["values"], Json::array());
        }
    }
    const CliRun text = undo({"check"});
    EXPECT_NE(text.out.find("Two Values: partial\n  HKCU\\" + path_ + "\\TwoA: set 1, now 3\n"),
              std::string::npos)
        << text.out;

    // The preview writes nothing.
    const auto applied = snapshot();
    // The record is compared as well as the registry, because a preview that altered it would
    // spoil the real restore that follows.
    const std::string record_before =
        read_file(platform::program_folder() / "config" / "applied_tweaks.json");
    const CliRun preview = undo({"restore", "--all", "--dry-run"});
    ASSERT_EQ(preview.status, 0) << preview.err;
    EXPECT_EQ(snapshot(), applied);
    EXPECT_EQ(read_file(platform::program_folder() / "config" / "applied_tweaks.json"),
              record_before);
    EXPECT_NE(preview.out.find("HKCU\\" + path_ + "\\Absent: 1 -> deleted"), std::string::npos)
        << preview.out;
    // The text is shown as a quoted string with its backslash doubled and %SystemRoot% left
    // unexpanded. The type is named because it differs from the DWORD now in place.
    EXPECT_NE(preview.out.find("HKCU\\" + path_ +
                               "\\ExpandSz: 1 -> \"%SystemRoot%\\\\Temp\" "
                               "(REG_EXPAND_SZ)\n"),
              std::string::npos)
        << preview.out;
    // The most recently applied first.
    EXPECT_LT(preview.out.find("over_dword:"), preview.out.find("over_sz:"));

    const CliRun restored = undo({"restore", "--all"});
    ASSERT_EQ(restored.status, 0) << restored.out << restored.err;
    EXPECT_EQ(snapshot(), before);
    const CliRun after = undo({"check", "--json"});
    EXPECT_EQ(after.status, 0);
    // A completed restore also empties the record, so check has nothing to report and ends with 0.
    EXPECT_EQ(Json::parse(after.out), Json::array());
}

TEST_F(CliUndoTest, PreviewJsonDescribesEveryValue) {
    ASSERT_EQ(undo({"apply", "--no-restore-point", "over_multi", "over_absent"}).status, 0);
    const CliRun preview = undo({"restore", "--all", "--dry-run", "--json"});
    ASSERT_EQ(preview.status, 0);
    const Json plan = Json::parse(preview.out);
    EXPECT_EQ(plan["dry_run"], true);
    ASSERT_EQ(plan["tweaks"].size(), 2u);
    // over_absent was named last on the apply line, so it is undone first and stands at index 0.
    const Json& absent = plan["tweaks"][0];
    EXPECT_EQ(absent["id"], "over_absent");
    EXPECT_EQ(absent["action"], "values");
    ASSERT_EQ(absent["values"].size(), 1u);
    EXPECT_EQ(absent["values"][0]["now"], 1);
    // A deletion has its own flag beside the null in "after", so a reader of the JSON need not
    // infer it from null alone.
    EXPECT_EQ(absent["values"][0]["deleted"], true);
    EXPECT_TRUE(absent["values"][0]["after"].is_null());
    const Json& multi = plan["tweaks"][1]["values"][0];
    EXPECT_EQ(multi["after"], Json({"first", "second value"}));
    EXPECT_EQ(multi["type"], "REG_MULTI_SZ");
}

// Usage errors and the empty record.
TEST_F(CliUndoTest, UsageAndNothingRecorded) {
    struct Row {
        std::vector<std::string> args;
        int status;
        const char* out;
    };
    // over_sz is an id the catalog knows, so the rows with status 2 are refused for the form of
    // the command: check takes no ids, --all excludes them, and --dry-run is not accepted with a
    // single id.
    const Row rows[] = {
        {{"check"}, 0, "No tweak applied by this program is recorded.\n"},
        {{"check", "--json"}, 0, "[]\n"},
        {{"restore", "--all"},
         0,
         "Nothing to undo: no tweak applied by this program is recorded.\n"},
        {{"check", "over_sz"}, 2, ""},
        {{"check", "--all"}, 2, ""},
        {{"restore", "--all", "over_sz"}, 2, ""},
        {{"restore", "--dry-run", "over_sz"}, 2, ""},
    };
    for (const auto& row : rows) {
        const CliRun r = undo(row.args);
        EXPECT_EQ(r.status, row.status) << row.args.front() << " " << r.err;
        // The expected output is compared for the successful rows; for the usage errors the column
        // is left blank and the status alone is checked.
        if (row.status == 0) {
            EXPECT_EQ(r.out, row.out);
        }
    }
}

}  // namespace
}  // namespace keldo::testing
