// The "Windows UI" list of the core catalog. Explorer and shell appearance, all per user.

#include <memory>
#include <string>
#include <vector>

#include "tweaks/catalog.h"
#include "tweaks/registry_tweak.h"

namespace keldo {

namespace {

using Values = std::vector<RegistryValue>;

// Shared by all entries below, so that they fall into one category; a differing spelling in one
// entry would set it apart.
constexpr const char kCategory[] = "Windows UI";

// The handler behind the compact Windows 11 context menu. An empty default value for its
// InprocServer32 key in the user's classes makes Explorer fall back to the classic menu.
constexpr const char kClassicMenuHandlerId[] = "{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}";

// A function and not a constant because the path is joined at run time from the handler id. The
// result is Software\Classes\CLSID\, the id with its braces, then \InprocServer32. The backslashes
// on both sides of the id come from the two literals, so the id itself must have none.
std::string classic_menu_handler_key() {
    return std::string(R"(Software\Classes\CLSID\)") + kClassicMenuHandlerId + R"(\InprocServer32)";
}

constexpr const char kExplorerAdvancedKey[] =
    R"(Software\Microsoft\Windows\CurrentVersion\Explorer\Advanced)";
constexpr const char kPersonalizeKey[] =
    R"(Software\Microsoft\Windows\CurrentVersion\Themes\Personalize)";
constexpr const char kTaskbarDeveloperKey[] =
    R"(Software\Microsoft\Windows\CurrentVersion\Explorer\Advanced\TaskbarDeveloperSettings)";

}  // namespace

// Every value here is under HKCU, so no entry asks for administrator rights, and
// RegistryValue::placed_in() can redirect all of them to another user's hive. An entry added with
// an HKLM value would need requires_admin set to true.
TweakList get_windows_ui_tweaks() {
    TweakList tweaks;

    // The value says what to hide, so the data runs opposite to the tweak's name: 0 shows the
    // extensions, and the default 1 hides them.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "ui_show_extensions",
            .name = "Show File Extensions",
            .description = "Always show file extensions in Explorer.",
            .category = kCategory,
            .what_it_changes = "HideFileExt",
            .why_it_exists = "Hidden extensions can be used to disguise malicious files.",
            .expected_benefit = "Better visibility and security awareness.",
            .potential_downside = "Slightly more visual clutter.",
            .requires_admin = false,
            .restart_required = false,
        },
        Values{{"HKCU", kExplorerAdvancedKey, "HideFileExt", 0u, kRegDword}},
        Values{{"HKCU", kExplorerAdvancedKey, "HideFileExt", 1u, kRegDword}}));

    // Not a 0 or 1 switch: Explorer takes 1 as "show hidden files" and 2 as "don't show them", so
    // the default has to be 2.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "ui_show_hidden",
            .name = "Show Hidden Files",
            .description = "Makes hidden files and folders visible in Explorer.",
            .category = kCategory,
            .what_it_changes = "Hidden",
            .why_it_exists = "Useful for advanced users and troubleshooting.",
            .expected_benefit = "Full visibility of the file system.",
            .potential_downside = "More items appear in folders.",
            .requires_admin = false,
            .restart_required = false,
        },
        Values{{"HKCU", kExplorerAdvancedKey, "Hidden", 1u, kRegDword}},
        Values{{"HKCU", kExplorerAdvancedKey, "Hidden", 2u, kRegDword}}));

    // The only entry here that passes no default values, so its default_values list is empty; code
    // that goes through the defaults must cope with that. The text of what_it_changes is built
    // from the same handler id as the path, which keeps the two in step if the id is ever edited.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "ui_classic_context_menu",
            .name = "Classic Context Menu (Windows 11)",
            .description = "Restores the full classic right-click menu on Windows 11.",
            .category = kCategory,
            .what_it_changes = std::string(kClassicMenuHandlerId) + " InprocServer32",
            .why_it_exists =
                "Windows 11 compact menu hides many useful entries behind 'Show more options'.",
            .expected_benefit = "Faster access to all context menu items.",
            .potential_downside = "Slightly longer menu; may need Explorer restart.",
            .requires_admin = false,
            .restart_required = false,
        },
        Values{{"HKCU", classic_menu_handler_key(), "", "", kRegSz}}));

    // The switch is positive, so turning the effect off means writing 0, and the default 1 turns
    // it on again. This is the same value as the transparency switch in the Windows colour
    // settings, so a change made there also alters what is stored here.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "ui_disable_transparency",
            .name = "Disable Transparency Effects",
            .description = "Turns off acrylic / transparency effects in Windows.",
            .category = kCategory,
            .what_it_changes = "EnableTransparency",
            .why_it_exists = "Transparency has a small GPU cost.",
            .expected_benefit = "Slightly better performance and cleaner look.",
            .potential_downside = "UI looks flatter.",
            .requires_admin = false,
            .restart_required = false,
        },
        Values{{"HKCU", kPersonalizeKey, "EnableTransparency", 0u, kRegDword}},
        Values{{"HKCU", kPersonalizeKey, "EnableTransparency", 1u, kRegDword}}));

    // 1 adds the menu item and 0 removes it. The value sits in a subkey of the Explorer Advanced
    // key, not in that key itself, which is why it has a path constant of its own.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "ui_taskbar_end_task",
            .name = "Enable End Task in Taskbar",
            .description = "Adds 'End task' to the taskbar right-click menu (Windows 11).",
            .category = kCategory,
            .what_it_changes = "TaskbarDeveloperSettings",
            .why_it_exists = "Convenient way to kill hung apps without Task Manager.",
            .expected_benefit = "Faster recovery from frozen windows.",
            .potential_downside = "None significant.",
            .requires_admin = false,
            .restart_required = false,
        },
        Values{{"HKCU", kTaskbarDeveloperKey, "TaskbarEndTask", 1u, kRegDword}},
        Values{{"HKCU", kTaskbarDeveloperKey, "TaskbarEndTask", 0u, kRegDword}}));

    return tweaks;
}

}  // namespace keldo
