/*
 * Fills a record of system facts from the platform layer, the registry and, for the graphics name,
 * a PowerShell fallback, and turns such a record into JSON. A refresh runs the gather steps in a
 * fixed order, each writing straight into the record's fields. A step reports a failure it cannot
 * bridge by throwing, which skips the steps after it; facts that can be done without get a
 * fallback value instead. Small helpers convert sizes, percentages and registry values, so that
 * the steps share one rounding and one way of reporting a failed read.
 */
#include "core/system_info.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <stdexcept>

#include "core/admin_rights.h"
#include "core/logging.h"
#include "core/text.h"
#include "platform/process_runner.h"
#include "platform/registry.h"
#include "platform/system_facts.h"

namespace keldo {

namespace {

constexpr const char* kVersionKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr const char* kProcessorKey = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
constexpr double kGiB = 1073741824.0;
constexpr auto kCpuSampleInterval = std::chrono::milliseconds(100);
constexpr auto kPowerShellTimeout = std::chrono::seconds(8);

// A failure that ends the refresh; its text goes into the one error log line.
class GatherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::shared_ptr<spdlog::logger> log() {
    return get_logger("SystemInfo");
}

// Halves round away from zero, as std::round does: 15.874 with 2 decimals is scaled to 1587.4,
// rounded to 1587 and returned as 15.87.
double rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// 8,000,000,000 bytes are 7.4506 GiB and come back as 7.45.
double gib(std::uint64_t bytes, int decimals = 2) {
    return rounded(static_cast<double>(bytes) / kGiB, decimals);
}

// part ÷ whole × 100 with one decimal; a whole of 0 gives 0.0.
double percent_of(double part, double whole) {
    // Dividing 0 by 0 would put a NaN into the record.
    if (whole == 0.0) return 0.0;
    return rounded(part / whole * 100.0, 1);
}

// A registry value as text: strings as stored, numbers in decimal.
std::optional<std::string> value_text(const platform::RegQuery& query, std::string* error) {
    // The code stands in for an empty message, so a failed read leaves a text that can be logged.
    if (const auto* failure = std::get_if<platform::RegError>(&query)) {
        *error =
            failure->message.empty() ? "error " + std::to_string(failure->code) : failure->message;
        return std::nullopt;
    }
    const auto& data = std::get<platform::RegData>(query);
    // On success `error` keeps whatever it held, so a caller must test the optional and not the
    // text.
    switch (data.type) {
        case platform::kRegSz:
        case platform::kRegExpandSz: return data.text;
        case platform::kRegDword:
        case platform::kRegQword: return std::to_string(data.number);
        default: *error = "the value is not text (type " + std::to_string(data.type) + ")";
    }
    return std::nullopt;
}

std::optional<std::string> read_machine_text(const std::string& path, const std::string& name,
                                             std::string* error) {
    return value_text(platform::registry()->query_value(platform::RootKey::LocalMachine, path, name),
                      error);
}

// The integer before the first full stop of a build text ("22631.2861" gives 22631); 0 when
// that part is not a number.
long long build_number(const std::string& build) {
    // Without a full stop, find gives npos and substr takes the whole text.
    const std::string head = trimmed(build.substr(0, build.find('.')));
    const char* begin = head.data();
    // std::from_chars accepts a leading minus but no plus, so a plus is stepped over by hand.
    if (!head.empty() && head.front() == '+') ++begin;
    long long number = 0;
    const auto [end, ec] = std::from_chars(begin, head.data() + head.size(), number);
    // The digits must reach the end of the text: "22631a" stops before the "a" and gives 0. On
    // overflow from_chars still moves past all the digits, so a number that is too long passes
    // this test and is handled by the range check below. An empty text or a lone "+" is caught by
    // begin == end.
    if (end != head.data() + head.size() || begin == end) return 0;
    // Digits beyond the range are still a (very large, or very negative) number.
    if (ec == std::errc::result_out_of_range) {
        return head.front() == '-' ? std::numeric_limits<long long>::min()
                                   : std::numeric_limits<long long>::max();
    }
    if (ec != std::errc()) return 0;
    return number;
}

// Windows 11 still calls itself "Windows 10" in ProductName; its builds start at 22000.
std::string corrected_product_name(const std::string& product, long long build) {
    // A build text that is not a number arrives here as 0 and so leaves the name alone.
    if (build < 22000) return product;
    std::string name = product;
    const std::string old_name = "Windows 10";
    // "Windows 10 Pro" with build 22631 becomes "Windows 11 Pro". Both names are 10 characters
    // long, so the search resumes just behind the replaced text.
    for (std::size_t at = name.find(old_name); at != std::string::npos;
         at = name.find(old_name, at + 10)) {
        name.replace(at, old_name.size(), "Windows 11");
    }
    if (name.find("Windows 11") == std::string::npos) return "Windows 11";
    return name;
}

// A text without a line break comes back whole, because find_first_of then gives npos.
std::string first_line(const std::string& text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

}  // namespace

Json VolumeEntry::to_dict() const {
    Json entry = Json::object();
    entry["device"] = device;
    entry["mountpoint"] = mountpoint;
    entry["fstype"] = fstype;
    entry["total_gb"] = total_gb;
    entry["used_gb"] = used_gb;
    entry["free_gb"] = free_gb;
    entry["percent"] = percent;
    return entry;
}

void SystemInfo::refresh() {
    try {
        _gather_os();
        _gather_cpu();
        _gather_ram();
        _gather_gpu();
        _gather_storage();
        _gather_network();
        // The qualified name picks the free function; the bare one would find the member being
        // assigned.
        is_admin = keldo::is_admin();
        boot_time = _format_boot_time();
    } catch (const std::exception& e) {
        // Fetching the logger or writing the line may itself throw; that is swallowed here so that
        // nothing leaves refresh.
        try {
            log()->error("Error gathering system info: {}", e.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            log()->error("Error gathering system info: {}", "unknown error");
        } catch (...) {
        }
    }
}

// Gathering failures stay inside refresh, so the caller gets a record in any case, with defaults
// in the fields that were not reached.
SystemInfo SystemInfo::gather() {
    SystemInfo info;
    info.refresh();
    return info;
}

// The platform's own facts are read before the registry, so that a registry failure does not lose
// them. A std::exception from any of these reads ends in the plainer release text below and does
// not end the refresh.
void SystemInfo::_gather_os() {
    auto& facts = platform::system_facts();
    try {
        architecture = facts.architecture();
        hostname = facts.host_name();
        username = os_get_username();

        std::string error;
        const auto reg = platform::registry();
        const platform::RegStatus opened =
            reg->open_key(platform::RootKey::LocalMachine, kVersionKey);
        if (opened != platform::RegStatus::Ok) {
            throw GatherError(std::string("HKEY_LOCAL_MACHINE\\") + kVersionKey +
                              (opened == platform::RegStatus::NotFound ? " does not exist"
                               : opened == platform::RegStatus::AccessDenied
                                   ? ": access denied"
                                   : " cannot be opened"));
        }
        const auto build = read_machine_text(kVersionKey, "CurrentBuild", &error);
        if (!build) throw GatherError(error);
        windows_build = *build;
        // The edition is optional and becomes empty when it cannot be read, whereas a missing
        // build or product name throws and leads to the fallback.
        windows_edition = read_machine_text(kVersionKey, "EditionID", &error).value_or("");
        const auto product = read_machine_text(kVersionKey, "ProductName", &error);
        if (!product) throw GatherError(error);
        windows_version = corrected_product_name(*product, build_number(windows_build));
    } catch (const std::exception& e) {
        log()->debug("Could not read detailed Windows version: {}", e.what());
        const platform::OsRelease os = facts.os_release();
        // Only the version is replaced here. Build and edition keep what was read before the
        // failure, or else their previous values.
        windows_version = os.system + " " + os.release;
    }
}

// Core counts and clock are optional and fall back to 0; only the usage sample is required.
void SystemInfo::_gather_cpu() {
    auto& facts = platform::system_facts();
    cpu_cores_physical = static_cast<int>(facts.physical_core_count().value_or(0));
    cpu_cores_logical = static_cast<int>(facts.logical_processor_count().value_or(0));
    cpu_freq_mhz = facts.current_clock_mhz().value_or(0.0);
    const auto usage = facts.processor_use_percent(kCpuSampleInterval);
    // Ends the whole refresh: the counts and the clock above are already new, while the processor
    // name and the later steps keep their previous values.
    if (!usage) throw GatherError(usage.error);
    cpu_usage_percent = rounded(*usage.value, 1);
    cpu_name = _get_cpu_name();
}

std::string SystemInfo::_get_cpu_name() {
    std::string error;
    // The failure text is dropped, because the processor identifier is the next source and
    // "Unknown CPU" the last.
    if (const auto name = read_machine_text(kProcessorKey, "ProcessorNameString", &error)) {
        return trimmed(*name);
    }
    std::string identifier = platform::system_facts().processor_identifier();
    return identifier.empty() ? "Unknown CPU" : identifier;
}

void SystemInfo::_gather_ram() {
    const auto memory = platform::system_facts().memory();
    if (!memory) throw GatherError(memory.error);
    const std::uint64_t total = memory.value->total_bytes;
    const std::uint64_t available = memory.value->available_bytes;
    ram_total_gb = gib(total);
    ram_available_gb = gib(available);
    // Subtracting as doubles keeps an available figure above the total from wrapping round to a
    // huge unsigned number. With 16 GiB in total and 6 GiB available the result is 62.5.
    ram_used_percent = percent_of(static_cast<double>(total) - static_cast<double>(available),
                                  static_cast<double>(total));
}

// Takes the first controller reported and asks PowerShell only when the query fails or lists none.
// That second route yields a name alone, so gpu_driver then keeps its previous value.
void SystemInfo::_gather_gpu() {
    const auto controllers = platform::system_facts().video_controllers();
    if (controllers && !controllers.value->empty()) {
        const auto& first = controllers.value->front();
        gpu_name = first.name.empty() ? "Unknown GPU" : first.name;
        gpu_driver = first.driver_version;
        return;
    }
    // An empty list is not a failure, so it goes on to PowerShell without a log line.
    if (!controllers) log()->debug("WMI GPU query failed: {}", controllers.error);
    try {
        const auto result = platform::process_runner()->run(
            platform::Tool::PowerShell,
            {"-NoProfile", "-Command", "(Get-CimInstance Win32_VideoController).Name"},
            kPowerShellTimeout);
        if (!result.started || result.timed_out) {
            log()->debug("PowerShell GPU query failed: {}", result.failure);
            gpu_name = "Unknown GPU";
            return;
        }
        const std::string output = trimmed(result.out);
        // A run with another exit code, or without output, leaves the previous name in place. The
        // command prints one name per line, and keeping the first matches the choice made above.
        if (result.exit_code == 0 && !output.empty()) gpu_name = first_line(output);
    } catch (const std::exception& e) {
        log()->debug("PowerShell GPU query failed: {}", e.what());
        gpu_name = "Unknown GPU";
    }
}

void SystemInfo::_gather_storage() {
    // Emptied before the query, so a failed query leaves no volumes from an earlier refresh
    // behind.
    storage.clear();
    auto& facts = platform::system_facts();
    const auto volumes = facts.volumes();
    if (!volumes) throw GatherError(volumes.error);
    for (const auto& volume : *volumes.value) {
        // Optical drives, and drives without a medium (no file system).
        if (volume.options.find("cdrom") != std::string::npos || volume.fstype.empty()) continue;
        const auto usage = facts.volume_usage(volume.mountpoint);
        // A volume whose sizes cannot be read is left out alone; the others are still listed.
        if (!usage) continue;
        const std::uint64_t total = usage.value->total_bytes;
        const std::uint64_t free = usage.value->free_bytes;
        // The sizes are unsigned, so free space above the total would wrap round; it counts as
        // nothing used.
        const std::uint64_t used = free < total ? total - free : 0;
        // The percentage comes from the byte counts and not from the rounded GiB figures, which
        // would add their rounding error on small volumes.
        storage.push_back({volume.device, volume.mountpoint, volume.fstype, gib(total), gib(used),
                           gib(free),
                           percent_of(static_cast<double>(used), static_cast<double>(total))});
    }
}

void SystemInfo::_gather_network() {
    network_adapters.clear();
    try {
        const auto interfaces = platform::system_facts().network_interfaces();
        // The list was cleared above, so a failed query leaves it empty, and the refresh goes on.
        if (!interfaces) return;
        for (const auto& adapter : *interfaces.value) {
            // The loopback is known by its type; the name test also covers a system that
            // reports it as an ordinary interface.
            if (adapter.loopback || adapter.name.rfind("Loopback", 0) == 0) continue;
            for (const auto& address : adapter.addresses) {
                if (address.family != platform::AddressFamily::IPv4) continue;
                network_adapters.push_back(adapter.name + ": " + address.address);
                // One line per adapter is enough: the first IPv4 address wins, and an adapter
                // without one is not listed.
                break;
            }
        }
    } catch (...) {
        // What was collected so far stays.
    }
}

std::string SystemInfo::_format_boot_time() {
    try {
        const auto boot = platform::system_facts().boot_time();
        if (!boot) return "Unknown";
        const std::time_t seconds = std::chrono::system_clock::to_time_t(*boot.value);
        // Both conversions below write into this local buffer and not into the shared one of
        // std::localtime, so records can be refreshed on several threads. They take their
        // arguments in opposite order and report failure differently.
        std::tm local{};
#ifdef _WIN32
        if (localtime_s(&local, &seconds) != 0) return "Unknown";
#else
        if (localtime_r(&seconds, &local) == nullptr) return "Unknown";
#endif
        // A four-digit year needs 19 characters and the terminator. If the text did not fit,
        // strftime would return 0 and leave the contents unspecified, hence the test.
        char text[32];
        if (std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local) == 0) return "Unknown";
        return text;
    } catch (...) {
        return "Unknown";
    }
}

// Only reads the fields and gathers nothing, so a record that was never refreshed gives its
// defaults, such as "Unknown" for gpu_name.
Json SystemInfo::to_dict() const {
    Json volumes = Json::array();
    for (const auto& volume : storage) volumes.push_back(volume.to_dict());
    Json adapters = Json::array();
    for (const auto& line : network_adapters) adapters.push_back(line);

    Json dict = Json::object();
    dict["windows_version"] = windows_version;
    dict["windows_build"] = windows_build;
    dict["windows_edition"] = windows_edition;
    dict["architecture"] = architecture;
    dict["hostname"] = hostname;
    dict["username"] = username;
    dict["cpu_name"] = cpu_name;
    dict["cpu_cores_physical"] = cpu_cores_physical;
    dict["cpu_cores_logical"] = cpu_cores_logical;
    dict["cpu_freq_mhz"] = cpu_freq_mhz;
    dict["cpu_usage_percent"] = cpu_usage_percent;
    dict["ram_total_gb"] = ram_total_gb;
    dict["ram_available_gb"] = ram_available_gb;
    dict["ram_used_percent"] = ram_used_percent;
    dict["gpu_name"] = gpu_name;
    dict["gpu_driver"] = gpu_driver;
    dict["storage"] = std::move(volumes);
    dict["network_adapters"] = std::move(adapters);
    dict["is_admin"] = is_admin;
    dict["boot_time"] = boot_time;
    return dict;
}

std::string os_get_username() {
    auto& facts = platform::system_facts();
    // A successful query is final, even if the name it gives is empty; the variables are read only
    // after a failed one.
    if (const auto name = facts.account_name()) return *name.value;
    for (const char* variable : {"LOGNAME", "USER", "LNAME", "USERNAME"}) {
        if (auto value = facts.environment_variable(variable); value && !value->empty()) {
            return *value;
        }
    }
    return {};
}

}  // namespace keldo
