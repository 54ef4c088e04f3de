// info: the facts about this machine that the dashboard shows, read afresh.

#include <cstdio>

#include "cli/commands.h"
#include "cli/text_table.h"
#include "cli/usage_error.h"
#include "core/system_info.h"

namespace keldo::cli {

namespace {

// An em dash, shown in the table where a value is missing.
constexpr const char* kNone = "\u2014";

std::string or_none(const std::string& text) {
    return text.empty() ? kNone : text;
}

// Rounds to the given number of decimals and keeps trailing zeros, so fixed(15.96, 1) gives
// "16.0". snprintf cuts off at 63 characters rather than writing past the buffer.
std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}

// A volume reads like "C:  NTFS  100.00 GB, 40.00 GB used, 60.00 GB free (40.0%)". The percentage
// is taken from the entry, not worked out from the sizes.
std::string volume_line(const VolumeEntry& v) {
    return v.device + "  " + v.fstype + "  " + fixed(v.total_gb, 2) + " GB, " +
           fixed(v.used_gb, 2) + " GB used, " + fixed(v.free_gb, 2) + " GB free (" +
           fixed(v.percent, 1) + "%)";
}

// One row per value; a list gets one row per entry, its label on the first.
void add_list(TextTable& table, const std::string& label, const std::vector<std::string>& items) {
    // An empty list still gets a row, so its label does not vanish from the table.
    if (items.empty()) {
        table.add_row({label, kNone});
        return;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        table.add_row({i == 0 ? label : "", items[i]});
    }
}

void print_record(std::ostream& out, const SystemInfo& info) {
    TextTable table;
    table.add_row({"Windows version", or_none(info.windows_version)});
    table.add_row({"Windows build", or_none(info.windows_build)});
    table.add_row({"Edition", or_none(info.windows_edition)});
    table.add_row({"Architecture", or_none(info.architecture)});
    table.add_row({"Host name", or_none(info.hostname)});
    table.add_row({"User", or_none(info.username)});
    table.add_row({"Processor", or_none(info.cpu_name)});
    table.add_row({"Cores", std::to_string(info.cpu_cores_physical) + " physical, " +
                                std::to_string(info.cpu_cores_logical) + " logical"});
    // A clock of zero counts as not known and shows the dash instead of "0 MHz".
    table.add_row(
        {"Clock", info.cpu_freq_mhz > 0.0 ? fixed(info.cpu_freq_mhz, 0) + " MHz" : kNone});
    table.add_row({"Processor use", fixed(info.cpu_usage_percent, 1) + "%"});
    // Without a total the available and used figures mean nothing, so one dash replaces the whole
    // cell.
    table.add_row({"Memory", info.ram_total_gb > 0.0
                                 ? fixed(info.ram_total_gb, 2) + " GB, " +
                                       fixed(info.ram_available_gb, 2) + " GB available (" +
                                       fixed(info.ram_used_percent, 1) + "% used)"
                                 : kNone});
    table.add_row({"Graphics", or_none(info.gpu_name)});
    table.add_row({"Graphics driver", or_none(info.gpu_driver)});
    std::vector<std::string> volumes;
    for (const auto& v : info.storage) volumes.push_back(volume_line(v));
    add_list(table, "Storage", volumes);
    add_list(table, "Network", info.network_adapters);
    table.add_row({"Administrator", info.is_admin ? "yes" : "no"});
    table.add_row({"Boot time", or_none(info.boot_time)});
    table.print(out);
}

}  // namespace

// Arguments are checked before the connection, so a usage error does not touch the system, and the
// connection comes before gather(), which reads the facts.
int run_info(CommandContext& ctx, const std::vector<std::string>& args) {
    const auto parsed = ParsedArguments::parse("info", args, {{"--json", false}});
    if (parsed.help()) {
        ctx.out << help_text("info");
        return kExitOk;
    }
    if (!parsed.positionals().empty()) {
        throw UsageError("unexpected argument '" + parsed.positionals().front() + "' for 'info'");
    }
    if (!ctx.connect_system()) {
        return kExitFailed;
    }

    const SystemInfo info = SystemInfo::gather();
    // The JSON comes straight from the record and bypasses the table's wording, so the dash and
    // the rounding done here do not appear in it.
    if (parsed.flag("--json")) {
        ctx.print_json(info.to_dict());
    } else {
        print_record(ctx.out, info);
    }
    // Facts that stayed empty do not affect the status; they show up in the output alone.
    return kExitOk;
}

}  // namespace keldo::cli
