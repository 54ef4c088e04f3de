// The catalog checked as a whole: its totals per part and per category, the order the Quick
// Optimize set is taken from, the entries that share a state check, and the rules every id
// follows. Single entries are not restated here; a wrong flag, write or kind shows up in one
// of the counts or groups.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "tweaks/catalog.h"
#include "tweaks/powershell_tweak.h"
#include "tweaks/registry_tweak.h"
#include "tweaks/tweak_facts.h"

namespace keldo {
namespace {

// Gives null for an entry of another kind, so callers use the result both as the test of kind and
// as the pointer to read from.
const RegistryTweak* as_registry(const BaseTweak* t) {
    return dynamic_cast<const RegistryTweak*>(t);
}
const PowerShellTweak* as_powershell(const BaseTweak* t) {
    return dynamic_cast<const PowerShellTweak*>(t);
}

// A marker changes nothing in Windows: its only write is a DWORD 1 under the program's own key.
bool is_marker(const BaseTweak* t) {
    // An entry that writes a second value is no marker, even if both values lie under the
    // program's key. Default values are not looked at.
    const auto* r = as_registry(t);
    if (!r || r->values_to_set.size() != 1) return false;
    const RegistryValue& v = r->values_to_set.front();
    // The two spellings are those used under HKCU and HKLM. The closing backslash keeps out a key
    // whose name merely begins with the same letters.
    const bool own_key = v.path.starts_with(R"(Software\VudavoReravuzid\)") ||
                         v.path.starts_with(R"(SOFTWARE\VudavoReravuzid\)");
    return own_key && v.reg_type == kRegDword && v.value == Json(1);
}

// The result holds plain pointers into the list, so the list must be a named variable that
// outlives it. A view of a temporary list would dangle as soon as the statement ends.
std::vector<const BaseTweak*> view(const TweakList& list) {
    std::vector<const BaseTweak*> out;
    for (const auto& t : list) out.push_back(t.get());
    return out;
}

// The extended entries that survive assembly: those whose id the core catalog does not define.
TweakList extended_kept() {
    // Works out the surviving entries independently of get_all_tweaks, so that the two can be
    // compared. Its signature matches TotalsRow::build, which lets it serve as a row of the totals
    // test.
    std::unordered_set<std::string> core_ids;
    for (const auto& t : get_core_tweaks()) core_ids.insert(t->meta.id);
    TweakList kept;
    for (auto& t : get_bulk_tweaks()) {
        // Only ids from the core list are filtered out. An id repeated inside the extended list
        // itself would be kept twice and would show up in the totals.
        if (!core_ids.contains(t->meta.id)) kept.push_back(std::move(t));
    }
    return kept;
}

// The order of these fields is the order of the numbers in every brace-initialised row below, so a
// field inserted in the middle would shift the meaning of all the tables.
struct Counts {
    int entries = 0;
    int registry = 0;
    int powershell = 0;
    int admin = 0;
    int restart = 0;
    int markers = 0;
    int with_defaults = 0;
    // Compares all seven counters, so one EXPECT_EQ checks a whole table row.
    bool operator==(const Counts&) const = default;
};

// GoogleTest finds this overload by argument type and uses it in failure messages, so a mismatch
// shows named counts.
void PrintTo(const Counts& c, std::ostream* os) {
    *os << "{entries " << c.entries << ", registry " << c.registry << ", powershell "
        << c.powershell << ", admin " << c.admin << ", restart " << c.restart << ", markers "
        << c.markers << ", with defaults " << c.with_defaults << "}";
}

// The counters overlap: one entry may raise registry, admin, restart and markers together. An
// entry of neither kind would raise only entries and perhaps the two flags, so registry plus
// powershell equal to entries, as in 33 + 4 = 37, shows that each entry has a kind.
Counts count(const std::vector<const BaseTweak*>& tweaks) {
    Counts c;
    for (const BaseTweak* t : tweaks) {
        ++c.entries;
        if (const auto* r = as_registry(t)) {
            ++c.registry;
            // Defaults are counted for registry entries only, and once per entry however many
            // values it restores.
            if (!r->default_values.empty()) ++c.with_defaults;
        }
        if (as_powershell(t)) ++c.powershell;
        if (t->meta.requires_admin) ++c.admin;
        if (t->meta.restart_required) ++c.restart;
        if (is_marker(t)) ++c.markers;
    }
    return c;
}

// GoogleTest accepts only letters, digits and underscores in the name of a parameterised test, so
// "CPU AMD" becomes "CPU_AMD". Two labels that differ only in replaced characters would end up
// with the same name.
std::string test_name(std::string label) {
    for (char& ch : label) {
        // The cast is needed because isalnum is undefined for a negative char.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return label;
}

// ---- totals --------------------------------------------------------------------------------

struct TotalsRow {
    const char* label;
    // A function instead of a finished list, so each test builds its own entries when it runs.
    TweakList (*build)();
    Counts expected;
};

void PrintTo(const TotalsRow& row, std::ostream* os) {
    *os << row.label;
}

class CatalogTotals : public ::testing::TestWithParam<TotalsRow> {};

// How many entries each list holds, and how many of them write the registry, run PowerShell,
// need administrator rights or a restart, set the program's marker keys or carry defaults.
TEST_P(CatalogTotals, EachListHoldsItsEntriesByKindRightsAndRestoreData) {
    // The list needs a name here because view only points into it while count runs.
    const TweakList list = GetParam().build();
    EXPECT_EQ(count(view(list)), GetParam().expected);
}

// The third row is the sum of the first two in every column, for example 37 + 113 = 150 entries
// and 1 + 26 = 27 markers. A new entry therefore changes its own part's row and the catalog row.
// The labels become test names as they are, without test_name.
INSTANTIATE_TEST_SUITE_P(
    Parts, CatalogTotals,
    ::testing::Values(TotalsRow{"core", get_core_tweaks, {37, 33, 4, 18, 5, 1, 31}},
                      TotalsRow{"extended_kept", extended_kept, {113, 109, 4, 46, 11, 26, 10}},
                      TotalsRow{"catalog", get_all_tweaks, {150, 142, 8, 64, 16, 27, 41}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Catalog, AssemblyDropsOnlyTheRepeatedShowHiddenEntry) {
    // The extended list before assembly, with the repeated entry still in it: 37 + 114 = 151
    // entries, one more than the assembled catalog.
    const TweakList bulk = get_bulk_tweaks();
    EXPECT_EQ(bulk.size(), 114u);
    ASSERT_TRUE(std::any_of(bulk.begin(), bulk.end(),
                            [](const auto& t) { return t->meta.id == "ui_show_hidden"; }));

    // One tally over both lists, so an id repeated inside a single list would be reported as well
    // as one that both define. The map yields the ids in sorted order, which keeps the comparison
    // stable.
    std::map<std::string, int> seen;
    for (const auto& t : get_core_tweaks()) ++seen[t->meta.id];
    for (const auto& t : bulk) ++seen[t->meta.id];
    std::vector<std::string> repeated;
    for (const auto& [id, n] : seen) {
        if (n > 1) repeated.push_back(id);
    }
    EXPECT_EQ(repeated, std::vector<std::string>{"ui_show_hidden"});

    const TweakList all = get_all_tweaks();
    // Asserted, since front and back below are undefined on an empty list.
    ASSERT_EQ(all.size(), 150u);
    EXPECT_EQ(all.front()->meta.id, "sys_visual_effects_best");
    EXPECT_EQ(all.back()->meta.id, "sys_fast_startup_off");

    // The hand-written definition wins: its category, name, texts and defaults.
    std::vector<const BaseTweak*> hidden;
    // Collects every match instead of stopping at the first, so that a second surviving copy would
    // be noticed.
    for (const auto& t : all) {
        if (t->meta.id == "ui_show_hidden") hidden.push_back(t.get());
    }
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_EQ(hidden[0]->meta.category, "Windows UI");
    EXPECT_EQ(hidden[0]->meta.name, "Show Hidden Files");
    EXPECT_EQ(hidden[0]->meta.description, "Makes hidden files and folders visible in Explorer.");
    const auto* reg = as_registry(hidden[0]);
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg->default_values.size(), 1u);
    EXPECT_EQ(reg->default_values[0].name, "Hidden");
    EXPECT_EQ(reg->default_values[0].value, Json(2));

    // Kept entries stay in list order: the core lists first, then the extended list.
    const TweakList core = get_core_tweaks();
    // These lists are built afresh and hold different objects from those in the full catalog, so
    // the order is compared by id and not by pointer.
    const TweakList kept = extended_kept();
    std::vector<std::string> expected_order;
    for (const auto& t : core) expected_order.push_back(t->meta.id);
    for (const auto& t : kept) expected_order.push_back(t->meta.id);
    std::vector<std::string> order;
    for (const auto& t : all) order.push_back(t->meta.id);
    EXPECT_EQ(order, expected_order);
}

TEST(Catalog, EveryEntryFollowsTheCatalogConventions) {
    const TweakList all = get_all_tweaks();
    for (const auto& t : all) {
        SCOPED_TRACE(t->meta.id);
        const TweakMeta& m = t->meta;
        // Since recommended must be true for every entry, the choice made for Quick Optimize
        // depends on list order alone.
        EXPECT_TRUE(m.reversible && m.backup_available && m.recommended);
        EXPECT_FALSE(m.name.empty() || m.description.empty() || m.what_it_changes.empty() ||
                     m.why_it_exists.empty() || m.expected_benefit.empty() ||
                     m.potential_downside.empty());
        if (m.restart_required) {
            EXPECT_TRUE(m.requires_admin);
        }

        const auto* reg = as_registry(t.get());
        const auto* ps = as_powershell(t.get());
        // Ends the test if an entry is of neither kind. Past this line a null ps means that reg
        // can be used, which the code after the PowerShell branch relies on.
        ASSERT_TRUE(reg || ps) << "only registry and PowerShell entries belong to the catalog";
        if (ps) {
            EXPECT_FALSE(ps->apply_script.empty() || ps->restore_script.empty() ||
                         ps->state_check_script.empty());
            // The same word is looked for in the check scripts of the PowerShell pairs further
            // down, so changing it means changing those expectations too.
            EXPECT_EQ(ps->applied_indicator, "APPLIED");
            continue;
        }
        ASSERT_FALSE(reg->values_to_set.empty());
        // The values written on restore are put through the same checks as those written on apply.
        // A copy is used because the entry itself is const.
        std::vector<RegistryValue> all_values = reg->values_to_set;
        all_values.insert(all_values.end(), reg->default_values.begin(), reg->default_values.end());
        for (const RegistryValue& v : all_values) {
            SCOPED_TRACE(v.value_key());
            EXPECT_TRUE(v.hive == "HKCU" || v.hive == "HKLM");
            // A machine-wide value cannot be written without administrator rights.
            if (v.hive == "HKLM") {
                EXPECT_TRUE(m.requires_admin);
            }
            if (v.reg_type == kRegDword) {
                // Must come before the reads below: get would throw on a string, and the test
                // would end without saying which check failed.
                ASSERT_TRUE(v.value.is_number_integer());
                EXPECT_GE(v.value.get<std::int64_t>(), 0);
                // The range of an unsigned 32-bit number, read as 64 bits because the upper half
                // does not fit a signed 32-bit integer. NetworkThrottlingIndex uses the very top,
                // 4294967295.
                EXPECT_LE(v.value.get<std::int64_t>(), 4294967295LL);
            } else {
                EXPECT_EQ(v.reg_type, kRegSz);
                EXPECT_TRUE(v.value.is_string());
            }
            // The program's key is spelled as each hive's own top-level key is.
            if (v.path.find("VudavoReravuzid") != std::string::npos) {
                EXPECT_TRUE(v.path.starts_with(v.hive == "HKLM" ? R"(SOFTWARE\VudavoReravuzid\)"
                                                                : R"(Software\VudavoReravuzid\)"));
            }
        }
    }
}

TEST(Catalog, RiskBadgesSplitSixteenFortyEightEightySix) {
    int both = 0, admin_only = 0, neither = 0;
    for (const auto& t : get_all_tweaks()) {
        if (t->meta.requires_admin && t->meta.restart_required) {
            ++both;
        } else if (t->meta.requires_admin) {
            ++admin_only;
        } else if (!t->meta.restart_required) {
            // An entry that needs a restart but no administrator rights falls into none of the
            // three groups. As 16 + 48 + 86 = 150 is the whole catalog, there is none. The first
            // two also add up to the 64 admin entries of the totals.
            ++neither;
        }
    }
    EXPECT_EQ(both, 16);
    EXPECT_EQ(admin_only, 48);
    EXPECT_EQ(neither, 86);
}

TEST(Catalog, MarkerTextsNameTheProgramsKey) {
    int named = 0;
    for (const auto& t : get_all_tweaks()) {
        // Checked in one direction only: whatever carries this text must be a marker. The catalog
        // has 27 markers and 22 carry it, so the other five describe themselves differently.
        if (t->meta.what_it_changes == "VudavoReravuzid marker") {
            EXPECT_TRUE(is_marker(t.get())) << t->meta.id;
            ++named;
        }
    }
    EXPECT_EQ(named, 22);
}

// ---- categories ----------------------------------------------------------------------------

struct CategoryRow {
    const char* category;
    Counts expected;
};

void PrintTo(const CategoryRow& row, std::ostream* os) {
    *os << '"' << row.category << '"';
}

// In the order the tweaks page lists them: by character code.
const std::vector<CategoryRow> kCategories = {
    {"CPU", {1, 0, 1, 0, 0, 0, 0}},          {"CPU AMD", {5, 5, 0, 2, 0, 3, 0}},
    {"CPU Intel", {5, 5, 0, 2, 0, 3, 0}},    {"Debloat", {18, 18, 0, 12, 0, 0, 10}},
    {"GPU AMD", {10, 10, 0, 3, 1, 5, 0}},    {"GPU NVIDIA", {10, 10, 0, 4, 1, 3, 0}},
    {"Gaming", {5, 5, 0, 2, 1, 0, 5}},       {"Hardware", {9, 8, 1, 4, 1, 4, 0}},
    {"Input", {4, 4, 0, 0, 0, 0, 4}},        {"Input Delay", {10, 10, 0, 0, 0, 1, 0}},
    {"Network", {13, 13, 0, 11, 4, 4, 3}},   {"Performance", {9, 7, 2, 7, 2, 1, 4}},
    {"Power", {3, 1, 2, 2, 0, 0, 1}},        {"Privacy", {8, 8, 0, 2, 0, 3, 4}},
    {"Storage", {9, 7, 2, 7, 4, 0, 1}},      {"System", {7, 7, 0, 5, 2, 0, 5}},
    {"Windows UI", {24, 24, 0, 1, 0, 0, 4}},
};

// One test per category, so a failure names the category whose counts moved. The entries column of
// the table adds up to the catalog's 150.
class CatalogCategory : public ::testing::TestWithParam<CategoryRow> {};

TEST_P(CatalogCategory, MatchesTheCategoriesTable) {
    const TweakList all = get_all_tweaks();
    std::vector<const BaseTweak*> in_category;
    for (const auto& t : all) {
        if (t->meta.category == GetParam().category) in_category.push_back(t.get());
    }
    // A misspelt category in a table row selects nothing, so it fails with all counts at zero.
    EXPECT_EQ(count(in_category), GetParam().expected);
}

// Category names contain spaces, so they have to go through test_name here.
INSTANTIATE_TEST_SUITE_P(Categories, CatalogCategory, ::testing::ValuesIn(kCategories),
                         [](const auto& info) { return test_name(info.param.category); });

TEST(Catalog, HasExactlyTheSeventeenCategoriesInCharacterOrder) {
    std::set<std::string> found;
    // The set removes repeats and sorts by character code, upper case before lower case: "GPU
    // NVIDIA" comes before "Gaming" because P sorts before a. The table must keep that order for
    // the comparison below to hold.
    for (const auto& t : get_all_tweaks()) found.insert(t->meta.category);
    std::vector<std::string> expected;
    for (const auto& row : kCategories) expected.push_back(row.category);
    EXPECT_EQ(std::vector<std::string>(found.begin(), found.end()), expected);
}

// ---- Quick Optimize ------------------------------------------------------------------------

TEST(Catalog, QuickOptimizeTakesTheFirstEighteenRecommendedEntries) {
    std::vector<std::string> chosen;
    for (const auto& t : get_all_tweaks()) {
        // Goes on through the list after the eighteenth entry but adds nothing more. Inserting or
        // moving an entry near the front of the core list changes which ones are chosen.
        if (t->meta.recommended && chosen.size() < 18) chosen.push_back(t->meta.id);
    }
    // Five sys_, five perf_, five game_ and three input_ entries, in catalog order. The fourth
    // input_ entry of the core list is the first one left out.
    const std::vector<std::string> expected = {
        "sys_visual_effects_best",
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
        "input_keyboard_repeat",
    };
    EXPECT_EQ(chosen, expected);
}

// ---- entries that share their state check --------------------------------------------------

struct SharedWriteRow {
    const char* label;
    const char* value_name;
    // The JSON type matters as well as the content: the string "0" of MouseSpeed is not equal to
    // the number 0 of AllowTelemetry.
    Json data;
    std::vector<std::string> ids;
};

void PrintTo(const SharedWriteRow& row, std::ostream* os) {
    *os << row.label;
}

// Built once, on the first call, and returned by reference. The parameterised test checks that
// each group's members agree, and two later tests check that the groups are complete.
const std::vector<SharedWriteRow>& shared_write_groups() {
    static const std::vector<SharedWriteRow> rows = {
        {"VisualFXSetting", "VisualFXSetting", 2, {"sys_visual_effects_best", "perf_visual_best"}},
        {"StartupDelay",
         "StartupDelayInMSec",
         0,
         {"sys_disable_startup_delay", "hw_startup_delay"}},
        {"WaitToKillApp",
         "WaitToKillAppTimeout",
         "2000",
         {"sys_faster_shutdown", "hw_mmc_timeout"}},
        {"LastAccess",
         "NtfsDisableLastAccessUpdate",
         1,
         {"sys_disable_last_access", "stor_last_access"}},
        {"ShortNames", "NtfsDisable8dot3NameCreation", 1, {"sys_disable_8dot3", "stor_8dot3"}},
        {"Prefetch", "EnablePrefetcher", 0, {"perf_disable_prefetch", "stor_prefetch_off"}},
        {"SysMain", "Start", 4, {"perf_disable_sysmain", "stor_superfetch_off"}},
        {"NetworkThrottling",
         "NetworkThrottlingIndex",
         4294967295u,
         {"perf_network_throttling", "net_throttle_off"}},
        {"Responsiveness",
         "SystemResponsiveness",
         0,
         {"perf_system_responsiveness", "cpu_intel_responsiveness", "cpu_amd_responsiveness"}},
        {"GameMode",
         "AutoGameModeEnabled",
         1,
         {"game_mode_enable", "gpu_nv_game_mode", "gpu_amd_game_mode"}},
        {"GameDvr",
         "GameDVR_Enabled",
         0,
         {"game_disable_dvr", "gpu_nv_dvr_off", "gpu_amd_dvr_off"}},
        {"Hags", "HwSchMode", 2, {"game_hags", "gpu_nv_hags", "gpu_amd_hags", "hw_gpu_scheduling"}},
        {"Fullscreen",
         "GameDVR_FSEBehaviorMode",
         2,
         {"game_fullscreen_optimizations", "gpu_nv_fso_off"}},
        {"GpuPriority",
         "GPU Priority",
         8,
         {"game_gpu_priority", "gpu_nv_gpu_prio", "gpu_amd_gpu_prio"}},
        {"SchedulingCategory",
         "Scheduling Category",
         "High",
         {"gpu_nv_sched_high", "gpu_amd_sched"}},
        {"GamesPriority",
         "Priority",
         6,
         {"gpu_nv_priority_6", "cpu_intel_game_priority", "cpu_amd_game_priority"}},
        {"MouseSpeed", "MouseSpeed", "0", {"input_disable_mouse_accel", "inp_mouse_accel_off"}},
        {"KeyboardDelay", "KeyboardDelay", "0", {"input_keyboard_repeat", "inp_keyboard_repeat"}},
        {"StickyKeys", "Flags", "506", {"input_disable_sticky_keys", "inp_sticky_keys"}},
        {"AdvertisingId", "Enabled", 0, {"priv_advertising_id", "debloat_ads_id"}},
        {"ActivityHistory",
         "PublishUserActivities",
         0,
         {"priv_activity_history", "debloat_activity"}},
        {"Telemetry", "AllowTelemetry", 0, {"priv_telemetry_basic", "debloat_telemetry"}},
        {"BingSearch", "BingSearchEnabled", 0, {"priv_disable_web_search", "debloat_bing_search"}},
        {"Feedback", "NumberOfSIUFInPeriod", 0, {"priv_disable_feedback", "debloat_feedback"}},
        {"FileExtensions", "HideFileExt", 0, {"ui_show_extensions", "ui_show_ext"}},
        {"ClassicContextMenu", "", "", {"ui_classic_context_menu", "ui_classic_menu"}},
        {"Transparency",
         "EnableTransparency",
         0,
         {"ui_disable_transparency", "ui_no_transparency"}},
        {"EndTask", "TaskbarEndTask", 1, {"ui_taskbar_end_task", "ui_end_task"}},
        {"UsbSuspend",
         "DisableSelectiveSuspend",
         1,
         {"power_usb_selective_suspend", "hw_usb_selective"}},
        {"StorageSense", "01", 0, {"storage_disable_sense", "stor_sense_off"}},
        {"TcpNoDelay", "TCPNoDelay", 1, {"net_disable_nagle", "net_tcp_nodelay"}},
    };
    return rows;
}

// The pointers are valid only as long as the list. If an id occurred twice the later entry would
// win, so uniqueness is left to the id tests.
std::map<std::string, const BaseTweak*> by_id(const TweakList& list) {
    std::map<std::string, const BaseTweak*> out;
    for (const auto& t : list) out[t->meta.id] = t.get();
    return out;
}

// Everything a state check compares: where the value lives, and what it must hold.
std::string first_write_key(const RegistryValue& v) {
    // dump keeps the quotes of a string, so the text "0" and the number 0 give different keys:
    // ="0"/ against =0/. The registry type follows, which separates equal data stored under
    // different types.
    return v.value_key() + "=" + v.value.dump() + "/" + std::to_string(v.reg_type);
}

class SharedFirstWrite : public ::testing::TestWithParam<SharedWriteRow> {};

TEST_P(SharedFirstWrite, GroupSharesHivePathNameAndData) {
    const TweakList all = get_all_tweaks();
    const auto tweaks = by_id(all);
    const SharedWriteRow& row = GetParam();
    // Points into a tweak owned by all, which lives until the end of the test.
    const RegistryValue* first = nullptr;
    for (const std::string& id : row.ids) {
        SCOPED_TRACE(id);
        // Asserted before the lookup, because at would throw for an id that the catalog lacks.
        ASSERT_TRUE(tweaks.contains(id));
        const auto* reg = as_registry(tweaks.at(id));
        ASSERT_NE(reg, nullptr);
        ASSERT_FALSE(reg->values_to_set.empty());
        const RegistryValue& v = reg->values_to_set.front();
        EXPECT_EQ(v.name, row.value_name);
        EXPECT_EQ(v.value, row.data);
        // The table states only the name and data. Hive, path and type are taken from the group's
        // first entry, and the remaining ones are held to them.
        if (!first) {
            first = &v;
            continue;
        }
        EXPECT_EQ(v.hive, first->hive);
        EXPECT_EQ(v.path, first->path);
        EXPECT_EQ(v.reg_type, first->reg_type);
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, SharedFirstWrite, ::testing::ValuesIn(shared_write_groups()),
                         [](const auto& info) { return std::string(info.param.label); });

// The reverse of the test above: that one shows the listed ids belong together, this one that no
// id or group is missing from the table. Adding an entry whose first write equals an existing one
// fails here until the table lists it.
TEST(Catalog, NoOtherEntriesShareAFirstWrite) {
    std::map<std::string, std::set<std::string>> groups;
    for (const auto& t : get_all_tweaks()) {
        const auto* reg = as_registry(t.get());
        if (reg && !reg->values_to_set.empty()) {
            // Only the first write is used, so entries that go on to write different further
            // values still share a group. PowerShell entries have none and are skipped.
            groups[first_write_key(reg->values_to_set.front())].insert(t->meta.id);
        }
    }
    // Sets of sets, so neither the order of ids within a row nor the order of the rows matters.
    std::set<std::set<std::string>> found;
    for (const auto& [key, ids] : groups) {
        if (ids.size() > 1) found.insert(ids);
    }
    std::set<std::set<std::string>> expected;
    for (const auto& row : shared_write_groups()) {
        expected.insert(std::set<std::string>(row.ids.begin(), row.ids.end()));
    }
    EXPECT_EQ(found, expected);
}

// The twins the window names are exactly the groups above, and the preference-only entries are
// exactly the markers.
TEST(Catalog, TwinsAreTheSharedGroupsAndPreferencesOnlyTheMarkers) {
    const TweakList all = get_all_tweaks();
    // Hides the function of the same name inside this test.
    std::vector<const BaseTweak*> view;
    for (const auto& t : all) view.push_back(t.get());
    std::set<std::set<std::string>> found;
    int preferences = 0;
    int markers = 0;
    for (const BaseTweak* t : view) {
        // Starting with the entry's own id makes all members of a group produce the same set,
        // which is then stored once. If one entry named a twin that did not name it back, two
        // different sets would appear and the comparison would fail.
        std::set<std::string> group{t->meta.id};
        for (const BaseTweak* twin : twins_of(*t, view)) group.insert(twin->meta.id);
        if (group.size() > 1) found.insert(group);
        preferences += records_preference_only(*t) ? 1 : 0;
        markers += is_marker(t) ? 1 : 0;
        // Checked for each entry as well as in total, because two opposite mistakes would leave
        // the sums equal.
        EXPECT_EQ(records_preference_only(*t), is_marker(t)) << t->meta.id;
    }
    std::set<std::set<std::string>> expected;
    for (const auto& row : shared_write_groups()) {
        expected.insert(std::set<std::string>(row.ids.begin(), row.ids.end()));
    }
    // The table holds registry groups only, so the four PowerShell pairs are added by hand. They
    // are the same pairs that the PowerShellPair test lists, and a new pair has to be entered in
    // both places.
    expected.insert({"perf_disable_mem_compression", "perf_mem_compress_off"});
    expected.insert({"power_high_performance", "cpu_high_perf_plan"});
    expected.insert({"power_disable_hibernate", "hw_disable_hibernate"});
    expected.insert({"storage_disable_defrag_ssd", "stor_disable_defrag_task"});
    EXPECT_EQ(found, expected);
    EXPECT_EQ(preferences, 27);
    EXPECT_EQ(markers, preferences);
}

struct PowerShellPairRow {
    const char* label;
    const char* core_id;
    const char* extended_id;
    std::vector<std::string> subject;  // what both state checks must look at
};

void PrintTo(const PowerShellPairRow& row, std::ostream* os) {
    *os << row.label;
}

class PowerShellPair : public ::testing::TestWithParam<PowerShellPairRow> {};

// Looks at the text of the scripts and runs none of them. The two scripts of a pair may differ in
// wording as long as both contain each fragment, so rephrasing a check can fail here although it
// still tests the same thing.
TEST_P(PowerShellPair, StateChecksTestTheSameThing) {
    const TweakList all = get_all_tweaks();
    const auto tweaks = by_id(all);
    for (const std::string id : {GetParam().core_id, GetParam().extended_id}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(tweaks.contains(id));
        const auto* ps = as_powershell(tweaks.at(id));
        ASSERT_NE(ps, nullptr);
        for (const std::string& part : GetParam().subject) {
            EXPECT_NE(ps->state_check_script.find(part), std::string::npos) << part;
        }
        // Both outcomes have to be spelled out in the script, not just the one that means applied.
        EXPECT_NE(ps->state_check_script.find("APPLIED"), std::string::npos);
        EXPECT_NE(ps->state_check_script.find("DEFAULT"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, PowerShellPair,
    ::testing::Values(PowerShellPairRow{"MemoryCompression",
                                        "perf_disable_mem_compression",
                                        "perf_mem_compress_off",
                                        {"(Get-MMAgent).MemoryCompression", "$false"}},
                      PowerShellPairRow{"HighPerformancePlan",
                                        "power_high_performance",
                                        "cpu_high_perf_plan",
                                        {"powercfg /getactivescheme", "-match \"8c5e7fda"}},
                      PowerShellPairRow{"Hibernate",
                                        "power_disable_hibernate",
                                        "hw_disable_hibernate",
                                        {R"(HKLM:\SYSTEM\CurrentControlSet\Control\Power)",
                                         "HibernateEnabled -eq 0"}},
                      PowerShellPairRow{
                          "DefragTask",
                          "storage_disable_defrag_ssd",
                          "stor_disable_defrag_task",
                          {"Get-ScheduledTask", "ScheduledDefrag",
                           R"("\Microsoft\Windows\Defrag\")", "State -eq \"Disabled\""}}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- ids -----------------------------------------------------------------------------------

TEST(CatalogIds, AreShortLowerCaseAndUnique) {
    std::set<std::string> seen;
    for (const auto& t : get_all_tweaks()) {
        const std::string& id = t->meta.id;
        // insert reports false in second when the id was there already.
        EXPECT_TRUE(seen.insert(id).second) << "repeated: " << id;
        // Both limits are reached: "game_hags" has 9 characters and
        // "game_fullscreen_optimizations" has 29. A shorter or longer id needs the limit changed.
        EXPECT_GE(id.size(), 9u) << id;
        EXPECT_LE(id.size(), 29u) << id;
        EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        })) << id;
    }
}

// Ids that begin with another whole id: whatever is keyed by id must tell them apart.
TEST(CatalogIds, OnlyThreeIdsBeginWithAnotherId) {
    std::vector<std::string> ids;
    for (const auto& t : get_all_tweaks()) ids.push_back(t->meta.id);
    std::set<std::pair<std::string, std::string>> found;
    for (const auto& a : ids) {
        for (const auto& b : ids) {
            // Every id is compared with every other in both directions, and the pair is stored
            // with the shorter id first. Without a != b each id would match itself.
            if (a != b && b.starts_with(a)) found.insert({a, b});
        }
    }
    const std::set<std::pair<std::string, std::string>> expected = {
        {"net_disable_nagle", "net_disable_nagle_marker"},
        {"net_irp_stack", "net_irp_stack_size"},
        {"ui_show_ext", "ui_show_extensions"},
    };
    EXPECT_EQ(found, expected);
}

struct PrefixRow {
    const char* prefix;
    const char* category;  // the one category the prefix's entries belong to
    // These two columns add up to 37 and 113, the sizes of the core list and of the extended
    // entries that are kept.
    int core;
    int extended;
};

void PrintTo(const PrefixRow& row, std::ostream* os) {
    *os << row.prefix;
}

const std::vector<PrefixRow> kPrefixes = {
    {"sys_", "System", 5, 2},       {"perf_", "Performance", 5, 4},
    {"game_", "Gaming", 5, 0},      {"input_", "Input", 4, 0},
    {"inp_", "Input Delay", 0, 10}, {"priv_", "Privacy", 5, 3},
    {"ui_", "Windows UI", 5, 19},   {"power_", "Power", 3, 0},
    {"storage_", "Storage", 2, 0},  {"stor_", "Storage", 0, 7},
    {"net_", "Network", 3, 10},     {"gpu_nv_", "GPU NVIDIA", 0, 10},
    {"gpu_amd_", "GPU AMD", 0, 10}, {"cpu_intel_", "CPU Intel", 0, 5},
    {"cpu_amd_", "CPU AMD", 0, 5},  {"cpu_", "CPU", 0, 1},
    {"debloat_", "Debloat", 0, 18}, {"hw_", "Hardware", 0, 9},
};

// The longest prefix of the table that begins the id ("cpu_amd_" before "cpu_").
const PrefixRow* prefix_of(const std::string& id) {
    const PrefixRow* best = nullptr;
    for (const auto& row : kPrefixes) {
        const std::string p = row.prefix;
        // For an id such as "cpu_amd_game_priority" both "cpu_" and "cpu_amd_" match, and the
        // longer wins at 8 characters against 4, whatever the order of the rows. The prefixes are
        // turned into strings because they are plain character pointers.
        if (id.starts_with(p) && (!best || p.size() > std::string(best->prefix).size())) {
            best = &row;
        }
    }
    return best;
}

TEST(CatalogIds, EveryIdBeginsWithAKnownPrefix) {
    for (const auto& t : get_all_tweaks()) {
        // An id outside the table would be skipped by the per-prefix counts below, so it has to be
        // caught here.
        EXPECT_NE(prefix_of(t->meta.id), nullptr) << t->meta.id;
    }
}

class CatalogPrefix : public ::testing::TestWithParam<PrefixRow> {};

TEST_P(CatalogPrefix, NamesOneGroupOfTheExpectedSize) {
    const PrefixRow& row = GetParam();
    auto tally = [&](const TweakList& list) {
        int n = 0;
        for (const auto& t : list) {
            const PrefixRow* own = prefix_of(t->meta.id);
            // Asks for the id's own longest prefix and not just whether it begins with this one.
            // The "cpu_" row thus counts 1 entry; otherwise it would take in the ten Intel and AMD
            // entries as well.
            if (!own || std::string(own->prefix) != row.prefix) continue;
            ++n;
            EXPECT_EQ(t->meta.category, row.category) << t->meta.id;
        }
        return n;
    };
    EXPECT_EQ(tally(get_core_tweaks()), row.core);
    // Uses the filtered list, so the repeated ui_show_hidden counts only as a core entry: 5 core
    // and 19 extended make the 24 of Windows UI.
    EXPECT_EQ(tally(extended_kept()), row.extended);
}

INSTANTIATE_TEST_SUITE_P(Prefixes, CatalogPrefix, ::testing::ValuesIn(kPrefixes),
                         [](const auto& info) { return test_name(info.param.prefix); });

}  // namespace
}  // namespace keldo
