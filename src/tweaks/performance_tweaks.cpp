// The "Performance" list of the core catalog. Prefetching, memory and multimedia scheduling.

#include <memory>
#include <vector>

#include "tweaks/catalog.h"
#include "tweaks/powershell_tweak.h"
#include "tweaks/registry_tweak.h"

namespace keldo {

namespace {

using Values = std::vector<RegistryValue>;

// Common to the registry entries and the PowerShell entry below; the kind of a tweak does not
// affect its category.
constexpr const char kCategory[] = "Performance";

// A subkey of Memory Management that holds the prefetcher's own settings.
constexpr const char kPrefetchKey[] =
    R"(SYSTEM\CurrentControlSet\Control\Session Manager\Memory Management\PrefetchParameters)";
// The service's own key, which holds its start type, and not a Parameters subkey below it.
constexpr const char kSysMainKey[] = R"(SYSTEM\CurrentControlSet\Services\SysMain)";
// Two entries write to this key, NetworkThrottlingIndex and SystemResponsiveness. Each owns one
// value, so either can be applied or undone without touching the other.
constexpr const char kSystemProfileKey[] =
    R"(SOFTWARE\Microsoft\Windows NT\CurrentVersion\Multimedia\SystemProfile)";

}  // namespace

// Four entries are plain registry values and the last one runs scripts, because memory compression
// is switched through PowerShell's MMAgent commands. All of them change the whole machine and need
// administrator rights.
TweakList get_performance_tweaks() {
    TweakList tweaks;

    // The number combines two bits: 1 for application launches and 2 for the boot. The default of
    // 3 has both on, and 0 has both off. A 1 or 2 would switch off only half of the prefetching.
    // The setting is read at startup, so the entry asks for a restart.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "perf_disable_prefetch",
            .name = "Disable Prefetch",
            .description = "Disables Windows Prefetch (useful mainly on SSDs).",
            .category = kCategory,
            .what_it_changes = "EnablePrefetcher registry value",
            .why_it_exists = "Prefetch was designed for HDDs; on SSDs the benefit is minimal.",
            .expected_benefit = "Slightly less background disk activity.",
            .potential_downside =
                "Cold application launches may be marginally slower on HDD systems.",
            .requires_admin = true,
            .restart_required = true,
        },
        Values{{"HKLM", kPrefetchKey, "EnablePrefetcher", 0u, kRegDword}},
        Values{{"HKLM", kPrefetchKey, "EnablePrefetcher", 3u, kRegDword}}));

    // Start is the start type that the service control manager reads: 2 is automatic, 3 is manual
    // and 4 is disabled. With 3 the service could still be started on demand, so only 4 keeps it
    // from being started.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "perf_disable_sysmain",
            .name = "Disable SysMain (Superfetch)",
            .description = "Stops the SysMain service that preloads apps into memory.",
            .category = kCategory,
            .what_it_changes = "SysMain service start type",
            .why_it_exists =
                "On systems with limited RAM or SSDs, SysMain can cause unnecessary I/O.",
            .expected_benefit = "Lower background disk & memory usage.",
            .potential_downside = "Frequently used apps may load a bit slower after reboot.",
            .requires_admin = true,
            .restart_required = false,
        },
        Values{{"HKLM", kSysMainKey, "Start", 4u, kRegDword}},
        Values{{"HKLM", kSysMainKey, "Start", 2u, kRegDword}}));

    // The default of 10 limits the packets handled per millisecond while multimedia is playing.
    // The number for "off" is the largest a DWORD can hold, and the u suffix keeps it unsigned; as
    // a signed 32-bit number the same bits would read as -1.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "perf_network_throttling",
            .name = "Disable Network Throttling",
            .description = "Removes the multimedia network throttling limit.",
            .category = kCategory,
            .what_it_changes = "NetworkThrottlingIndex",
            .why_it_exists = "Windows limits network throughput for multimedia tasks by default.",
            .expected_benefit = "Higher possible network throughput in some scenarios.",
            .potential_downside = "Very rarely can affect prioritization of multimedia traffic.",
            .requires_admin = true,
            .restart_required = false,
        },
        // 0xFFFFFFFF switches the throttling off altogether.
        Values{{"HKLM", kSystemProfileKey, "NetworkThrottlingIndex", 4294967295u, kRegDword}},
        Values{{"HKLM", kSystemProfileKey, "NetworkThrottlingIndex", 10u, kRegDword}}));

    // The value is a percentage of CPU time set aside for background work, so the default of 20
    // stands for one fifth. It is written as a plain number, not as a fraction or a text.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "perf_system_responsiveness",
            .name = "System Responsiveness (Games)",
            .description = "Reserves fewer CPU resources for background tasks.",
            .category = kCategory,
            .what_it_changes = "SystemResponsiveness value",
            .why_it_exists =
                "Default reserves 20% CPU for background; games can benefit from lower reserve.",
            .expected_benefit = "More CPU available for foreground / games.",
            .potential_downside = "Background tasks may get less priority.",
            .requires_admin = true,
            .restart_required = false,
        },
        Values{{"HKLM", kSystemProfileKey, "SystemResponsiveness", 0u, kRegDword}},
        Values{{"HKLM", kSystemProfileKey, "SystemResponsiveness", 20u, kRegDword}}));

    // The scripts come in a fixed order: apply, restore, check. The sense of the check is
    // reversed, since the tweak is in effect when the feature is off: MemoryCompression equal to
    // $false prints APPLIED, and $true prints DEFAULT. That word has to stay the same as the
    // "APPLIED" passed after the scripts. Restoring always turns compression on, whatever the
    // state was before.
    tweaks.push_back(std::make_unique<PowerShellTweak>(
        TweakMeta{
            .id = "perf_disable_mem_compression",
            .name = "Disable Memory Compression",
            .description = "Turns off Windows memory compression feature.",
            .category = kCategory,
            .what_it_changes = "Memory compression via Disable-MMAgent",
            .why_it_exists =
                "Compression uses CPU cycles; systems with plenty of RAM may prefer it off.",
            .expected_benefit = "Slightly lower CPU usage under memory pressure.",
            .potential_downside = "May increase page-file usage if RAM is limited.",
            .requires_admin = true,
            .restart_required = false,
        },
        R"ps(Disable-MMAgent -MemoryCompression -ErrorAction SilentlyContinue; Write-Output 'APPLIED')ps",
        R"ps(Enable-MMAgent -MemoryCompression -ErrorAction SilentlyContinue; Write-Output 'RESTORED')ps",
        R"ps((Get-MMAgent).MemoryCompression | ForEach-Object { if ($_ -eq $false) { 'APPLIED' } else { 'DEFAULT' } })ps",
        "APPLIED", checked_settings::kMemoryCompression));

    // The order of the list is the order of the calls above, with the scripted entry last.
    return tweaks;
}

}  // namespace keldo
