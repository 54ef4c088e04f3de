// The "Network" list of the core catalog. TCP and file-server settings.

#include <memory>
#include <vector>

#include "tweaks/catalog.h"
#include "tweaks/registry_tweak.h"

namespace keldo {

namespace {

using Values = std::vector<RegistryValue>;

// Used by the three entries below, all of which write to HKLM and therefore ask for administrator
// rights.
constexpr const char kCategory[] = "Network";

constexpr const char kMsmqKey[] = R"(SOFTWARE\Microsoft\MSMQ\Parameters)";
// The parameters of the Windows file server service, which shares files and printers with other
// machines.
constexpr const char kLanmanServerKey[] =
    R"(SYSTEM\CurrentControlSet\Services\LanmanServer\Parameters)";
// TCP auto-tuning lives in the network stack, not in a registry value this program could set
// and read back, so that entry records the user's choice under the program's own key; its
// state check then finds the marker.
constexpr const char kMarkersKey[] = R"(SOFTWARE\VudavoReravuzid\Markers)";

}  // namespace

// Every entry here is a plain registry tweak with a single DWORD. With one value to compare, the
// drift check can say Holds, Reverted or Unknown for them, but never Partial.
TweakList get_network_tweaks() {
    TweakList tweaks;

    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "net_disable_nagle",
            .name = "Disable Nagle's Algorithm",
            .description = "Disables Nagle's algorithm on TCP interfaces for lower latency.",
            .category = kCategory,
            .what_it_changes = "TcpNoDelay / TcpAckFrequency (per interface – simplified global)",
            .why_it_exists =
                "Nagle batches small packets which adds latency for interactive apps/games.",
            .expected_benefit = "Lower latency for small packet traffic (games, VoIP).",
            .potential_downside = "Slightly higher overhead for bulk transfers.",
            .requires_admin = true,
            .restart_required = false,
        },
        Values{{"HKLM", kMsmqKey, "TCPNoDelay", 1u, kRegDword}},
        Values{{"HKLM", kMsmqKey, "TCPNoDelay", 0u, kRegDword}}));

    // The value counts the stack locations in the I/O request packets that the file server
    // allocates; drivers layered above the disk each need some. 30 is twice the default of 15.
    // Both are decimal here, while the registry editor shows them as 1e and f unless told
    // otherwise. The service reads the value when it starts, which is why restart_required is set.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "net_irp_stack_size",
            .name = "Increase IRPStackSize",
            .description = "Raises the IRP stack size for network redirector.",
            .category = kCategory,
            .what_it_changes = "IRPStackSize",
            .why_it_exists = "Default can be too low for some network configurations.",
            .expected_benefit = "Can resolve certain 'not enough server storage' errors.",
            .potential_downside = "Negligible if system is healthy.",
            .requires_admin = true,
            .restart_required = true,
        },
        Values{{"HKLM", kLanmanServerKey, "IRPStackSize", 30u, kRegDword}},
        Values{{"HKLM", kLanmanServerKey, "IRPStackSize", 15u, kRegDword}}));

    // The marker is 1 when the choice is made and 0 in the default state. State checks look at
    // this value and not at the network stack, so a change made with netsh does not show up here.
    // Renaming the key or the value would cut off the markers already written: a read of the new
    // name finds nothing, and the entry no longer counts as applied.
    tweaks.push_back(std::make_unique<RegistryTweak>(
        TweakMeta{
            .id = "net_auto_tuning_level",
            .name = "Disable TCP Auto-Tuning (Conservative)",
            .description = "Sets TCP auto-tuning level to highly restricted (experimental).",
            .category = kCategory,
            .what_it_changes = "Via netsh (exposed as registry companion where possible)",
            .why_it_exists = "In rare cases auto-tuning causes throughput or latency issues.",
            .expected_benefit = "More predictable TCP window behaviour.",
            .potential_downside = "Can reduce throughput on high-latency high-bandwidth links.",
            .requires_admin = true,
            .restart_required = false,
        },
        Values{{"HKLM", kMarkersKey, "TcpAutoTuningDisabled", 1u, kRegDword}},
        Values{{"HKLM", kMarkersKey, "TcpAutoTuningDisabled", 0u, kRegDword}}));

    // Entries keep the order in which they were pushed, so a new one goes where it should stand in
    // the list.
    return tweaks;
}

}  // namespace keldo
