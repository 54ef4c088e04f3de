// dns: the DNS presets, the active adapters and the servers they use; dns apply switches them.

#include "cli/commands.h"
#include "cli/text_table.h"
#include "cli/usage_error.h"
#include "core/admin_rights.h"
#include "core/dns_presets.h"

namespace keldo::cli {

namespace {

// Joins the ids in table order with commas, for the usage errors that list the valid choices.
std::string preset_ids() {
    std::string ids;
    for (const auto& p : dns::DNS_PRESETS) ids += (ids.empty() ? "" : ", ") + std::string(p.id);
    return ids;
}

// A missing text becomes JSON null, so the key stays in the object and a script can tell "not set"
// from an empty string.
Json optional_text(const std::optional<std::string_view>& text) {
    return text ? Json(std::string(*text)) : Json(nullptr);
}

// A preset without a primary server reads "automatic"; with both servers it reads "A / B", and
// with the primary alone just "A".
std::string addresses(const dns::DnsPreset& p) {
    if (!p.primary) return "automatic";
    return std::string(*p.primary) + (p.secondary ? " / " + std::string(*p.secondary) : "");
}

std::string source_word(platform::DnsSource source) {
    switch (source) {
        case platform::DnsSource::Automatic: return "automatic";
        case platform::DnsSource::Static: return "static";
        case platform::DnsSource::Unknown: break;
    }
    // Reached for Unknown and for a value outside the enum, as the switch has no default.
    return "unknown";
}

Json servers_json(const platform::AdapterDnsServers* entry) {
    // Null here means that no entry was found for the adapter. An entry whose source could not be
    // told gives an object with source "unknown" instead.
    if (entry == nullptr) return nullptr;
    return {{"dns_servers", entry->servers}, {"source", source_word(entry->source)}};
}

char ascii_lower(char c) {
    // Shifts A to Z alone and leaves other bytes as they are, so the bytes of a UTF-8 letter
    // outside ASCII stay intact and the locale plays no part.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_name(const std::string& a, const std::string& b) {
    // Equal lengths are settled first, which keeps b[i] in range in the loop below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

// The listed adapter `wanted` names, exactly or but for letter case; empty when none does.
std::string listed_adapter(const std::vector<std::string>& adapters, const std::string& wanted) {
    // Exact matches get a full pass of their own. With "lan" and "LAN" both listed, asking for
    // "LAN" finds the second, though the first would match but for case.
    for (const auto& a : adapters) {
        if (a == wanted) return a;
    }
    for (const auto& a : adapters) {
        // Returns the listing's spelling, not the user's: "WI-FI" typed for an adapter listed as
        // "Wi-Fi" yields "Wi-Fi".
        if (same_name(a, wanted)) return a;
    }
    return {};
}

// Reads adapters and DNS servers separately and joins them by adapter name. A failure to read
// either one becomes part of the listing and leaves the status at kExitOk; a failed connection is
// what gives kExitFailed.
int list_dns(CommandContext& ctx, bool json) {
    if (!ctx.connect_system()) return kExitFailed;
    const dns::AdapterListing listing = dns::read_adapters();
    const std::vector<std::string>& adapters = listing.names;
    const platform::DnsServerList servers = platform::read_dns_servers();
    const platform::AdapterDnsServers* shared = nullptr;
    for (const auto& entry : servers.adapters) {
        // An entry without an adapter name stands for servers that hold for every adapter. The
        // pointer leads into servers, so that list has to stay alive and unchanged until the
        // output is done.
        if (entry.adapter.empty()) shared = &entry;
    }

    if (json) {
        Json presets = Json::array();
        for (const auto& p : dns::DNS_PRESETS) {
            presets.push_back({{"id", std::string(p.id)},
                               {"name", std::string(p.name)},
                               {"primary", optional_text(p.primary)},
                               {"secondary", optional_text(p.secondary)},
                               {"description", std::string(p.description)}});
        }
        Json active = Json::array();
        for (const auto& a : adapters) {
            Json entry = {{"name", a}, {"now", servers_json(servers.find(a))}};
            active.push_back(std::move(entry));
        }
        // The two error fields are null when the reading went well, which lets a script tell an
        // empty adapter list from one that could not be read.
        ctx.print_json(
            {{"presets", presets},
             {"adapters", active},
             {"adapters_error", listing.problem.empty() ? Json(nullptr) : Json(listing.problem)},
             {"shared", servers_json(shared)},
             {"dns_servers_error", servers.ok ? Json(nullptr) : Json(servers.error)}});
        return kExitOk;
    }

    ctx.out << "Presets:\n";
    TextTable table;
    for (const auto& p : dns::DNS_PRESETS) {
        table.add_row({"  " + std::string(p.id), std::string(p.name), addresses(p)});
    }
    table.print(ctx.out);
    // An empty list has two meanings: with a problem noted the adapters are unknown, without one
    // there are none.
    if (adapters.empty() && !listing.problem.empty()) {
        ctx.out << "\nActive adapters: unknown (" << printable(listing.problem) << ")\n";
    } else if (adapters.empty()) {
        ctx.out << "\nActive adapters: none detected\n";
    } else {
        ctx.out << "\nActive adapters and their DNS servers:\n";
        TextTable rows;
        for (const auto& a : adapters) {
            rows.add_row({"  " + a, dns::describe_dns_servers(servers.find(a))});
        }
        rows.print(ctx.out);
    }
    if (shared != nullptr) {
        ctx.out << "\nDNS servers of every adapter: "
                << printable(dns::describe_dns_servers(shared)) << '\n';
    }
    if (!servers.ok) {
        ctx.out << "\nThe DNS servers in use are unknown: " << printable(servers.error) << '\n';
    }
    return kExitOk;
}

// These words are the values of "check" in the JSON output, so scripts may depend on their
// spelling.
const char* check_word(dns::DnsCheck check) {
    switch (check) {
        case dns::DnsCheck::Matches: return "matches";
        case dns::DnsCheck::Differs: return "differs";
        case dns::DnsCheck::Unknown: break;
    }
    return "unknown";
}

// Works in a fixed order: check the words, connect, settle the adapter, apply, then read back what
// took effect. Usage errors come before the connection, so a mistyped preset touches nothing.
int apply_preset(CommandContext& ctx, const std::string& preset_id,
                 const std::optional<std::string>& adapter_option, bool json) {
    if (dns::find_dns_preset(preset_id) == nullptr) {
        throw UsageError("unknown DNS preset '" + preset_id + "' (one of " + preset_ids() + ")");
    }
    // An empty name has to be refused here, because below an empty adapter means that no option
    // was given and the preset goes to the active adapters in general.
    if (adapter_option && adapter_option->empty()) {
        throw UsageError("'--adapter' needs an adapter name");
    }
    if (!ctx.connect_system()) return kExitFailed;

    // A name from the command line reaches netsh only when the listing knows it, so the
    // command carries an adapter's own name and never other text.
    std::string adapter;
    if (adapter_option && is_admin()) {
        const dns::AdapterListing active = dns::read_adapters();
        adapter = listed_adapter(active.names, *adapter_option);
        // Stops before anything is applied; going on with the empty name would drop the
        // restriction to one adapter.
        if (adapter.empty()) {
            std::string names;
            for (const auto& a : active.names) names += (names.empty() ? "" : ", ") + a;
            // With no names to offer, the message says "none detected", or "unknown" and the
            // reason when the listing itself failed.
            if (names.empty()) {
                names = active.problem.empty() ? "none detected" : "unknown, " + active.problem;
            }
            ctx.print_error("no active adapter is named '" + *adapter_option +
                            "' (active: " + names + "); nothing was changed");
            return kExitFailed;
        }
    } else if (adapter_option) {
        adapter = *adapter_option;  // only for the rights message: nothing is run without them
    }

    const dns::ApplyReport report = dns::apply_dns_report(preset_id, adapter);
    // Has to follow the apply call, since it takes that call's report and tells how the servers
    // stand afterwards.
    const std::vector<dns::AdapterCheck> checks = dns::check_dns_applied(preset_id, report);
    // The status follows the apply report alone; a check that says "differs" is shown but does not
    // change it.
    const int status = report.success ? kExitOk : kExitFailed;

    if (json) {
        Json list = Json::array();
        for (const auto& outcome : report.adapters) {
            // The three check fields start as null and stay so for an adapter without a check,
            // which keeps the same keys in each entry.
            Json entry = {{"name", outcome.adapter},
                          {"success", outcome.success},
                          {"secondary_failed", outcome.secondary_failed},
                          {"line", outcome.line},
                          {"check", nullptr},
                          {"check_line", nullptr},
                          {"now", nullptr}};
            for (const auto& check : checks) {
                // Checks are matched by adapter name rather than by position, so the two lists
                // need not have the same length or order.
                if (check.adapter != outcome.adapter) continue;
                entry["check"] = check_word(check.result);
                entry["check_line"] = check.line;
                entry["now"] = check.now ? servers_json(&*check.now) : Json(nullptr);
            }
            list.push_back(std::move(entry));
        }
        ctx.print_json({{"preset", preset_id},
                        {"success", report.success},
                        {"message", report.message},
                        {"adapters", list}});
        return status;
    }

    // Without a single outcome there are no lines to print, so the report's overall message goes
    // to the error stream.
    if (report.adapters.empty()) {
        ctx.print_error(report.message);
        return status;
    }
    // The lines carry adapter names and netsh's own words: escaped as the listing's are, so
    // neither can move the cursor, retitle the terminal or forge a line.
    for (const auto& outcome : report.adapters) ctx.out << printable(outcome.line) << '\n';
    if (!checks.empty()) {
        ctx.out << "\nAfterwards:\n";
        for (const auto& check : checks) ctx.out << "  " << printable(check.line) << '\n';
    }
    return status;
}

}  // namespace

int run_dns(CommandContext& ctx, const std::vector<std::string>& args) {
    const auto parsed =
        ParsedArguments::parse("dns", args, {{"--json", false}, {"--adapter", true}});
    // Help is answered before the other words are looked at, so "dns nonsense --help" prints the
    // text once parsing has succeeded.
    if (parsed.help()) {
        ctx.out << help_text("dns");
        return kExitOk;
    }
    const auto& words = parsed.positionals();
    if (words.empty()) {
        // The listing has no use for an adapter name, so the option is refused rather than
        // silently ignored.
        if (parsed.value("--adapter")) {
            throw UsageError("'--adapter' is for 'dns apply' only");
        }
        return list_dns(ctx, parsed.flag("--json"));
    }
    if (words.front() != "apply") {
        throw UsageError("unexpected argument '" + words.front() + "' for 'dns'");
    }
    if (words.size() < 2) {
        throw UsageError("'dns apply' needs a preset id (one of " + preset_ids() + ")");
    }
    // Past this check there are exactly two words, "apply" and the preset id in words[1]. For "dns
    // apply google x" the error names x, which is words[2].
    if (words.size() > 2) {
        throw UsageError("unexpected argument '" + words[2] + "' for 'dns apply'");
    }
    return apply_preset(ctx, words[1], parsed.value("--adapter"), parsed.flag("--json"));
}

}  // namespace keldo::cli
