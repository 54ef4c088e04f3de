/*
 * Applies a DNS preset to Windows network adapters through netsh and then judges whether the
 * servers read back agree with it. Applying resolves the preset id, requires administrator rights,
 * settles the adapter list, runs netsh for each adapter and flushes the resolver cache. The
 * outcomes gathered on the way form the report, which the later check takes as input, so applying
 * comes before checking. Commands pass through one runner that turns start failures, time-outs and
 * exit codes into a flag and a text instead of exceptions.
 */
#include "core/dns_presets.h"

#include <exception>

#include "core/admin_rights.h"
#include "core/text.h"
#include "platform/process_runner.h"

namespace keldo::dns {

namespace {

// Tool output is cut to this many characters inside a message line.
constexpr std::size_t kOutputCut = 120;

// No '\n' in the set: the text has already been cut at line feeds by lines_of before its fields
// are examined.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Changes A to Z alone and leaves other bytes as they are, so UTF-8 sequences survive and the
// process locale has no influence.
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Fields are separated by ASCII blanks only: a byte of a multi-byte character (the 0xA0 in the
// UTF-8 of "à", say) is never a separator, whatever the process locale.
std::vector<std::string_view> blank_separated_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        // Trailing blanks leave start at the end of the line with nothing after it; the test keeps
        // that from becoming an empty field. The views point into the caller's text and must not
        // outlive it.
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// The line after its first `count` blank-separated fields, trimmed. netsh prints four columns
// (administrative state, state, type, name) and only the last may hold blanks, so this is the
// name in every language.
std::string_view after_fields(std::string_view line, int count) {
    // With count 3, "Enabled  Connected  Dedicated  Wi-Fi 2" gives "Wi-Fi 2": three rounds skip
    // the columns, and the blank inside the name is kept. A line with too few fields runs i to the
    // end and gives an empty view.
    std::size_t i = 0;
    for (int field = 0; field < count; ++field) {
        while (i < line.size() && is_blank(line[i])) ++i;
        while (i < line.size() && !is_blank(line[i])) ++i;
    }
    while (i < line.size() && is_blank(line[i])) ++i;
    std::size_t end = line.size();
    while (end > i && is_blank(line[end - 1])) --end;
    return line.substr(i, end - i);
}

// Splits at '\n' and drops one '\r' before it, so "a\r\nb" gives "a" and "b". Text that ends in a
// line feed yields a last empty line, and empty text yields one empty line; callers skip lines
// without a name. The views refer to the text passed in.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        // The last line may have no line feed. Ending it at text.size() makes pos text.size() + 1
        // below, which stops the loop.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

// Compares whole fields rather than searching the line, because "disconnected" contains
// "connected". The state word is accepted in English and German; when no line passes,
// read_adapters turns to PowerShell.
bool counts_as_connected(std::string_view line) {
    for (auto field : blank_separated_fields(line)) {
        const std::string lower = ascii_lower(field);
        if (lower == "connected" || lower == "verbunden") return true;
    }
    return false;
}

// The first `limit` characters (not bytes: a character is never split) of UTF-8 text.
std::string first_characters(const std::string& text, std::size_t limit) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx. They are not counted, so a character
        // counts once, at its first byte.
        const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        if (!continuation) {
            // The cut falls just before the first byte of character limit + 1. With limit 1, "àb"
            // is cut at index 2, after both bytes of "à". Text of exactly limit characters is
            // returned whole.
            if (characters == limit) return text.substr(0, i);
            ++characters;
        }
    }
    return text;
}

std::string failure_line(const std::string& adapter, const std::string& output) {
    return adapter + ": failed (" + first_characters(output, kOutputCut) + ")";
}

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += separator;
        out += item;
    }
    return out;
}

// Maps the program name to the runner's enumeration, compared exactly and in lower case. A new
// command needs its program here, or run_command answers that it cannot be started.
std::optional<platform::Tool> tool_named(std::string_view program) {
    if (program == "netsh") return platform::Tool::Netsh;
    if (program == "powershell") return platform::Tool::PowerShell;
    if (program == "ipconfig") return platform::Tool::Ipconfig;
    if (program == "sc") return platform::Tool::Sc;
    return std::nullopt;
}

// Without a primary the preset means "back to DHCP" and one command does it. Otherwise the primary
// is set as the static server and the secondary added at index 2. The outcome carries both the
// success flag and the finished message line.
AdapterOutcome apply_to_adapter(const DnsPreset& preset, const std::string& adapter) {
    AdapterOutcome outcome;
    outcome.adapter = adapter;
    // The name travels inside the one argument that begins with "name=", so blanks in it stay
    // part of the name.
    const std::string name_arg = "name=" + adapter;
    if (!preset.primary) {
        auto [ok, output] =
            _run({"netsh", "interface", "ip", "set", "dns", name_arg, "source=dhcp"});
        outcome.success = ok;
        outcome.line = ok ? adapter + ": DHCP DNS restored" : failure_line(adapter, output);
        return outcome;
    }

    const std::string primary(*preset.primary);
    auto [ok, output] =
        _run({"netsh", "interface", "ip", "set", "dns", name_arg, "static", primary, "primary"});
    // The secondary is added whatever became of the primary; only the primary decides.
    std::optional<std::pair<bool, std::string>> second;
    // second is filled exactly when the preset has a secondary. The early return on a missing
    // secondary further down is what allows second to be dereferenced after it.
    if (preset.secondary) {
        second = _run({"netsh", "interface", "ip", "add", "dns", name_arg,
                       std::string(*preset.secondary), "index=2"});
    }
    // A failed secondary leaves success true and is recorded in secondary_failed instead, since
    // the primary is in place.
    outcome.success = ok;
    if (!ok) {
        outcome.line = failure_line(adapter, output);
        return outcome;
    }
    outcome.line = adapter + ": " + primary;
    if (!preset.secondary) return outcome;
    if (second->first) {
        outcome.line += " / " + std::string(*preset.secondary);
    } else {
        // Said in the line rather than hidden: the adapter then asks one server only.
        outcome.secondary_failed = true;
        outcome.line += " (secondary " + std::string(*preset.secondary) + " failed";
        if (!second->second.empty()) {
            outcome.line += ": " + first_characters(second->second, kOutputCut);
        }
        outcome.line += ")";
    }
    return outcome;
}

std::string servers_text(const std::vector<std::string>& servers) {
    return joined(servers, ", ");
}

}  // namespace

const DnsPreset* find_dns_preset(std::string_view id) {
    for (const auto& preset : DNS_PRESETS) {
        if (preset.id == id) return &preset;
    }
    return nullptr;
}

namespace {

// What _run tells, and whether the tool was stopped at its time-out.
struct CommandRun {
    bool ok = false;
    std::string text;
    // Kept apart from ok because read_adapters must tell a tool that gave no answer from one that
    // failed.
    bool timed_out = false;
};

// The first element names the program, the rest are its arguments. ok is true only when the tool
// started, finished in time and returned exit code 0.
CommandRun run_command(const std::vector<std::string>& command, std::chrono::seconds timeout) {
    // Must precede the call of front(), which is undefined on an empty vector.
    if (command.empty()) return {false, "no program to run"};
    const auto tool = tool_named(command.front());
    if (!tool) {
        return {false, command.front() + " cannot be started: it is not one of the system tools"};
    }
    platform::ProcessResult result;
    try {
        result = platform::process_runner()->run(
            *tool, std::vector<std::string>(command.begin() + 1, command.end()), timeout);
    } catch (const std::exception& e) {
        // A failure is an answer here, never an exception for the page or the tool.
        return {false, command.front() + " cannot be started: " + e.what()};
    }
    // Tested before started and the exit code, so a time-out is reported as such whatever the
    // other fields hold.
    if (result.timed_out) {
        return {false, result.failure, true};
    }
    if (!result.started) return {false, result.failure};
    // Output and error text are joined in both cases: read_adapters parses it after a success, and
    // the failure lines quote it after a failure.
    return {result.exit_code == 0, trimmed(result.out + result.err)};
}

}  // namespace

// Drops the time-out flag for callers to whom a stopped tool is just another failure.
std::pair<bool, std::string> _run(const std::vector<std::string>& command,
                                  std::chrono::seconds timeout) {
    CommandRun run = run_command(command, timeout);
    return {run.ok, std::move(run.text)};
}

// Asks netsh first and PowerShell only when netsh succeeded but no usable name was found. A netsh
// failure ends the search at once. problem is set for time-outs alone; after other failures it
// stays empty along with names.
AdapterListing read_adapters() {
    AdapterListing listing;
    // A tool stopped at its time-out says nothing about the adapters: they are unknown.
    const auto unanswered = [](const std::string& tool) {
        return tool + " did not answer within " + std::to_string(kCommandTimeout.count()) + " s";
    };
    const CommandRun netsh =
        run_command({"netsh", "interface", "show", "interface"}, kCommandTimeout);
    if (netsh.timed_out) listing.problem = unanswered("netsh");
    if (!netsh.ok) return listing;

    for (auto line : lines_of(netsh.text)) {
        if (!counts_as_connected(line)) continue;
        const std::string name(after_fields(line, 3));
        const std::string lower = ascii_lower(name);
        if (name.empty() || lower == "name" || lower == "interface" || lower == "loopback") {
            continue;
        }
        listing.names.push_back(name);
    }
    if (!listing.names.empty()) return listing;

    const CommandRun fallback = run_command({"powershell", "-NoProfile", "-Command",
                                             "Get-NetAdapter | Where-Object {$_.Status -eq 'Up'} | "
                                             "Select-Object -ExpandProperty Name"},
                                            kCommandTimeout);
    if (fallback.timed_out) listing.problem = unanswered("powershell");
    if (!fallback.ok) return listing;
    // PowerShell prints one bare name per line here, so the whole trimmed line is the name and no
    // columns are skipped.
    for (auto line : lines_of(fallback.text)) {
        std::string name = trimmed(line);
        if (!name.empty()) listing.names.push_back(std::move(name));
    }
    return listing;
}

std::vector<std::string> list_adapters() {
    return read_adapters().names;
}

// The checks run from cheapest to slowest, and each early return leaves success false and adapters
// empty. An empty adapter means all connected ones; a given name is used as it is, without listing
// adapters.
ApplyReport apply_dns_report(const std::string& preset_id, const std::string& adapter) {
    ApplyReport report;
    const DnsPreset* preset = find_dns_preset(preset_id);
    if (preset == nullptr) {
        report.message = "Unknown DNS preset: " + preset_id;
        return report;
    }
    if (!is_admin()) {
        report.message = kAdminRequiredMessage;
        return report;
    }
    const AdapterListing listing = adapter.empty() ? read_adapters() : AdapterListing{};
    const std::vector<std::string> adapters =
        adapter.empty() ? listing.names : std::vector<std::string>{adapter};
    if (adapters.empty()) {
        report.message = listing.problem.empty()
                             ? std::string(kNoAdaptersMessage)
                             : "The network adapters are unknown: " + listing.problem + ".";
        return report;
    }

    std::vector<std::string> lines;
    for (const auto& name : adapters) {
        AdapterOutcome outcome = apply_to_adapter(*preset, name);
        // One changed adapter is enough for overall success. With two adapters of which one fails,
        // the report is successful and its message still holds both lines.
        report.success = report.success || outcome.success;
        // The line is copied before the outcome is moved into the report on the next step; the
        // other order would read a moved-from string.
        lines.push_back(outcome.line);
        report.adapters.push_back(std::move(outcome));
    }
    // Cached answers of the old servers would hide the change for a while; the flush is a
    // courtesy, so its outcome does not matter.
    _run({"ipconfig", "/flushdns"});
    report.message = joined(lines, "; ");
    return report;
}

std::pair<bool, std::string> apply_dns(const std::string& preset_id, const std::string& adapter) {
    ApplyReport report = apply_dns_report(preset_id, adapter);
    return {report.success, std::move(report.message)};
}

// A null entry means that nothing was read for the adapter. Two assigned servers a and b give
// "automatic (a, b)"; any other source gives the bare list, or "none".
std::string describe_dns_servers(const platform::AdapterDnsServers* entry) {
    if (entry == nullptr) return "unknown";
    if (entry->source == platform::DnsSource::Automatic) {
        return entry->servers.empty() ? "automatic"
                                      : "automatic (" + servers_text(entry->servers) + ")";
    }
    return entry->servers.empty() ? "none" : servers_text(entry->servers);
}

// Compares a finished report with a server list the caller has read, without running any tool.
// Adapters whose change failed are skipped, so the result can be shorter than report.adapters. An
// unknown preset gives an empty result.
std::vector<AdapterCheck> check_dns_applied(const std::string& preset_id, const ApplyReport& report,
                                            const platform::DnsServerList& servers) {
    std::vector<AdapterCheck> checks;
    const DnsPreset* preset = find_dns_preset(preset_id);
    if (preset == nullptr) return checks;

    // Primary first, because the vectors are compared element by element: order and count matter.
    // If the secondary could not be added, the adapter holds [a] against the expected [a, b] and
    // the check says Differs.
    std::vector<std::string> expected;
    if (preset->primary) expected.emplace_back(*preset->primary);
    if (preset->secondary) expected.emplace_back(*preset->secondary);

    for (const auto& outcome : report.adapters) {
        if (!outcome.success) continue;
        AdapterCheck check;
        check.adapter = outcome.adapter;
        // A failed read and an adapter absent from a good read both end as null, but only the
        // first has an error text to append.
        const platform::AdapterDnsServers* entry =
            servers.ok ? servers.find(outcome.adapter) : nullptr;
        if (entry == nullptr) {
            check.result = DnsCheck::Unknown;
            check.line = outcome.adapter + ": its DNS servers could not be read" +
                         (servers.ok ? std::string() : " (" + servers.error + ")");
            checks.push_back(std::move(check));
            continue;
        }
        check.now = *entry;
        const std::string now = describe_dns_servers(entry);
        // A DHCP preset is judged by the source, since the assigned addresses cannot be known
        // beforehand. A source that is neither automatic nor static leaves check.result at its
        // initial value.
        if (!preset->primary) {
            if (entry->source == platform::DnsSource::Automatic) {
                check.result = DnsCheck::Matches;
            } else if (entry->source == platform::DnsSource::Static) {
                check.result = DnsCheck::Differs;
            }
        } else {
            // The same addresses handed out by DHCP do not count as the preset. A source that
            // could not be determined is still accepted when the servers are equal.
            const bool fixed = entry->source != platform::DnsSource::Automatic;
            check.result =
                fixed && entry->servers == expected ? DnsCheck::Matches : DnsCheck::Differs;
        }
        switch (check.result) {
            case DnsCheck::Matches: check.line = outcome.adapter + ": now " + now; break;
            case DnsCheck::Differs:
                check.line = outcome.adapter + ": reported success, but it now uses " + now +
                             (preset->primary ? ", not the preset's servers"
                                              : ", not servers assigned by DHCP");
                break;
            case DnsCheck::Unknown:
                check.line = outcome.adapter + ": now " + now +
                             " (whether they are assigned by DHCP is not known)";
                break;
        }
        checks.push_back(std::move(check));
    }
    return checks;
}

std::vector<AdapterCheck> check_dns_applied(const std::string& preset_id,
                                            const ApplyReport& report) {
    // Reading the servers takes a moment; without a changed adapter there is nothing to check.
    bool any_changed = false;
    // Success on at least one adapter is needed, as the other overload skips the failed ones and
    // would return nothing for them.
    for (const auto& outcome : report.adapters) any_changed = any_changed || outcome.success;
    if (find_dns_preset(preset_id) == nullptr || !any_changed) return {};
    return check_dns_applied(preset_id, report, platform::read_dns_servers());
}

}  // namespace keldo::dns
