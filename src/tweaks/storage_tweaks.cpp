// The "Storage" list of the core catalog. Storage Sense and scheduled drive optimization.

#include <memory>
#include <vector>

#include "tweaks/catalog.h"
#include "tweaks/powershell_tweak.h"
#include "tweaks/registry_tweak.h"

namespace keldo {

namespace {

using Values = std::vector<RegistryValue>;

constexpr const char kCategory[] = "Storage";

// Holds no hive, so each use has to pair it with "HKCU"; the raw string keeps the backslashes
// single.
constexpr const char kStoragePolicyKey[] =
    R"(Software\Microsoft\Windows\CurrentVersion\StorageSense\Parameters\StoragePolicy)";

}  // namespace

// Builds a new list on each call, and the list owns its entries. Each id must differ from all
// others in the catalog, since state readings are stored by id and a repeated one would overwrite
// the earlier reading.
TweakList get_storage_tweaks() {
    TweakList tweaks;

    // The value named "01" is the Storage Sense switch: 0 turns it off and 1 turns it on. It lies
    // in the user's own hive, hence no administrator rights.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "storage_disable_sense",
            .name = "Disable Storage Sense",
            .description = "Turns off automatic cleanup of temporary files.",
            .category = kCategory,
            .what_it_changes = "StorageSenseEnabled",
            .why_it_exists = "Storage Sense can delete files the user still needs.",
            .expected_benefit = "Full control over what gets cleaned.",
            .potential_downside = "Temporary files may accumulate if not cleaned manually.",
            .requires_admin = false,
            .restart_required = false,
        },
        Values{{"HKCU", kStoragePolicyKey, "01", 0u, kRegDword}},
        Values{{"HKCU", kStoragePolicyKey, "01", 1u, kRegDword}}));

    // The scripts are given in the order apply, restore, check. The check prints "APPLIED" only if
    // the task exists and is disabled; a missing task leaves $t empty and gives "DEFAULT". That
    // printed word has to stay equal to the "APPLIED" passed after the scripts.
    tweaks.push_back(std::make_unique<PowerShellTweak>(
        TweakMeta{
            .id = "storage_disable_defrag_ssd",
            .name = "Optimize Drives – Disable Scheduled Defrag",
            .description = "Disables the scheduled optimization task that can wake disks.",
            .category = kCategory,
            .what_it_changes = "ScheduledDefrag task",
            .why_it_exists = "Scheduled defrag/optimization can cause unnecessary disk activity.",
            .expected_benefit = "Less background disk activity.",
            .potential_downside = "You should still run optimization manually occasionally.",
            .requires_admin = true,
            .restart_required = false,
        },
        R"ps(Disable-ScheduledTask -TaskName "ScheduledDefrag" -TaskPath "\Microsoft\Windows\Defrag\" -ErrorAction SilentlyContinue
Write-Output "APPLIED")ps",
        R"ps(Enable-ScheduledTask -TaskName "ScheduledDefrag" -TaskPath "\Microsoft\Windows\Defrag\" -ErrorAction SilentlyContinue
Write-Output "RESTORED")ps",
        R"ps($t = Get-ScheduledTask -TaskName "ScheduledDefrag" -TaskPath "\Microsoft\Windows\Defrag\" -ErrorAction SilentlyContinue
if ($t -and $t.State -eq "Disabled") { "APPLIED" } else { "DEFAULT" })ps",
        "APPLIED", checked_settings::kScheduledDefrag));

    return tweaks;
}

}  // namespace keldo
