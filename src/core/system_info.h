#pragma once

// A snapshot of facts about the operating system, the hardware and the current user, for the
// dashboard and the command-line tool.
//
// Threads: a record has no threads and no locks of its own. `refresh` blocks its caller for at
// least 0.1 s (the processor sampling), plus the WMI query, plus up to 8 s when the graphics
// name falls back to PowerShell, so an interface gathers on a worker thread into a fresh
// record (`SystemInfo::gather()`) and hands that record over when it is complete. Different
// records may be refreshed on different threads at the same time.

#include <string>
#include <vector>

#include "core/json.h"

namespace keldo {

// One listed volume. GiB means 1,073,741,824 bytes.
struct VolumeEntry {
    std::string device;      // the drive root, such as "C:\"
    std::string mountpoint;  // the drive root
    std::string fstype;      // never empty
    double total_gb = 0.0;   // 2 decimals
    double used_gb = 0.0;    // total − free, 2 decimals
    double free_gb = 0.0;    // 2 decimals
    double percent = 0.0;    // used ÷ total × 100, 1 decimal; 0.0 for a volume of size 0

    // The mapping with the keys in this order.
    Json to_dict() const;

    friend bool operator==(const VolumeEntry&, const VolumeEntry&) = default;
};

class SystemInfo {
public:
    // The fields, in the order of to_dict.
    std::string windows_version;
    std::string windows_build;
    std::string windows_edition;
    std::string architecture;
    std::string hostname;
    std::string username;
    std::string cpu_name;
    int cpu_cores_physical = 0;
    int cpu_cores_logical = 0;
    double cpu_freq_mhz = 0.0;
    double cpu_usage_percent = 0.0;
    double ram_total_gb = 0.0;
    double ram_available_gb = 0.0;
    double ram_used_percent = 0.0;
    std::string gpu_name = "Unknown";
    std::string gpu_driver;
    std::vector<VolumeEntry> storage;
    std::vector<std::string> network_adapters;  // "name: first IPv4 address"
    bool is_admin = false;
    std::string boot_time;  // "%Y-%m-%d %H:%M:%S" local time, or "Unknown"

    // Gathers every field again. Never fails outward: a step that fails ends the refresh
    // with one error log line, and the fields it did not reach keep their previous values.
    void refresh();

    // Every field by name, in field order.
    Json to_dict() const;

    // A fresh record, refreshed once.
    static SystemInfo gather();

private:
    void _gather_os();
    void _gather_cpu();
    std::string _get_cpu_name();
    void _gather_ram();
    void _gather_gpu();
    void _gather_storage();
    void _gather_network();
    std::string _format_boot_time();
};

// The account name of the user who runs the program, as the operating system reports it; if
// that query fails, the first non-empty of the environment variables LOGNAME, USER, LNAME and
// USERNAME; empty when none is set.
std::string os_get_username();

}  // namespace keldo
