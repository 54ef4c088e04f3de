// The hand-written category lists: the few values whose form is easy to get wrong (an empty
// value name, all 32 bits set, numbers kept as strings), the texts outside ASCII, and every
// registry entry driven through apply and restore against a fresh registry. Totals, shared
// first writes and the naming rules are checked with the whole catalog elsewhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <regex>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "tweaks/catalog.h"
#include "tweaks/powershell_tweak.h"
#include "tweaks/registry_helpers.h"
#include "tweaks/registry_tweak.h"

namespace keldo {
namespace {

const BaseTweak* find(const TweakList& list, const std::string& id) {
    auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& t) { return t->meta.id == id; });
    return it == list.end() ? nullptr : it->get();
}

const RegistryTweak* registry_entry(const TweakList& list, const std::string& id) {
    return dynamic_cast<const RegistryTweak*>(find(list, id));
}

// ---- values whose form matters ---------------------------------------------------------

enum class Which { Write, Default };

struct ValueRow {
    const char* label;
    const char* id;
    Which which;
    std::size_t index;
    RegistryValue expected;
};

class CoreCatalogValue : public ::testing::TestWithParam<ValueRow> {};

TEST_P(CoreCatalogValue, HasItsExactHivePathNameDataAndType) {
    const ValueRow& row = GetParam();
    const TweakList core = get_core_tweaks();
    const RegistryTweak* tweak = registry_entry(core, row.id);
    ASSERT_NE(tweak, nullptr) << row.id;
    const auto& values = row.which == Which::Write ? tweak->values_to_set : tweak->default_values;
    ASSERT_LT(row.index, values.size());
    const RegistryValue& v = values[row.index];
    EXPECT_EQ(v.hive, row.expected.hive);
    EXPECT_EQ(v.path, row.expected.path);
    EXPECT_EQ(v.name, row.expected.name);
    EXPECT_EQ(v.reg_type, row.expected.reg_type);
    // Json compares 4294967295 with 4294967295 and "0" only with "0", never with 0.
    EXPECT_EQ(v.value, row.expected.value);
    EXPECT_EQ(v.value.type(), row.expected.value.type());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CoreCatalogValue,
    ::testing::Values(
        ValueRow{"EmptyValueNameWithEmptyString",
                 "ui_classic_context_menu",
                 Which::Write,
                 0,
                 {"HKCU",
                  R"(Software\Classes\CLSID\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}\InprocServer32)",
                  "", "", kRegSz}},
        ValueRow{
            "AllBitsSetDword",
            "perf_network_throttling",
            Which::Write,
            0,
            {"HKLM", R"(SOFTWARE\Microsoft\Windows NT\CurrentVersion\Multimedia\SystemProfile)",
             "NetworkThrottlingIndex", 4294967295u, kRegDword}},
        ValueRow{"StringZero",
                 "input_disable_mouse_accel",
                 Which::Write,
                 0,
                 {"HKCU", R"(Control Panel\Mouse)", "MouseSpeed", "0", kRegSz}},
        ValueRow{"MachineWideStringTimeout",
                 "sys_faster_shutdown",
                 Which::Write,
                 2,
                 {"HKLM", R"(SYSTEM\CurrentControlSet\Control)", "WaitToKillServiceTimeout", "2000",
                  kRegSz}},
        ValueRow{"StringDefault",
                 "sys_faster_shutdown",
                 Which::Default,
                 0,
                 {"HKCU", R"(Control Panel\Desktop)", "WaitToKillAppTimeout", "5000", kRegSz}},
        ValueRow{
            "StringAfterDwords",
            "game_gpu_priority",
            Which::Write,
            2,
            {"HKLM",
             R"(SOFTWARE\Microsoft\Windows NT\CurrentVersion\Multimedia\SystemProfile\Tasks\Games)",
             "Scheduling Category", "High", kRegSz}},
        ValueRow{
            "DigitsAsValueName",
            "storage_disable_sense",
            Which::Write,
            0,
            {"HKCU",
             R"(Software\Microsoft\Windows\CurrentVersion\StorageSense\Parameters\StoragePolicy)",
             "01", 0u, kRegDword}},
        ValueRow{"MachineWideMarker",
                 "net_auto_tuning_level",
                 Which::Write,
                 0,
                 {"HKLM", R"(SOFTWARE\VudavoReravuzid\Markers)", "TcpAutoTuningDisabled", 1u,
                  kRegDword}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CoreCatalog, ClassicMenuTextNamesTheHandlerItWrites) {
    const TweakList core = get_core_tweaks();
    const RegistryTweak* tweak = registry_entry(core, "ui_classic_context_menu");
    ASSERT_NE(tweak, nullptr);
    ASSERT_EQ(tweak->values_to_set.size(), 1u);
    EXPECT_TRUE(tweak->default_values.empty());

    const std::regex key(R"(Software\\Classes\\CLSID\\(\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-)"
                         R"([0-9a-f]{4}-[0-9a-f]{12}\})\\InprocServer32)");
    std::smatch match;
    const std::string& path = tweak->values_to_set[0].path;
    ASSERT_TRUE(std::regex_match(path, match, key)) << path;
    EXPECT_EQ(tweak->meta.what_it_changes, match[1].str() + " InprocServer32");
}

// The only texts outside ASCII; a source or compiler encoding other than UTF-8 breaks them.
TEST(CoreCatalog, TextsOutsideAsciiAreUtf8) {
    const TweakList core = get_core_tweaks();
    const BaseTweak* visual = find(core, "sys_visual_effects_best");
    const BaseTweak* defrag = find(core, "storage_disable_defrag_ssd");
    const BaseTweak* nagle = find(core, "net_disable_nagle");
    ASSERT_TRUE(visual && defrag && nagle);
    EXPECT_EQ(visual->meta.name, "Visual Effects \xE2\x86\x92 Best Performance");
    EXPECT_EQ(defrag->meta.name, "Optimize Drives \xE2\x80\x93 Disable Scheduled Defrag");
    EXPECT_EQ(nagle->meta.what_it_changes,
              "TcpNoDelay / TcpAckFrequency (per interface \xE2\x80\x93 simplified global)");
}

// ---- registry entries against a registry ---------------------------------------------------

void check_round_trip(const RegistryTweak& tweak) {
    EXPECT_EQ(to_string(tweak.get_current_state()), "default");
    const TweakResult applied = tweak.apply();
    ASSERT_TRUE(applied.success) << applied.message;
    EXPECT_EQ(applied.requires_restart, tweak.meta.restart_required);
    EXPECT_EQ(to_string(tweak.get_current_state()), "applied");

    const TweakResult restored = tweak.restore(nullptr);
    if (tweak.default_values.empty()) {
        EXPECT_FALSE(restored.success);
        EXPECT_EQ(to_string(tweak.get_current_state()), "applied");
    } else {
        EXPECT_TRUE(restored.success) << restored.message;
        EXPECT_EQ(to_string(tweak.get_current_state()), "default");
    }
}

// Every registry entry applies cleanly to an empty registry, is then seen as applied, and a
// restore without a backup either brings back the Windows default (so the entry reads as not
// applied again) or, with no defaults to write, says so and fails.
TEST(CoreCatalog, EveryRegistryEntryAppliesAndRestoresToDefaults) {
    const TweakList core = get_core_tweaks();
    int registry_entries = 0;
    for (const auto& t : core) {
        const auto* tweak = dynamic_cast<const RegistryTweak*>(t.get());
        if (!tweak) continue;
        ++registry_entries;
        SCOPED_TRACE(tweak->meta.id);
        platform::ScopedRegistryBackend registry(platform::make_memory_registry());
        // A value that does not fit its type raises; report it for this entry and go on.
        try {
            check_round_trip(*tweak);
        } catch (const std::exception& error) {
            ADD_FAILURE() << "raised: " << error.what();
        }
    }
    EXPECT_EQ(registry_entries, 33);
}

struct LeftBehindRow {
    const char* id;
    const char* value_name;  // written by apply, absent from the defaults
    Json applied;
};

class CoreCatalogRestoreToDefaults : public ::testing::TestWithParam<LeftBehindRow> {};

// Windows documents no default for these values, so a restore without a backup leaves them.
TEST_P(CoreCatalogRestoreToDefaults, LeavesValuesWithoutADocumentedDefault) {
    const LeftBehindRow& row = GetParam();
    const TweakList core = get_core_tweaks();
    const RegistryTweak* tweak = registry_entry(core, row.id);
    ASSERT_NE(tweak, nullptr);
    auto written = std::find_if(tweak->values_to_set.begin(), tweak->values_to_set.end(),
                                [&](const RegistryValue& v) { return v.name == row.value_name; });
    ASSERT_NE(written, tweak->values_to_set.end());

    platform::ScopedRegistryBackend registry(platform::make_memory_registry());
    ASSERT_TRUE(tweak->apply().success);
    ASSERT_TRUE(tweak->restore(nullptr).success);
    EXPECT_EQ(read_registry(written->hive, written->path, written->name), row.applied);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CoreCatalogRestoreToDefaults,
    ::testing::Values(LeftBehindRow{"game_mode_enable", "AllowAutoGameMode", 1},
                      LeftBehindRow{"game_fullscreen_optimizations",
                                    "GameDVR_HonorUserFSEBehaviorMode", 1},
                      LeftBehindRow{"game_gpu_priority", "Scheduling Category", "High"},
                      LeftBehindRow{"priv_activity_history", "UploadUserActivities", 0},
                      LeftBehindRow{"priv_disable_web_search", "DisableSearchBoxSuggestions", 1}),
    [](const auto& info) { return std::string(info.param.id); });

// ---- PowerShell entries --------------------------------------------------------------------

// The last line of each script is what becomes the result's details and what the state check
// is matched on, so it must print the word the program looks for.
TEST(CoreCatalog, PowerShellScriptsEndByPrintingTheirOutcome) {
    const TweakList core = get_core_tweaks();
    int scripts = 0;
    for (const auto& t : core) {
        const auto* ps = dynamic_cast<const PowerShellTweak*>(t.get());
        if (!ps) continue;
        ++scripts;
        SCOPED_TRACE(ps->meta.id);
        auto last_line = [](const std::string& script) {
            const auto cut = script.find_last_of('\n');
            return cut == std::string::npos ? script : script.substr(cut + 1);
        };
        for (const std::string* script :
             {&ps->apply_script, &ps->restore_script, &ps->state_check_script}) {
            EXPECT_EQ(script->find('\r'), std::string::npos);
        }
        const std::regex applied(R"(.*Write-Output ['"]APPLIED['"])");
        const std::regex restored(R"(.*Write-Output ['"]RESTORED['"])");
        EXPECT_TRUE(std::regex_match(last_line(ps->apply_script), applied)) << ps->apply_script;
        EXPECT_TRUE(std::regex_match(last_line(ps->restore_script), restored))
            << ps->restore_script;
        const std::string check = last_line(ps->state_check_script);
        EXPECT_NE(check.find("APPLIED"), std::string::npos);
        EXPECT_NE(check.find("DEFAULT"), std::string::npos);
        EXPECT_EQ(ps->applied_indicator, "APPLIED");
    }
    EXPECT_EQ(scripts, 4);
}

}  // namespace
}  // namespace keldo
