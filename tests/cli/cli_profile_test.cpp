// profile export / show and apply --profile against the small catalog.

#include <gtest/gtest.h>

#include <fstream>

#include "cli_fixture.h"
#include "core/profile.h"
#include "tweaks/registry_helpers.h"

namespace keldo::testing {
namespace {

namespace fs = std::filesystem;

class CliProfileTest : public CliTest {
protected:
    // Binary mode keeps the bytes exactly as given, without newline translation on Windows. The
    // stream is a temporary that closes at the end of its statement, so the file is complete
    // before its path is returned.
    fs::path write(const std::string& name, const std::string& text) {
        const fs::path file = folder_ / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    std::vector<fs::path> backups() const { return backup_files(); }
};

TEST_F(CliProfileTest, ExportThenApplyOnAnotherMachineRoundTrip) {
    // What is applied now is what an export without ids keeps.
    ASSERT_EQ(run({"apply", "test_reg"}).status, 0);
    const fs::path file = folder_ / "gaming.json";
    // No ids are given, so the list is taken from the tweaks found applied, here test_reg alone.
    const CliRun exported =
        run({"profile", "export", file.string(), "--name", "Gaming PC", "--description", "fast"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, "Wrote " + file.string() + " with 1 tweak.\n");
    const LoadedProfile loaded = load_profile(file);
    ASSERT_TRUE(loaded.profile) << loaded.error;
    EXPECT_EQ(loaded.profile->tweak_ids, std::vector<std::string>{"test_reg"});
    EXPECT_EQ(loaded.profile->name, "Gaming PC");
    EXPECT_EQ(loaded.profile->description, "fast");
    EXPECT_FALSE(loaded.profile->program_version.empty());

    // The other machine: nothing applied yet.
    ASSERT_EQ(run({"restore", "test_reg"}).status, 0);
    // The later checks rest on this null: only from here can Mode show that the dry run wrote
    // nothing and that the real apply did.
    ASSERT_TRUE(read("HKCU", kAlphaKey, "Mode").is_null());
    const Json shown = run_json({"profile", "show", file.string(), "--json"});
    EXPECT_EQ(shown["name"], "Gaming PC");
    EXPECT_EQ(shown["tweaks"], Json::parse(R"([{"id": "test_reg", "known": true,
        "name": "Visual Effects \u2192 Test", "status": "default"}])"));

    const CliRun dry = run({"apply", "--profile", file.string(), "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_TRUE(read("HKCU", kAlphaKey, "Mode").is_null()) << "a dry run changes nothing";

    const CliRun applied = run({"apply", "--profile", file.string()});
    EXPECT_EQ(applied.status, 0) << applied.err;
    EXPECT_EQ(read("HKCU", kAlphaKey, "Mode"), "fast");

    // Ids given to an export: each must be in the catalog.
    EXPECT_EQ(run({"profile", "export", file.string(), "test_ps", "nope"}).status, 2);
    // Writes over the file of the first export. The ids are given in the reverse of the catalog's
    // order, and the check below expects them as given.
    ASSERT_EQ(run({"profile", "export", file.string(), "test_ps", "test_reg"}).status, 0);
    EXPECT_EQ(load_profile(file).profile->tweak_ids,
              (std::vector<std::string>{"test_ps", "test_reg"}));
}

// Status and applies are separate because a run can do both: unknown_id ends with status 1 and
// still writes test_reg.
struct ProfileCase {
    const char* name;
    std::string text;
    int status;         // of 'apply --profile'
    bool applies;       // test_reg is written
    const char* error;  // in standard error
};

// GoogleTest finds this overload through the namespace of its argument and prints the case's name
// instead of the raw bytes of the struct.
void PrintTo(const ProfileCase& c, std::ostream* os) {
    *os << c.name;
}

class ProfileFiles : public CliProfileTest, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(ProfileFiles, ApplyTakesWhatItCanAndRefusesWhatIsNoProfile) {
    const ProfileCase& c = GetParam();
    const fs::path file = write("profile.json", c.text);
    // Not called run, since a local of that name would hide the member function that is called
    // again further down.
    const CliRun run_result = run({"apply", "--profile", file.string(), "--no-restore-point"});
    EXPECT_EQ(run_result.status, c.status) << run_result.err;
    // Mode is absent in each test's new registry, so its presence alone tells that test_reg was
    // applied.
    EXPECT_EQ(!read("HKCU", kAlphaKey, "Mode").is_null(), c.applies);
    EXPECT_NE(run_result.err.find(c.error), std::string::npos) << run_result.err;
    // Status 2 means the file was refused as a whole, so showing it must fail in the same way as
    // applying it.
    if (c.status == 2) {
        EXPECT_TRUE(backups().empty()) << "nothing applied, nothing backed up";
        EXPECT_EQ(run({"profile", "show", file.string()}).status, 2);
    }
}

// Left open on purpose: each row adds its last fields and the closing brace. The newer_version row
// spells out its own head because it needs version 2.
const std::string kHead = R"({"format": "keldos-optimizer-profile", "version": 1, )";

// An unknown id is skipped with a message and the rest is applied, but an entry that is no id
// refuses the whole file. In entry_no_id the valid test_reg comes first and is still not written,
// so the list has to be checked before the first change. The too_deep row nests 5000 arrays with
// matching brackets and must end as an ordinary refusal, not a crash. An empty list is a valid
// profile and ends with status 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileFiles,
    ::testing::Values(
        ProfileCase{"good", kHead + R"("tweaks": ["test_reg"]})", 0, true, ""},
        ProfileCase{"unknown_id", kHead + R"("tweaks": ["gone_tweak", "test_reg"]})", 1, true,
                    "The profile names 'gone_tweak', which this program's catalog does not "
                    "hold: skipped."},
        ProfileCase{"not_a_profile", R"({"tweak_id": "test_reg", "original_values": {}})", 2, false,
                    "profile.json: not a profile of this program"},
        ProfileCase{"not_json", "tweaks: test_reg", 2, false, "profile.json"},
        ProfileCase{"too_deep", std::string(5000, '[') + std::string(5000, ']'), 2, false,
                    "profile.json"},
        ProfileCase{"newer_version",
                    R"({"format": "keldos-optimizer-profile", "version": 2, "tweaks": []})", 2,
                    false, "newer than this program reads (1)"},
        ProfileCase{"entry_no_id", kHead + R"("tweaks": ["test_reg", {"run": "x"}]})", 2, false,
                    "an entry that is no tweak id"},
        ProfileCase{"empty_list", kHead + R"("tweaks": []})", 0, false, "nothing to apply"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliProfileTest, ShowNamesWhatTheCatalogDoesNotHold) {
    const fs::path file =
        write("mixed.json", kHead + R"("name": "Mixed", "tweaks": ["test_ps", "gone_tweak"]})");
    // Showing a profile with an unknown id succeeds, whereas applying one ends with status 1, as
    // the unknown_id row has it.
    const CliRun shown = run({"profile", "show", file.string()});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("Profile: Mixed"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("gone_tweak"), std::string::npos);
    EXPECT_NE(shown.out.find("not in this program's catalog"), std::string::npos);
    // The JSON form lists such ids under a key of their own; run_json also checks that the status
    // is 0.
    EXPECT_EQ(run_json({"profile", "show", file.string(), "--json"})["unknown"],
              Json::array({"gone_tweak"}));
}

}  // namespace
}  // namespace keldo::testing
