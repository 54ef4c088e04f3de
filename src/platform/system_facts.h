#pragma once

// Facts about the machine and the account the program runs under: names, processor, memory,
// volumes, network interfaces, boot time and the graphics controller. Errors are values;
// nothing here throws.
//
// The facts are raw: the backend lists what the system reports and the caller decides what to
// show (which volumes, which interfaces, the rounding).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace keldo::platform {

// The answer to a query that can fail: the value, or why there is none.
template <typename T>
struct Fact {
    std::optional<T> value;
    std::string error;  // why there is no value; empty when there is one

    static Fact of(T v) { return Fact{std::move(v), {}}; }
    static Fact failed(std::string why) { return Fact{std::nullopt, std::move(why)}; }
    explicit operator bool() const { return value.has_value(); }
};

// The operating system's name and release as the platform names them: "Windows" and "10",
// or "Linux" and the kernel release.
struct OsRelease {
    std::string system;
    std::string release;
};

struct MemoryFigures {
    std::uint64_t total_bytes = 0;      // physical memory
    std::uint64_t available_bytes = 0;  // what can be handed to programs without swapping
};

// One mounted volume on a physical device. Network shares, RAM disks and drives of unknown
// type are never listed; optical drives and drives without a medium are (the caller skips
// them by `options` and `fstype`).
struct VolumeFacts {
    std::string device;      // "C:\" on Windows, "/dev/sda1" on Linux
    std::string mountpoint;  // where its files are reached: the drive root, or the mount folder
    std::string fstype;      // "NTFS", "ext4"; empty when the drive holds no medium
    // Comma-separated: "rw" or "ro", then on Windows the drive type ("fixed", "removable",
    // "cdrom"); on Linux the mount options.
    std::string options;
};

struct VolumeUsage {
    std::uint64_t total_bytes = 0;
    std::uint64_t free_bytes = 0;
};

enum class AddressFamily { IPv4, IPv6 };

struct InterfaceAddress {
    AddressFamily family = AddressFamily::IPv4;
    std::string address;  // "192.168.1.20", "fe80::1"
};

struct NetworkInterfaceFacts {
    std::string name;       // the adapter's friendly name on Windows ("Ethernet"), "eth0" on Linux
    bool loopback = false;  // the software loopback, by the interface's type or flag
    std::vector<InterfaceAddress> addresses;  // IPv4 and IPv6, in the order the system gives
};

struct VideoController {
    std::string name;
    std::string driver_version;
};

// One replaceable backend per process, like the registry's: the system's own by default;
// tests install a fake with ScopedSystemFacts. Implementations are safe to call from several
// threads at once.
class SystemFactsBackend {
public:
    virtual ~SystemFactsBackend() = default;

    // The processor architecture the operating system reports ("AMD64", "ARM64", "x86_64").
    // Empty when unknown.
    virtual std::string architecture() = 0;
    // The computer's network host name; empty when unknown.
    virtual std::string host_name() = 0;
    // The account the process runs under, as the system reports it.
    virtual Fact<std::string> account_name() = 0;
    // An environment variable as UTF-8; absent when unset.
    virtual std::optional<std::string> environment_variable(const std::string& name) = 0;
    virtual OsRelease os_release() = 0;
    // The platform's processor identifier text ("Intel64 Family 6 Model 158 Stepping 10,
    // GenuineIntel"; the model name on Linux); empty when unknown.
    virtual std::string processor_identifier() = 0;

    // Absent when the system reports none.
    virtual std::optional<unsigned> physical_core_count() = 0;
    virtual std::optional<unsigned> logical_processor_count() = 0;
    virtual std::optional<double> current_clock_mhz() = 0;
    // System-wide processor use in percent, measured over `interval` (blocks that long).
    virtual Fact<double> processor_use_percent(std::chrono::milliseconds interval) = 0;

    virtual Fact<MemoryFigures> memory() = 0;
    // In the order the system enumerates them.
    virtual Fact<std::vector<VolumeFacts>> volumes() = 0;
    virtual Fact<VolumeUsage> volume_usage(const std::string& mountpoint) = 0;
    // In the order the system enumerates them.
    virtual Fact<std::vector<NetworkInterfaceFacts>> network_interfaces() = 0;
    virtual Fact<std::chrono::system_clock::time_point> boot_time() = 0;
    // Every instance of the WMI class Win32_VideoController (Windows only; fails elsewhere).
    virtual Fact<std::vector<VideoController>> video_controllers() = 0;
};

// The backend in use; by default the system's own.
SystemFactsBackend& system_facts();
// Installs `backend` (nullptr: the system's own) and returns the previous one.
std::shared_ptr<SystemFactsBackend> install_system_facts(
    std::shared_ptr<SystemFactsBackend> backend);

class ScopedSystemFacts {
public:
    explicit ScopedSystemFacts(std::shared_ptr<SystemFactsBackend> backend)
        : previous_(install_system_facts(std::move(backend))) {}
    ~ScopedSystemFacts() { install_system_facts(std::move(previous_)); }
    ScopedSystemFacts(const ScopedSystemFacts&) = delete;
    ScopedSystemFacts& operator=(const ScopedSystemFacts&) = delete;

private:
    std::shared_ptr<SystemFactsBackend> previous_;
};

// The system's own backend: Win32 and WMI on Windows; procfs, sysfs, statvfs, getifaddrs and
// the password database elsewhere.
std::shared_ptr<SystemFactsBackend> make_system_facts();

#ifndef _WIN32
// The same, reading procfs and sysfs below `root` instead of "/" (tests give it a prepared
// folder with proc/ and sys/). Volumes are still measured at their real mount points.
std::shared_ptr<SystemFactsBackend> make_posix_system_facts(std::filesystem::path root);
#endif

}  // namespace keldo::platform
