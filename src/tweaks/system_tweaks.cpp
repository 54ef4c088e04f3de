// The "System" list of the core catalog. Desktop, shutdown and file-system settings.

#include <memory>
#include <vector>

#include "tweaks/catalog.h"
#include "tweaks/registry_tweak.h"

namespace keldo {

namespace {

using Values = std::vector<RegistryValue>;

constexpr const char kCategory[] = "System";

// The key constants in this file carry no hive. Each entry names it beside the key, and the two
// must match: these first three belong below HKCU, the two SYSTEM paths below HKLM.
constexpr const char kVisualEffectsKey[] =
    R"(Software\Microsoft\Windows\CurrentVersion\Explorer\VisualEffects)";
constexpr const char kSerializeKey[] =
    R"(Software\Microsoft\Windows\CurrentVersion\Explorer\Serialize)";
constexpr const char kDesktopKey[] = R"(Control Panel\Desktop)";
constexpr const char kControlKey[] = R"(SYSTEM\CurrentControlSet\Control)";
constexpr const char kFileSystemKey[] = R"(SYSTEM\CurrentControlSet\Control\FileSystem)";

}  // namespace

// Each entry gives the values to set first and the default values second. Both lists have the same
// type, so swapping them would still compile and would reverse the tweak. Within an entry the two
// lists name the same hive, path and value and differ only in the data.
TweakList get_system_tweaks() {
    TweakList tweaks;

    // VisualFXSetting is the choice made in the Performance Options dialog: 2 is "Adjust for best
    // performance" and 0 is "Let Windows choose".
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "sys_visual_effects_best",
            .name = "Visual Effects → Best Performance",
            .description = "Sets Windows visual effects to Best Performance for lower overhead.",
            .category = kCategory,
            .what_it_changes =
                R"(HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\VisualEffects and UserPreferencesMask)",
            .why_it_exists = "Animations and transparency consume CPU/GPU cycles.",
            .expected_benefit = "Slightly snappier UI and reduced resource usage.",
            .potential_downside = "UI will look less polished (no animations/transparency).",
            .requires_admin = false,
            .restart_required = false,
        },
        Values{{"HKCU", kVisualEffectsKey, "VisualFXSetting", 2u, kRegDword}},
        Values{{"HKCU", kVisualEffectsKey, "VisualFXSetting", 0u, kRegDword}}));

    // The data is in milliseconds: 0 starts the programs without the added wait, and the default
    // of 10000 stands for 10 seconds.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "sys_disable_startup_delay",
            .name = "Disable Startup Delay",
            .description =
                "Removes the artificial delay Windows adds before launching startup apps.",
            .category = kCategory,
            .what_it_changes =
                R"(HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Serialize)",
            .why_it_exists = "Windows waits a few seconds after login before starting apps.",
            .expected_benefit = "Faster appearance of startup programs after login.",
            .potential_downside = "Very rarely can cause race conditions with slow disks.",
            .requires_admin = false,
            .restart_required = false,
        },
        Values{{"HKCU", kSerializeKey, "StartupDelayInMSec", 0u, kRegDword}},
        Values{{"HKCU", kSerializeKey, "StartupDelayInMSec", 10000u, kRegDword}}));

    // Windows keeps these timeouts as text holding milliseconds, hence REG_SZ and quoted numbers:
    // "2000" is 2 seconds, "5000" is 5. The entry spans two hives. The HKLM value is what calls
    // for administrator rights, while placed_in() can move the two HKCU values to the hive of the
    // user the program acts for. Order matters too: shared_setting_key() is built from the first
    // value alone, so putting another one in front changes which entries count as twins.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "sys_faster_shutdown",
            .name = "Reduce Shutdown Timeout",
            .description = "Lowers the time Windows waits for apps to close during shutdown.",
            .category = kCategory,
            .what_it_changes = "WaitToKillServiceTimeout and HungAppTimeout",
            .why_it_exists = "Default timeouts can make shutdown feel slow.",
            .expected_benefit = "Quicker shutdowns when apps hang.",
            .potential_downside = "Apps may not save data if they need more time.",
            .requires_admin = true,
            .restart_required = false,
        },
        Values{{"HKCU", kDesktopKey, "WaitToKillAppTimeout", "2000", kRegSz},
               {"HKCU", kDesktopKey, "HungAppTimeout", "1000", kRegSz},
               {"HKLM", kControlKey, "WaitToKillServiceTimeout", "2000", kRegSz}},
        Values{{"HKCU", kDesktopKey, "WaitToKillAppTimeout", "5000", kRegSz},
               {"HKCU", kDesktopKey, "HungAppTimeout", "5000", kRegSz},
               {"HKLM", kControlKey, "WaitToKillServiceTimeout", "5000", kRegSz}}));

    // The value name is a negative, so 1 stops the timestamp updates and 0 allows them. It is a
    // machine-wide file-system setting, which explains the administrator rights, and it takes
    // effect after a restart, which apply() results should tell the user through restart_required.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "sys_disable_last_access",
            .name = "Disable NTFS Last Access Updates",
            .description = "Stops NTFS from updating the last-access timestamp on every file read.",
            .category = kCategory,
            .what_it_changes = "NtfsDisableLastAccessUpdate",
            .why_it_exists = "Constant timestamp updates add disk I/O.",
            .expected_benefit = "Slightly better disk performance and SSD longevity.",
            .potential_downside =
                "Some backup/search tools that rely on last-access time may be less accurate.",
            .requires_admin = true,
            .restart_required = true,
        },
        Values{{"HKLM", kFileSystemKey, "NtfsDisableLastAccessUpdate", 1u, kRegDword}},
        Values{{"HKLM", kFileSystemKey, "NtfsDisableLastAccessUpdate", 0u, kRegDword}}));

    // Again a negative name: 1 stops the creation of short names and 0 allows it. Only names
    // created later are affected; short names already on the disk stay.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "sys_disable_8dot3",
            .name = "Disable 8.3 Short Filenames",
            .description = "Stops creation of legacy 8.3 short file names on NTFS.",
            .category = kCategory,
            .what_it_changes = "NtfsDisable8dot3NameCreation",
            .why_it_exists = "Short name generation adds overhead on large directories.",
            .expected_benefit = "Faster file operations on folders with many files.",
            .potential_downside = "Very old 16-bit or poorly written apps may break.",
            .requires_admin = true,
            .restart_required = true,
        },
        Values{{"HKLM", kFileSystemKey, "NtfsDisable8dot3NameCreation", 1u, kRegDword}},
        Values{{"HKLM", kFileSystemKey, "NtfsDisable8dot3NameCreation", 0u, kRegDword}}));

    return tweaks;
}

}  // namespace keldo
