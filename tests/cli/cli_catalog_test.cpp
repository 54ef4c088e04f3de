// list and show: the catalog as JSON and as text.

#include <gtest/gtest.h>

#include "cli_fixture.h"

namespace keldo::testing {
namespace {

using CliCatalogTest = CliTest;

// Runs the list, show and apply --dry-run commands in-process and compares their exit status and
// output with fixed expectations. Most tests use the fixture's four test tweaks; those that pass a
// plain CliEnvironment get the built-in catalog instead, so its counts and ids are pinned here
// too. JSON output is parsed and compared by value, while text output is searched for fragments
// that include line breaks and indentation. The key list below is shared by both kinds of JSON
// test and is compared as a vector, so a renamed, added, dropped or reordered key fails them.
const std::vector<std::string> kTweakKeys = {"id",
                                             "name",
                                             "category",
                                             "kind",
                                             "requires_admin",
                                             "restart_required",
                                             "reversible",
                                             "backup_available",
                                             "recommended",
                                             "preference_only",
                                             "description",
                                             "what_it_changes",
                                             "why_it_exists",
                                             "expected_benefit",
                                             "potential_downside",
                                             "values_to_set",
                                             "default_values",
                                             "apply_script",
                                             "restore_script",
                                             "state_check_script",
                                             "applied_indicator"};

// Collects the keys in the order the object iterates them, which lets a comparison with kTweakKeys
// check order as well as presence.
std::vector<std::string> keys_of(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

TEST_F(CliCatalogTest, ListJsonGivesExactKeysKindsAndValueTuples) {
    const CliRun r = run({"list", "--json"});
    // Stops here on failure, because the parsing and indexing below need a complete result; the
    // tool's error text goes into the failure message.
    ASSERT_EQ(r.status, 0) << r.err;
    // Everything outside ASCII is escaped, so any console or pipe carries it intact.
    for (const unsigned char c : r.out) ASSERT_LT(c, 0x80);
    const Json list = Json::parse(r.out);

    ASSERT_EQ(list.size(), 4u);
    // The id is printed on a mismatch to tell which of the four tweaks has the wrong keys.
    for (const auto& tweak : list) EXPECT_EQ(keys_of(tweak), kTweakKeys) << tweak["id"];

    const Json& reg = list[0];
    EXPECT_EQ(reg["id"], "test_reg");
    // The raw output was just shown to be pure ASCII, so the arrow can only match if it was
    // written as a JSON escape and parsing turned it back into the same character.
    EXPECT_EQ(reg["name"], "Visual Effects \u2192 Test");
    EXPECT_EQ(reg["kind"], "registry");
    // Each tuple is hive, key, value name, data, type. In the raw string the doubled backslashes
    // reach the JSON parser, which reads each pair as one. The data keeps its JSON type: 1 is a
    // number, "fast" a string.
    EXPECT_EQ(reg["values_to_set"],
              Json::parse(R"([["HKCU", "Software\\KeldoTest\\Alpha", "Value", 1, "REG_DWORD"],
                              ["HKCU", "Software\\KeldoTest\\Alpha", "Mode", "fast", "REG_SZ"]])"));
    // Only Value has a default; Mode is written by the tweak but has no tuple here, so the two
    // lists may differ in length.
    EXPECT_EQ(reg["default_values"],
              Json::parse(R"([["HKCU", "Software\\KeldoTest\\Alpha", "Value", 0, "REG_DWORD"]])"));
    // Fields that do not apply to a registry tweak are still present, as null; the key check above
    // relies on that.
    for (const char* key :
         {"apply_script", "restore_script", "state_check_script", "applied_indicator"}) {
        EXPECT_TRUE(reg[key].is_null()) << key;
    }

    EXPECT_EQ(list[1]["kind"], "registry");
    EXPECT_EQ(list[1]["requires_admin"], true);
    EXPECT_EQ(list[1]["restart_required"], true);

    const Json& ps = list[2];
    EXPECT_EQ(ps["kind"], "powershell");
    // For a tweak without registry writes the value lists are empty arrays, not null, unlike the
    // script fields of a registry tweak.
    EXPECT_EQ(ps["values_to_set"], Json::array());
    EXPECT_EQ(ps["default_values"], Json::array());
    EXPECT_EQ(ps["apply_script"], "Set-Thing -On; Write-Output 'APPLIED'");
    EXPECT_EQ(ps["restore_script"], "Set-Thing -Off; Write-Output 'RESTORED'");
    EXPECT_EQ(ps["applied_indicator"], "APPLIED");

    EXPECT_EQ(list[3]["kind"], "service");
    EXPECT_EQ(list[3]["values_to_set"], Json::array());
    EXPECT_TRUE(list[3]["apply_script"].is_null());
}

TEST_F(CliCatalogTest, ListFiltersByExactCategory) {
    // The fixture's four tweaks split into one in Alpha and three in Beta, and the filtered list
    // starts with test_admin.
    const Json beta = run_json({"list", "--category", "Beta", "--json"});
    ASSERT_EQ(beta.size(), 3u);
    EXPECT_EQ(beta[0]["id"], "test_admin");

    // Also covers the --option=value spelling. One id that must appear and one that must not show
    // that the text listing is filtered as well.
    const CliRun text = run({"list", "--category=Alpha"});
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("test_reg"), std::string::npos);
    EXPECT_EQ(text.out.find("test_ps"), std::string::npos);

    // Categories compare exactly: "beta" is not "Beta".
    EXPECT_EQ(run({"list", "--category", "beta"}).status, 2);
}

TEST_F(CliCatalogTest, ShowPrintsTextsWritesAndScripts) {
    const CliRun reg = run({"show", "test_reg"});
    ASSERT_EQ(reg.status, 0) << reg.err;
    // Heading, line break and two-space indent are matched as one string, so the text must stand
    // directly under its heading.
    EXPECT_NE(reg.out.find("What does it do?\n  Does test_reg."), std::string::npos);
    EXPECT_NE(reg.out.find("Expected benefit\n  Faster \u2014 maybe."), std::string::npos);
    // The text form joins hive, key and value name with backslashes and quotes string data; the
    // number in the next check stands without quotes.
    EXPECT_NE(reg.out.find("HKCU\\Software\\KeldoTest\\Alpha\\Mode = \"fast\" (REG_SZ)"),
              std::string::npos);
    EXPECT_NE(reg.out.find("Defaults:\n  HKCU\\Software\\KeldoTest\\Alpha\\Value = 0 (REG_DWORD)"),
              std::string::npos);

    const CliRun ps = run({"show", "test_ps"});
    EXPECT_NE(ps.out.find("Restore script:\n  Set-Thing -Off; Write-Output 'RESTORED'"),
              std::string::npos);

    // With --json, show gives the tweak's object itself rather than a list holding one element.
    EXPECT_EQ(run_json({"show", "test_svc", "--json"})["kind"], "service");
}

// The built-in catalog as the tool sees it; its content is the catalog's own tests' business.
TEST_F(CliCatalogTest, BuiltInCatalogListsAllTweaksAndTheQuickOptimizeSet) {
    const CliRun list = run({"list", "--json"}, cli::CliEnvironment{});
    ASSERT_EQ(list.status, 0) << list.err;
    const Json tweaks = Json::parse(list.out);
    // These totals and the first and last ids change whenever a tweak is added to, removed from or
    // moved to an end of the catalog, so they must be updated with it.
    ASSERT_EQ(tweaks.size(), 150u);
    EXPECT_EQ(tweaks.front()["id"], "sys_visual_effects_best");
    EXPECT_EQ(tweaks.back()["id"], "sys_fast_startup_off");
    int powershell = 0;
    for (const auto& t : tweaks) {
        EXPECT_EQ(keys_of(t), kTweakKeys);
        // The comparison is evaluated before the addition, so each tweak adds 1 or 0.
        powershell += t["kind"] == "powershell";
    }
    EXPECT_EQ(powershell, 8);
}

// A tweak that writes only under the program's own key is marked as such wherever the tool
// describes it, and the list counts them apart.
TEST_F(CliCatalogTest, PreferenceOnlyTweaksAreMarkedInListAndShow) {
    const Json tweaks = Json::parse(run({"list", "--json"}, cli::CliEnvironment{}).out);
    int preferences = 0;
    for (const auto& t : tweaks) preferences += t["preference_only"] == true;
    EXPECT_EQ(preferences, 27);
    EXPECT_EQ(run_json({"show", "test_reg", "--json"})["preference_only"], false);

    const CliRun list = run({"list", "--category", "Network"}, cli::CliEnvironment{});
    // The trailing space ends the id, so a longer id that merely begins with net_tcp_ack is not
    // taken for this row.
    const std::size_t row = list.out.find("net_tcp_ack ");
    ASSERT_NE(row, std::string::npos) << list.out;
    // Cuts out the single row, so the marker is checked on this tweak and not somewhere else in
    // the list. With the id at 100 and the next line break at 180, the 80 characters between them
    // are kept.
    const std::string line = list.out.substr(row, list.out.find('\n', row) - row);
    EXPECT_NE(line.find("TcpAckFrequency preference "), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with("  [preference only]")) << line;
    EXPECT_NE(list.out.find("of them record a preference only and change nothing in Windows."),
              std::string::npos);
    const std::string plain = run({"list", "--category", "Alpha"}).out;
    EXPECT_EQ(plain.find("preference"), std::string::npos) << "nothing said where none is";

    const CliRun shown = run({"show", "net_tcp_ack"}, cli::CliEnvironment{});
    EXPECT_NE(shown.out.find("Preference only:   yes"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("Records a preference only: it changes nothing in Windows."),
              std::string::npos);

    // A dry run reports which tweaks --recommended would select without applying them.
    const CliRun plan =
        run({"apply", "--recommended", "--dry-run", "--json"}, cli::CliEnvironment{});
    ASSERT_EQ(plan.status, 0) << plan.err;
    const Json planned = Json::parse(plan.out);
    std::vector<std::string> ids;
    for (const auto& t : planned["tweaks"]) ids.push_back(t["id"]);
    // Compared in order as well as content: a tweak newly marked as recommended needs its id here,
    // at the position where the plan puts it. The preference-only net_tcp_ack is not among these
    // 18.
    const std::vector<std::string> quick = {"sys_visual_effects_best",
                                            "sys_disable_startup_delay",
                                            "sys_faster_shutdown",
                                            "sys_disable_last_access",
                                            "sys_disable_8dot3",
                                            "perf_disable_prefetch",
                                            "perf_disable_sysmain",
                                            "perf_network_throttling",
                                            "perf_system_responsiveness",
                                            "perf_disable_mem_compression",
                                            "game_mode_enable",
                                            "game_disable_dvr",
                                            "game_hags",
                                            "game_fullscreen_optimizations",
                                            "game_gpu_priority",
                                            "input_disable_mouse_accel",
                                            "input_mouse_hover_time",
                                            "input_keyboard_repeat"};
    EXPECT_EQ(ids, quick);
}

}  // namespace
}  // namespace keldo::testing
