// The "Power" list of the core catalog. Power scheme, USB suspend and hibernation.

#include <memory>
#include <vector>

#include "tweaks/catalog.h"
#include "tweaks/powershell_tweak.h"
#include "tweaks/registry_tweak.h"

namespace keldo {

namespace {

using Values = std::vector<RegistryValue>;

// Given to scripted and registry entries alike.
constexpr const char kCategory[] = "Power";

// The power scheme scripts use Windows' built-in schemes by their fixed GUIDs:
// 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c is High Performance, 381b4222-f694-41f0-9685-ff5bb260df2e
// Balanced. Some installations hide High Performance; activating it then fails, and the apply
// script duplicates the built-in scheme first and activates it again.

constexpr const char kUsbKey[] = R"(SYSTEM\CurrentControlSet\Services\USB)";

}  // namespace

// Two of the three entries run powercfg through PowerShell, and the middle one writes a registry
// value. The scripted checks print either APPLIED or DEFAULT, so when one of these tweaks was
// undone from outside, the drift check reports Reverted without a list of values.
TweakList get_power_tweaks() {
    TweakList tweaks;

    // powercfg is an external program and signals failure through its exit code, not through a
    // PowerShell error, so the script tests $LASTEXITCODE. Out-Null keeps the text of the
    // duplicate command out of the output. The check looks for the GUID because the scheme's name
    // is translated and can be renamed. Any other active scheme counts as DEFAULT, Power Saver as
    // much as Balanced, and restoring always activates Balanced, not the scheme that was active
    // before.
    tweaks.push_back(std::make_unique<PowerShellTweak>(
        TweakMeta{
            .id = "power_high_performance",
            .name = "Set High Performance Power Plan",
            .description = "Activates the High Performance power plan.",
            .category = kCategory,
            .what_it_changes = "Active power scheme via powercfg",
            .why_it_exists = "Balanced plan throttles CPU more aggressively.",
            .expected_benefit = "Higher sustained performance, less throttling.",
            .potential_downside = "Increased power consumption and heat.",
            .requires_admin = false,
            .restart_required = false,
        },
        R"ps(powercfg /setactive 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c
if ($LASTEXITCODE -ne 0) { powercfg -duplicatescheme 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c | Out-Null; powercfg /setactive 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c }
Write-Output "APPLIED")ps",
        R"ps(powercfg /setactive 381b4222-f694-41f0-9685-ff5bb260df2e
Write-Output "RESTORED")ps",
        R"ps($active = powercfg /getactivescheme
if ($active -match "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c") { "APPLIED" } else { "DEFAULT" })ps",
        "APPLIED", checked_settings::kHighPerformanceScheme));

    // The value name is a negation, so 1 switches the suspend off and 0 allows it again. It
    // applies to the whole machine and not to a single power plan.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "power_usb_selective_suspend",
            .name = "Disable USB Selective Suspend",
            .description = "Prevents Windows from suspending USB devices to save power.",
            .category = kCategory,
            .what_it_changes =
                "USB selective suspend setting in power plan (via registry policy style)",
            .why_it_exists = "Selective suspend can cause mouse/keyboard lag or disconnects.",
            .expected_benefit = "More reliable USB peripherals.",
            .potential_downside = "Slightly higher idle power draw.",
            .requires_admin = true,
            .restart_required = false,
        },
        Values{{"HKLM", kUsbKey, "DisableSelectiveSuspend", 1u, kRegDword}},
        Values{{"HKLM", kUsbKey, "DisableSelectiveSuspend", 0u, kRegDword}}));

    // Applying and restoring go through powercfg, while the check reads HibernateEnabled from the
    // registry. If the value is missing, SilentlyContinue leaves $h empty and the test on $h gives
    // DEFAULT; only an existing value of 0 gives APPLIED. The line break inside the check script
    // separates its two statements and must stay, or be replaced by a semicolon.
    tweaks.push_back(std::make_unique<PowerShellTweak>(
        TweakMeta{
            .id = "power_disable_hibernate",
            .name = "Disable Hibernate",
            .description = "Turns off hibernation and removes hiberfil.sys.",
            .category = kCategory,
            .what_it_changes = "powercfg /hibernate off",
            .why_it_exists = "Hibernation file can be many GB on systems with large RAM.",
            .expected_benefit = "Frees significant disk space.",
            .potential_downside =
                "Hibernate and Hybrid Sleep become unavailable; Fast Startup may be affected.",
            .requires_admin = true,
            .restart_required = false,
        },
        R"ps(powercfg /hibernate off; Write-Output 'APPLIED')ps",
        R"ps(powercfg /hibernate on; Write-Output 'RESTORED')ps",
        R"ps($h = Get-ItemProperty -Path "HKLM:\SYSTEM\CurrentControlSet\Control\Power" -Name HibernateEnabled -ErrorAction SilentlyContinue
if ($h -and $h.HibernateEnabled -eq 0) { "APPLIED" } else { "DEFAULT" })ps",
        "APPLIED", checked_settings::kHibernation));

    return tweaks;
}

}  // namespace keldo
