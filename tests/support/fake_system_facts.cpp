/*
 * Fills in the default machine and answers the queries that need more than a plain field read:
 * lookups by name or mount point, and the processor sampling. Tests then overwrite the fields they
 * care about.
 */
#include "support/fake_system_facts.h"

namespace keldo::testing {

using platform::AddressFamily;
using platform::Fact;

FakeSystemFacts::FakeSystemFacts() {
    memory_figures = Fact<platform::MemoryFigures>::of({32 * kGiB, 12 * kGiB});
    volume_list =
        Fact<std::vector<platform::VolumeFacts>>::of({{"C:\\", "C:\\", "NTFS", "rw,fixed"}});
    // The key has to equal the mount point in volume_list, or volume_usage() fails for that
    // volume.
    usage["C:\\"] = Fact<platform::VolumeUsage>::of({500 * kGiB, 200 * kGiB});
    interfaces = Fact<std::vector<platform::NetworkInterfaceFacts>>::of(
        {{"Ethernet", false, {{AddressFamily::IPv4, "192.168.1.20"}}}});
    // Taken from the clock at construction, so the uptime starts at five hours and grows while the
    // test runs.
    boot = Fact<Clock::time_point>::of(Clock::now() - std::chrono::hours(5));
    controllers = Fact<std::vector<platform::VideoController>>::of(
        {{"NVIDIA GeForce RTX 3070", "31.0.15.3623"}});
}

std::optional<std::string> FakeSystemFacts::environment_variable(const std::string& name) {
    std::lock_guard lock(mutex);
    const auto it = environment.find(name);
    // An unset variable gives nullopt, while one set to an empty string gives that empty string.
    if (it == environment.end()) return std::nullopt;
    return it->second;
}

platform::Fact<double> FakeSystemFacts::processor_use_percent(std::chrono::milliseconds interval) {
    // The field is atomic, so it is written before the lock is taken and a test can read it
    // without `mutex`.
    sampled_interval_ms = interval.count();
    std::lock_guard lock(mutex);
    return cpu_use;
}

platform::Fact<platform::VolumeUsage> FakeSystemFacts::volume_usage(const std::string& mountpoint) {
    std::lock_guard lock(mutex);
    const auto it = usage.find(mountpoint);
    if (it == usage.end()) return Fact<platform::VolumeUsage>::failed("Access is denied");
    return it->second;
}

}  // namespace keldo::testing
