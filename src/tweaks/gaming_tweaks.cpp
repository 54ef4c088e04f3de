// The "Gaming" list of the core catalog. Game Mode, background capture and GPU scheduling.

#include <memory>
#include <vector>

#include "tweaks/catalog.h"
#include "tweaks/registry_tweak.h"

namespace keldo {

namespace {

using Values = std::vector<RegistryValue>;

// Shared by every entry in this list, so a new entry should use it too instead of a literal of its
// own.
constexpr const char kCategory[] = "Gaming";

// The paths leave out the hive, which each value names for itself. Raw strings let the backslashes
// stand single; in an ordinary literal each would have to be doubled.
constexpr const char kGameBarKey[] = R"(Software\Microsoft\GameBar)";
// Two entries write below this key, the one for background recording and the one for fullscreen
// optimizations. They use different value names, so neither overwrites the other. Keep it that way
// when adding values here.
constexpr const char kGameConfigStoreKey[] = R"(System\GameConfigStore)";
constexpr const char kGameDvrKey[] = R"(Software\Microsoft\Windows\CurrentVersion\GameDVR)";
constexpr const char kGraphicsDriversKey[] = R"(SYSTEM\CurrentControlSet\Control\GraphicsDrivers)";
// The Games task below the multimedia SystemProfile key. Values of the SystemProfile key itself
// belong to entries of the "Performance" list.
constexpr const char kGamesTaskKey[] =
    R"(SOFTWARE\Microsoft\Windows NT\CurrentVersion\Multimedia\SystemProfile\Tasks\Games)";

}  // namespace

// Builds a fresh list on each call and gives the caller ownership of the entries, in the order
// they are pushed. Each entry takes its texts and flags first, then the values to set, then the
// values of the default state. The designated initializers must follow the order in which
// TweakMeta declares its members, or the code does not compile.
TweakList get_gaming_tweaks() {
    TweakList tweaks;

    // Both values are on/off switches in the current user's hive, where a user can normally write
    // without elevation, so requires_admin is false.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "game_mode_enable",
            .name = "Enable Windows Game Mode",
            .description = "Turns on Windows Game Mode for better game prioritization.",
            .category = kCategory,
            .what_it_changes = "AutoGameModeEnabled / AllowAutoGameMode",
            .why_it_exists = "Game Mode reduces background activity while playing.",
            .expected_benefit = "More consistent frame times and fewer interruptions.",
            .potential_downside = "Negligible; some users prefer it off for specific titles.",
            .requires_admin = false,
            .restart_required = false,
        },
        Values{{"HKCU", kGameBarKey, "AutoGameModeEnabled", 1u, kRegDword},
               {"HKCU", kGameBarKey, "AllowAutoGameMode", 1u, kRegDword}},
        Values{{"HKCU", kGameBarKey, "AutoGameModeEnabled", 0u, kRegDword}}));

    // The feature has a switch in each of two keys, and both go to 0. If something later sets only
    // AppCaptureEnabled back to 1, the drift check finds one of two values changed and reports
    // Partial; with both back at 1 it reports Reverted.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "game_disable_dvr",
            .name = "Disable Game DVR / Background Recording",
            .description = "Turns off Xbox Game Bar background recording and Game DVR.",
            .category = kCategory,
            .what_it_changes = "AppCaptureEnabled and related keys",
            .why_it_exists = "Background recording uses GPU/CPU and disk continuously.",
            .expected_benefit = "Lower overhead and higher FPS in many games.",
            .potential_downside = "You lose instant replay / background capture features.",
            .requires_admin = false,
            .restart_required = false,
        },
        Values{{"HKCU", kGameConfigStoreKey, "GameDVR_Enabled", 0u, kRegDword},
               {"HKCU", kGameDvrKey, "AppCaptureEnabled", 0u, kRegDword}},
        Values{{"HKCU", kGameConfigStoreKey, "GameDVR_Enabled", 1u, kRegDword},
               {"HKCU", kGameDvrKey, "AppCaptureEnabled", 1u, kRegDword}}));

    // This is not a 0/1 switch: 2 turns the scheduling on and 1 turns it off, so a 1 in the first
    // list would do the opposite of what the name says. The setting takes effect at the next start
    // of Windows, hence restart_required, and it lies in HKLM, hence requires_admin.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "game_hags",
            .name = "Hardware-accelerated GPU Scheduling",
            .description = "Enables HAGS for reduced latency on supported GPUs.",
            .category = kCategory,
            .what_it_changes = "HwSchMode",
            .why_it_exists = "Allows the GPU to manage its own memory scheduling.",
            .expected_benefit = "Potentially lower input latency and better 1% lows.",
            .potential_downside = "On older drivers/hardware it can cause instability.",
            .requires_admin = true,
            .restart_required = true,
        },
        Values{{"HKLM", kGraphicsDriversKey, "HwSchMode", 2u, kRegDword}},
        Values{{"HKLM", kGraphicsDriversKey, "HwSchMode", 1u, kRegDword}}));

    // Three values work together here, and the numbers are modes, not plain switches: 2 for the
    // two behaviour values, and 1 to have the user's mode honoured. The drift check compares each
    // of them, so a single one that was changed from outside already makes the tweak Partial.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "game_fullscreen_optimizations",
            .name = "Disable Fullscreen Optimizations (Global)",
            .description = "Disables fullscreen optimizations that can add latency.",
            .category = kCategory,
            .what_it_changes = "FSO related registry flags",
            .why_it_exists =
                "Fullscreen optimizations can introduce frame pacing issues in some titles.",
            .expected_benefit = "More exclusive-fullscreen like behaviour.",
            .potential_downside = "Some games may have alt-tab or overlay issues.",
            .requires_admin = false,
            .restart_required = false,
        },
        Values{{"HKCU", kGameConfigStoreKey, "GameDVR_FSEBehaviorMode", 2u, kRegDword},
               {"HKCU", kGameConfigStoreKey, "GameDVR_HonorUserFSEBehaviorMode", 1u, kRegDword},
               {"HKCU", kGameConfigStoreKey, "GameDVR_FSEBehavior", 2u, kRegDword}},
        Values{{"HKCU", kGameConfigStoreKey, "GameDVR_FSEBehaviorMode", 0u, kRegDword}}));

    // The Multimedia Class Scheduler reads these values for threads that register under the Games
    // task; other threads are not affected by them. The types are mixed: the two priorities are
    // DWORDs, while the scheduling category is a word and needs kRegSz. A literal and its type
    // constant have to be changed together.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "game_gpu_priority",
            .name = "High GPU Priority for Games",
            .description = "Sets higher GPU priority in the multimedia system profile for games.",
            .category = kCategory,
            .what_it_changes = "GPU Priority and Scheduling Category under Games profile",
            .why_it_exists =
                "Windows multimedia profiles control priority for different task types.",
            .expected_benefit = "Games receive higher GPU scheduling priority.",
            .potential_downside = "Background GPU tasks may be slightly delayed.",
            .requires_admin = true,
            .restart_required = false,
        },
        Values{{"HKLM", kGamesTaskKey, "GPU Priority", 8u, kRegDword},
               {"HKLM", kGamesTaskKey, "Priority", 6u, kRegDword},
               {"HKLM", kGamesTaskKey, "Scheduling Category", "High", kRegSz}},
        Values{{"HKLM", kGamesTaskKey, "GPU Priority", 2u, kRegDword},
               {"HKLM", kGamesTaskKey, "Priority", 2u, kRegDword}}));

    // The list is moved out or built in place. It could not be copied, because its entries are
    // held by unique_ptr.
    return tweaks;
}

}  // namespace keldo
