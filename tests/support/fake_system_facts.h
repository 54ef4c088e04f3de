/*
 * Answers queries about the machine from public fields that start with defaults and that a test
 * may replace. The queries take `mutex` and return copies, most of them through locked(), so code
 * under test may ask from several threads. Writing a field takes no lock by itself, which leaves
 * the order of writes and queries to the test.
 */
#pragma once

// System facts that a test sets field by field. Every query answers from its field at once;
// the processor sampling records the interval it was asked for instead of waiting.

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "platform/system_facts.h"

namespace keldo::testing {

class FakeSystemFacts : public platform::SystemFactsBackend {
public:
    using Clock = std::chrono::system_clock;

    // A plausible machine with nothing unusual about it.
    FakeSystemFacts();

    std::string architecture() override {
        return locked([&] { return arch; });
    }
    std::string host_name() override {
        return locked([&] { return host; });
    }
    platform::Fact<std::string> account_name() override {
        return locked([&] { return account; });
    }
    std::optional<std::string> environment_variable(const std::string& name) override;
    platform::OsRelease os_release() override {
        return locked([&] { return release; });
    }
    std::string processor_identifier() override {
        return locked([&] { return identifier; });
    }
    std::optional<unsigned> physical_core_count() override {
        return locked([&] { return physical_cores; });
    }
    std::optional<unsigned> logical_processor_count() override {
        return locked([&] { return logical_processors; });
    }
    std::optional<double> current_clock_mhz() override {
        return locked([&] { return clock_mhz; });
    }
    platform::Fact<double> processor_use_percent(std::chrono::milliseconds interval) override;
    platform::Fact<platform::MemoryFigures> memory() override {
        return locked([&] { return memory_figures; });
    }
    platform::Fact<std::vector<platform::VolumeFacts>> volumes() override {
        return locked([&] { return volume_list; });
    }
    platform::Fact<platform::VolumeUsage> volume_usage(const std::string& mountpoint) override;
    platform::Fact<std::vector<platform::NetworkInterfaceFacts>> network_interfaces() override {
        return locked([&] { return interfaces; });
    }
    platform::Fact<Clock::time_point> boot_time() override {
        return locked([&] { return boot; });
    }
    platform::Fact<std::vector<platform::VideoController>> video_controllers() override {
        return locked([&] { return controllers; });
    }

    // The answers. Set them before the code under test runs (or under `mutex`).
    std::string arch = "AMD64";
    std::string host = "TEST-PC";
    platform::Fact<std::string> account = platform::Fact<std::string>::of("alice");
    // Empty at first, so every variable counts as unset until a test adds it.
    std::map<std::string, std::string> environment;
    platform::OsRelease release{"Windows", "10"};
    std::string identifier = "Intel64 Family 6 Model 158 Stepping 10, GenuineIntel";
    // Set this, logical_processors or clock_mhz to nullopt to play a machine that does not reveal
    // the figure.
    std::optional<unsigned> physical_cores = 8;
    std::optional<unsigned> logical_processors = 16;
    std::optional<double> clock_mhz = 3600.0;
    // Returned unchanged whatever interval is asked for. Like the other Fact fields it can also
    // hold a failure, made with Fact::failed and a reason.
    platform::Fact<double> cpu_use = platform::Fact<double>::of(12.34);
    // Filled by the constructor, as are the volumes, the usage of C:\, the interfaces, the boot
    // time and the controllers. kGiB is declared below the class, so a default written here could
    // not use it.
    platform::Fact<platform::MemoryFigures> memory_figures;
    platform::Fact<std::vector<platform::VolumeFacts>> volume_list;
    // By mount point; a mount point without an entry fails with "access denied".
    std::map<std::string, platform::Fact<platform::VolumeUsage>> usage;
    platform::Fact<std::vector<platform::NetworkInterfaceFacts>> interfaces;
    platform::Fact<Clock::time_point> boot;
    platform::Fact<std::vector<platform::VideoController>> controllers;

    // Milliseconds of the latest processor_use_percent() call. It stays at -1 until the first one,
    // which keeps "never sampled" apart from a request for 0.
    std::atomic<long long> sampled_interval_ms{-1};
    // Not recursive: a thread that holds it to change fields must release it before calling a
    // query, or it deadlocks.
    mutable std::mutex mutex;

private:
    // Runs `f` under the lock and returns its result. The lambdas above return by value, so the
    // copy is complete before the lock is released. A lambda that returned a reference would pass
    // it through, and the caller would then read the field unguarded.
    template <typename F>
    auto locked(F f) -> decltype(f()) {
        std::lock_guard lock(mutex);
        return f();
    }
};

// 2 to the power of 30 bytes. The 64-bit type matters: 32 * kGiB is 34359738368, which does not
// fit in 32 bits.
inline constexpr std::uint64_t kGiB = 1073741824ull;

}  // namespace keldo::testing
