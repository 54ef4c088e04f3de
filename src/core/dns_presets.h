#pragma once

// Switches the DNS servers of the active network adapters to one of a fixed set of public
// resolvers, or back to DHCP, with netsh; and tells what each adapter uses afterwards.
//
// Every function here runs on the caller's thread and blocks while its tools run (up to 25 s
// per command), so an interface calls them from a worker thread; they share no state and
// return plain values.

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dns_servers.h"

namespace keldo::dns {

struct DnsPreset {
    std::string_view id;
    std::string_view name;
    std::optional<std::string_view> primary;  // absent: back to the servers DHCP assigns
    std::optional<std::string_view> secondary;
    std::string_view description;
};

// In the order the network page shows them.
inline constexpr std::array<DnsPreset, 6> DNS_PRESETS = {{
    {"dhcp", "Automatic (DHCP)", std::nullopt, std::nullopt,
     "Let your router / ISP assign DNS automatically."},
    {"cloudflare", "Cloudflare", "1.1.1.1", "1.0.0.1", "Fast, privacy-focused DNS by Cloudflare."},
    {"google", "Google DNS", "8.8.8.8", "8.8.4.4", "Reliable public DNS by Google."},
    {"quad9", "Quad9", "9.9.9.9", "149.112.112.112", "Security-focused DNS with malware blocking."},
    {"adguard", "AdGuard DNS", "94.140.14.14", "94.140.15.15", "DNS with ad & tracker filtering."},
    {"opendns", "OpenDNS", "208.67.222.222", "208.67.220.220", "Cisco OpenDNS public resolvers."},
}};

// The preset with that id, or nullptr.
const DnsPreset* find_dns_preset(std::string_view id);

inline constexpr std::chrono::seconds kCommandTimeout{25};

inline constexpr const char* kAdminRequiredMessage =
    "Administrator rights are required to change DNS settings.";
inline constexpr const char* kNoAdaptersMessage = "No active network adapters found.";

// Runs one system tool: `command` names the program first ("netsh", "powershell",
// "ipconfig"), then its arguments. True exactly when it exits with 0; the text is its output
// followed by its error output, trimmed, or why it could not be started or was stopped.
std::pair<bool, std::string> _run(const std::vector<std::string>& command,
                                  std::chrono::seconds timeout = kCommandTimeout);

// The names of the connected adapters, from `netsh interface show interface`, else (when netsh
// ran but listed none) from PowerShell's Get-NetAdapter. Empty when netsh fails.
std::vector<std::string> list_adapters();

struct AdapterListing {
    std::vector<std::string> names;  // as list_adapters
    // Set when a tool of the listing ran into its time-out ("netsh did not answer within
    // 25 s"): the adapters are then unknown rather than none.
    std::string problem;
};
AdapterListing read_adapters();

// What happened to one adapter.
struct AdapterOutcome {
    std::string adapter;
    bool success = false;  // the DHCP or primary command succeeded
    bool secondary_failed = false;
    std::string line;  // its part of the message
};

struct ApplyReport {
    bool success = false;  // at least one adapter was changed
    std::string message;   // the adapters' lines joined by "; ", or why nothing was run
    std::vector<AdapterOutcome> adapters;  // in the order they were changed
};

// Sets the preset on `adapter`, or on every listed adapter when `adapter` is empty, then
// flushes the resolver cache. Checks first, in order: the preset id, administrator rights
// (without them nothing is run), at least one adapter.
ApplyReport apply_dns_report(const std::string& preset_id, const std::string& adapter = {});

// The same as a pair (success, message).
std::pair<bool, std::string> apply_dns(const std::string& preset_id,
                                       const std::string& adapter = {});

// How an adapter's servers read now compare with a preset.
enum class DnsCheck {
    Matches,  // the preset's servers in order (for DHCP: the adapter has no fixed list)
    Differs,  // something else
    Unknown,  // the system did not tell
};

struct AdapterCheck {
    std::string adapter;
    DnsCheck result = DnsCheck::Unknown;
    std::optional<platform::AdapterDnsServers> now;  // what the system reported, when it did
    std::string line;                                // for example "Ethernet: now 1.1.1.1, 1.0.0.1"
};

// For each adapter of `report` that reported success: whether `servers` show the preset's
// servers on it. Empty for an unknown preset.
std::vector<AdapterCheck> check_dns_applied(const std::string& preset_id, const ApplyReport& report,
                                            const platform::DnsServerList& servers);
// The same with the servers read from the system now.
std::vector<AdapterCheck> check_dns_applied(const std::string& preset_id,
                                            const ApplyReport& report);

// The servers of one adapter for display: "1.1.1.1, 1.0.0.1"; "automatic" when DHCP assigns
// them, with the servers in parentheses when known; "none" for an empty list of unknown
// source; "unknown" without an entry.
std::string describe_dns_servers(const platform::AdapterDnsServers* entry);

}  // namespace keldo::dns
