// The "Privacy" list of the core catalog. Advertising, activity history, telemetry, web search and
// feedback prompts.

#include <memory>
#include <vector>

#include "tweaks/catalog.h"
#include "tweaks/registry_tweak.h"

namespace keldo {

namespace {

using Values = std::vector<RegistryValue>;

constexpr const char kCategory[] = "Privacy";

// The paths carry no hive, since each RegistryValue names its own. Path and name are also what
// restore() matches backup entries against, so after a change here, entries recorded under the old
// path are no longer recognised.
constexpr const char kAdvertisingInfoKey[] =
    R"(Software\Microsoft\Windows\CurrentVersion\AdvertisingInfo)";
// This key and the next are used under HKLM, which is machine-wide, so the tweaks writing there
// set requires_admin.
constexpr const char kSystemPolicyKey[] = R"(SOFTWARE\Policies\Microsoft\Windows\System)";
constexpr const char kDataCollectionKey[] = R"(SOFTWARE\Policies\Microsoft\Windows\DataCollection)";
// This key and the two below are used under HKCU, and their tweaks do not ask for elevation.
constexpr const char kSearchKey[] = R"(Software\Microsoft\Windows\CurrentVersion\Search)";
constexpr const char kExplorerPolicyKey[] = R"(Software\Policies\Microsoft\Windows\Explorer)";
constexpr const char kFeedbackRulesKey[] = R"(Software\Microsoft\Siuf\Rules)";

}  // namespace

// Builds a new list on each call, in the order of the push_back calls. In each tweak the first
// Values list is what apply() writes, and the optional second one is what restore() writes when
// the backup holds none of the tweak's values. The order inside the first list matters:
// get_current_state() reads only its front entry.
TweakList get_privacy_tweaks() {
    TweakList tweaks;

    // With Enabled at 0 the tweak reads as APPLIED; at 1, or with no such value, it reads as
    // DEFAULT. A backup holding null makes restore() delete the value, while an empty backup makes
    // it write 1.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "priv_advertising_id",
            .name = "Disable Advertising ID",
            .description = "Stops apps from using the advertising identifier.",
            .category = kCategory,
            .what_it_changes = "Enabled value under AdvertisingInfo",
            .why_it_exists = "Advertising ID is used for personalized ads.",
            .expected_benefit = "Less tracking across apps.",
            .potential_downside = "Some apps may show less relevant ads or prompts.",
            .requires_admin = false,
            .restart_required = false,
        },
        Values{{"HKCU", kAdvertisingInfoKey, "Enabled", 0u, kRegDword}},
        Values{{"HKCU", kAdvertisingInfoKey, "Enabled", 1u, kRegDword}}));

    // PublishUserActivities stands first and so decides the reported state. The backup covers both
    // values, because get_current_values() reads every entry of the first list.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "priv_activity_history",
            .name = "Disable Activity History",
            .description = "Turns off collection of activity history / timeline data.",
            .category = kCategory,
            .what_it_changes = "PublishUserActivities / UploadUserActivities",
            .why_it_exists = "Windows stores activity data for Timeline and Cortana.",
            .expected_benefit = "Less data stored about your usage.",
            .potential_downside = "Timeline feature becomes less useful.",
            .requires_admin = true,
            .restart_required = false,
        },
        Values{{"HKLM", kSystemPolicyKey, "PublishUserActivities", 0u, kRegDword},
               {"HKLM", kSystemPolicyKey, "UploadUserActivities", 0u, kRegDword}},
        Values{{"HKLM", kSystemPolicyKey, "PublishUserActivities", 1u, kRegDword}}));

    // Only an exact 0 counts as APPLIED, so a machine set to 1 reads as DEFAULT. Its backup then
    // holds 1 and restore() writes 1 back; the 3 is used only when there is no backup entry.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "priv_telemetry_basic",
            .name = "Set Telemetry to Security (Basic)",
            .description = "Sets diagnostic data collection to the lowest available level.",
            .category = kCategory,
            .what_it_changes = "AllowTelemetry",
            .why_it_exists = "Windows sends diagnostic data to Microsoft by default.",
            .expected_benefit = "Reduced data sharing with Microsoft.",
            .potential_downside = "May limit some diagnostic and Insider features.",
            .requires_admin = true,
            .restart_required = false,
        },
        Values{{"HKLM", kDataCollectionKey, "AllowTelemetry", 0u, kRegDword}},
        Values{{"HKLM", kDataCollectionKey, "AllowTelemetry", 3u, kRegDword}}));

    // The two numbers differ although both turn web results off: the first value enables a feature
    // and is cleared, the second disables one and is set. They lie under different keys, and
    // BingSearchEnabled decides the state.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "priv_disable_web_search",
            .name = "Disable Web Search in Start",
            .description = "Prevents Start menu search from querying the web.",
            .category = kCategory,
            .what_it_changes = "BingSearchEnabled / DisableSearchBoxSuggestions",
            .why_it_exists = "Start search can send queries online.",
            .expected_benefit = "More private local search experience.",
            .potential_downside = "No web results appear in Start search.",
            .requires_admin = false,
            .restart_required = false,
        },
        Values{{"HKCU", kSearchKey, "BingSearchEnabled", 0u, kRegDword},
               {"HKCU", kExplorerPolicyKey, "DisableSearchBoxSuggestions", 1u, kRegDword}},
        Values{{"HKCU", kSearchKey, "BingSearchEnabled", 1u, kRegDword}}));

    // There is no list of defaults here, so restore() depends on the backup: recorded numbers are
    // written back and values recorded as null are deleted. Without any matching entry it reports
    // that nothing is available to restore.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "priv_disable_feedback",
            .name = "Disable Feedback Frequency",
            .description = "Stops Windows from asking for feedback.",
            .category = kCategory,
            .what_it_changes = "SIUF Period / NumberOfSIUF",
            .why_it_exists = "Periodic feedback prompts can be distracting.",
            .expected_benefit = "Fewer interruptions asking for feedback.",
            .potential_downside = "Microsoft receives less voluntary feedback from you.",
            .requires_admin = false,
            .restart_required = false,
        },
        Values{{"HKCU", kFeedbackRulesKey, "NumberOfSIUFInPeriod", 0u, kRegDword},
               {"HKCU", kFeedbackRulesKey, "PeriodInNanoSeconds", 0u, kRegDword}}));

    return tweaks;
}

}  // namespace keldo
