/*
 * Tests the facts a backend reports about the machine, in two ways. The first tests query the real
 * system and can only check plausible bounds, agreement between figures and agreement with direct
 * system calls. Outside Windows, a fixture then writes a small fake /proc and /sys tree and points
 * a backend at it, so exact figures can be expected and files can be removed to provoke failures.
 * Queries that can fail return a value or an error text, which is why results are asserted before
 * they are dereferenced.
 */
#include "platform/system_facts.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>

#include <gtest/gtest.h>

#include "platform/program_folder.h"
#include "platform/text_encoding.h"

#ifdef _WIN32
#include <objbase.h>

#include <thread>
#else
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>
#endif

namespace keldo::platform {
namespace {

using std::chrono::system_clock;

// Whether this machine has a volume to list at all (a container may have none of its own).
bool has_device_volume() {
#ifdef _WIN32
    return true;
#else
    std::ifstream mounts("/proc/self/mounts");
    for (std::string line; std::getline(mounts, line);) {
        // Comparing at position 0 only makes this a prefix test, so a "/dev/" later in the line,
        // such as in a mountpoint, does not count.
        if (line.rfind("/dev/", 0) == 0) return true;
    }
    return false;
#endif
}

// The answers of this machine's own backend, shown in the test log.
void print_facts(SystemFactsBackend& facts) {
    std::cout << "architecture: " << facts.architecture() << "\nhost: " << facts.host_name()
              << "\nprocessor: " << facts.processor_identifier() << '\n';
    if (const auto volumes = facts.volumes()) {
        for (const auto& v : *volumes.value) {
            std::cout << "volume: " << v.device << " on " << v.mountpoint << " (" << v.fstype
                      << ", " << v.options << ")\n";
        }
    }
    if (const auto interfaces = facts.network_interfaces()) {
        for (const auto& i : *interfaces.value) {
            std::cout << "interface: " << i.name << (i.loopback ? " (loopback)" : "");
            for (const auto& a : i.addresses) std::cout << ' ' << a.address;
            std::cout << '\n';
        }
    }
    const auto gpus = facts.video_controllers();
    // Unlike the volumes and interfaces above, a failed graphics query is printed with its reason,
    // since outside Windows it is the expected outcome.
    if (gpus) {
        for (const auto& g : *gpus.value) {
            std::cout << "graphics: " << g.name << " (" << g.driver_version << ")\n";
        }
    } else {
        std::cout << "graphics: " << gpus.error << '\n';
    }
}

TEST(SystemFacts, ThisMachinesFiguresArePlausible) {
    auto facts = make_system_facts();
    print_facts(*facts);

    EXPECT_FALSE(facts->architecture().empty());
    EXPECT_FALSE(facts->host_name().empty());
    const auto account = facts->account_name();
    ASSERT_TRUE(account) << account.error;
    EXPECT_FALSE(account.value->empty());
    EXPECT_FALSE(facts->os_release().system.empty());

    const auto logical = facts->logical_processor_count();
    const auto physical = facts->physical_core_count();
    // Both counts are optional, so they must be present before the comparisons below dereference
    // them.
    ASSERT_TRUE(logical && physical);
    EXPECT_GE(*physical, 1u);
    EXPECT_LE(*physical, *logical);
    // The figure covers an interval, here 50 ms, so the call needs a moment to pass and gives a
    // percentage between 0 and 100.
    const auto use = facts->processor_use_percent(std::chrono::milliseconds(50));
    ASSERT_TRUE(use) << use.error;
    EXPECT_GE(*use.value, 0.0);
    EXPECT_LE(*use.value, 100.0);

    const auto memory = facts->memory();
    ASSERT_TRUE(memory) << memory.error;
    EXPECT_GT(memory.value->total_bytes, 0u);
    EXPECT_GT(memory.value->available_bytes, 0u);
    EXPECT_LE(memory.value->available_bytes, memory.value->total_bytes);

    const auto volumes = facts->volumes();
    ASSERT_TRUE(volumes) << volumes.error;
    if (has_device_volume()) {
        ASSERT_FALSE(volumes.value->empty());
    }
    // A single volume may fail to report its usage without failing the test; this counts the
    // successes so that not all of them can fail unnoticed.
    int measured = 0;
    for (const auto& v : *volumes.value) {
        EXPECT_FALSE(v.device.empty());
        EXPECT_FALSE(v.mountpoint.empty());
        // A volume listed without a file system type is not asked for its usage and does not count
        // as measured.
        if (v.fstype.empty()) continue;
        if (const auto usage = facts->volume_usage(v.mountpoint)) {
            EXPECT_GT(usage.value->total_bytes, 0u) << v.mountpoint;
            EXPECT_LE(usage.value->free_bytes, usage.value->total_bytes) << v.mountpoint;
            ++measured;
        }
    }
    if (has_device_volume()) {
        EXPECT_GE(measured, 1);
    }
    // A path that does not exist must give a failure with a reason, not a usage of zero bytes.
    const auto missing = facts->volume_usage(path_to_utf8(program_folder() / "no-such-volume"));
    EXPECT_FALSE(missing);
    EXPECT_FALSE(missing.error.empty());

    const auto interfaces = facts->network_interfaces();
    ASSERT_TRUE(interfaces) << interfaces.error;
    for (const auto& i : *interfaces.value) {
        // The loopback is recognised by its type, not its name.
        for (const auto& a : i.addresses) {
            if (a.family == AddressFamily::IPv4 && a.address.rfind("127.", 0) == 0) {
                EXPECT_TRUE(i.loopback) << i.name;
            }
            if (a.family == AddressFamily::IPv4) {
                EXPECT_EQ(std::count(a.address.begin(), a.address.end(), '.'), 3) << a.address;
            }
        }
    }

    const auto boot = facts->boot_time();
    ASSERT_TRUE(boot) << boot.error;
    EXPECT_LT(*boot.value, system_clock::now());
    // The lower bound of ten years catches a wrong epoch or unit: a boot time near 1970 would pass
    // the check above but not this one.
    EXPECT_GT(*boot.value, system_clock::now() - std::chrono::hours(24 * 365 * 10));

#ifdef _WIN32
    EXPECT_EQ(facts->os_release().system, "Windows");
    const auto gpus = facts->video_controllers();
    // WMI may have no graphics controller to tell of, but it must answer or say why not.
    EXPECT_TRUE(gpus || !gpus.error.empty());
#else
    EXPECT_FALSE(facts->video_controllers());
#endif
}

TEST(SystemFacts, TheBackendIsReplaceable) {
    // Only the architecture carries a recognisable value; the other answers are empty or failed,
    // just enough to make the class complete.
    struct Named : public SystemFactsBackend {
        std::string architecture() override { return "TEST"; }
        std::string host_name() override { return {}; }
        Fact<std::string> account_name() override { return Fact<std::string>::failed("x"); }
        std::optional<std::string> environment_variable(const std::string&) override {
            return std::nullopt;
        }
        OsRelease os_release() override { return {}; }
        std::string processor_identifier() override { return {}; }
        std::optional<unsigned> physical_core_count() override { return std::nullopt; }
        std::optional<unsigned> logical_processor_count() override { return std::nullopt; }
        std::optional<double> current_clock_mhz() override { return std::nullopt; }
        Fact<double> processor_use_percent(std::chrono::milliseconds) override {
            return Fact<double>::failed("x");
        }
        Fact<MemoryFigures> memory() override { return Fact<MemoryFigures>::failed("x"); }
        Fact<std::vector<VolumeFacts>> volumes() override {
            return Fact<std::vector<VolumeFacts>>::failed("x");
        }
        Fact<VolumeUsage> volume_usage(const std::string&) override {
            return Fact<VolumeUsage>::failed("x");
        }
        Fact<std::vector<NetworkInterfaceFacts>> network_interfaces() override {
            return Fact<std::vector<NetworkInterfaceFacts>>::failed("x");
        }
        Fact<system_clock::time_point> boot_time() override {
            return Fact<system_clock::time_point>::failed("x");
        }
        Fact<std::vector<VideoController>> video_controllers() override {
            return Fact<std::vector<VideoController>>::failed("x");
        }
    };
    // The real answer is kept so that the end of the guard's scope can be shown to bring the
    // former backend back.
    const std::string before = system_facts().architecture();
    {
        ScopedSystemFacts guard(std::make_shared<Named>());
        EXPECT_EQ(system_facts().architecture(), "TEST");
    }
    EXPECT_EQ(system_facts().architecture(), before);
}

#ifdef _WIN32
// The graphics query works on a worker thread without COM and on a thread whose COM is
// already single-threaded (an interface thread), and leaves that thread's COM as it was.
TEST(SystemFacts, WmiAnswersOnAnyThread) {
    auto facts = make_system_facts();
    const auto here = facts->video_controllers();
    ASSERT_TRUE(here) << here.error;
    // A failed query gives an empty list, the same as a machine with no controllers. The callers
    // therefore check success separately before they compare names.
    auto names = [](const Fact<std::vector<VideoController>>& f) {
        std::vector<std::string> out;
        if (f) {
            for (const auto& c : *f.value) out.push_back(c.name);
        }
        return out;
    };
    Fact<std::vector<VideoController>> worker;
    // The thread is joined in the same statement, so its write to the captured variable is
    // finished before the checks read it.
    std::thread([&] { worker = facts->video_controllers(); }).join();
    EXPECT_TRUE(worker) << worker.error;
    EXPECT_EQ(names(worker), names(here));

    Fact<std::vector<VideoController>> single;
    // Starts as a failure, so the final check cannot pass unless the thread really stored a
    // result.
    HRESULT still_single = E_FAIL;
    std::thread([&] {
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        single = facts->video_controllers();
        // The thread's own apartment is untouched: asking for it again just counts up.
        still_single = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // A successful CoInitializeEx needs its own CoUninitialize, and S_FALSE counts as success.
        // Two successful calls are therefore undone twice.
        if (SUCCEEDED(still_single)) CoUninitialize();
        if (SUCCEEDED(hr)) CoUninitialize();
    }).join();
    EXPECT_TRUE(single) << single.error;
    EXPECT_EQ(names(single), names(here));
    // S_FALSE means COM was already initialised on the thread with the same model. Had the query
    // closed the thread's apartment, the second call would have returned S_OK; had it changed the
    // model, an error.
    EXPECT_EQ(still_single, S_FALSE);
}
#else
TEST(SystemFacts, NamesAreThoseOfTheSystem) {
    auto facts = make_system_facts();
    utsname names{};
    ASSERT_EQ(::uname(&names), 0);
    EXPECT_EQ(facts->architecture(), names.machine);
    EXPECT_EQ(facts->os_release().system, names.sysname);
    EXPECT_EQ(facts->os_release().release, names.release);
    // The buffer is zeroed and the call is given one byte less, so the name stays terminated even
    // if it is cut off at 255 characters.
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof(host) - 1), 0);
    EXPECT_EQ(facts->host_name(), host);
    // The entry is null when the user id has no account record, so it is asserted before its name
    // is read.
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(*facts->account_name().value, entry->pw_name);
}

// A prepared procfs and sysfs: the shapes that differ between kernels and machines.
class PreparedProcfs : public ::testing::Test {
protected:
    // Whatever an interrupted earlier run left behind is removed first, since a stray file would
    // change the counts.
    PreparedProcfs() : root_(program_folder() / "fake-root") {
        std::filesystem::remove_all(root_);
        // "nodev" marks types that need no block device. That alone does not decide the listing:
        // zfs carries the mark, yet its volume is expected among the results.
        write("proc/filesystems",
              "nodev\tsysfs\nnodev\ttmpfs\nnodev\tproc\n\text4\n\tvfat\nnodev\tnfs4\n"
              "nodev\tcifs\n\tiso9660\nnodev\tzfs\n");
        // Mount tables write a space in a path as the octal escape \040, so the USB stick's
        // mountpoint must come back with a real space. The last row has a type that needs a device
        // but names none, and must be left out.
        write("proc/self/mounts",
              "sysfs /sys sysfs rw,nosuid 0 0\n"
              "/dev/sda2 / ext4 rw,relatime 0 0\n"
              "tmpfs /run tmpfs rw,nosuid,size=1623244k 0 0\n"
              "/dev/sdb1 /media/alice/USB\\040STICK vfat rw,nosuid,uid=1000 0 0\n"
              "server:/export /mnt/share nfs4 rw,vers=4.2 0 0\n"
              "//nas/music /mnt/music cifs rw 0 0\n"
              "/dev/sr0 /media/cdrom iso9660 ro,nosuid 0 0\n"
              "tank/home /home zfs rw,xattr 0 0\n"
              "none /mnt/odd ext4 rw 0 0\n");
        // A kernel before 3.14: no MemAvailable.
        write("proc/meminfo",
              "MemTotal:       16303428 kB\nMemFree:         1000000 kB\n"
              "Buffers:          200000 kB\nCached:          3000000 kB\n");
        // The file stays the same between two readings, so the difference of the totals is 0.
        // Processor use must then come out as 0, not as the result of a division by zero. The
        // btime row is the boot time in seconds since 1970.
        write("proc/stat",
              "cpu  100 0 50 800 50 0 0 0 0 0\ncpu0 50 0 25 400 25 0 0 0 0 0\n"
              "intr 123\nbtime 1714551164\nprocesses 4242\n");
        // Both processors name package 0 and core 0, so they are two threads of one core. Their
        // clocks average (1000 + 3000) / 2 = 2000 MHz.
        write("proc/cpuinfo",
              "processor\t: 0\nmodel name\t: Test CPU 9000\ncpu MHz\t\t: 1000.0\n"
              "physical id\t: 0\ncore id\t\t: 0\n\n"
              "processor\t: 1\nmodel name\t: Test CPU 9000\ncpu MHz\t\t: 3000.0\n"
              "physical id\t: 0\ncore id\t\t: 0\n\n");
        // The ranges 0-2 and 4-5 name three and two processors, which gives the logical count of
        // five.
        write("sys/devices/system/cpu/online", "0-2,4-5\n");
        // Two packages of two cores, the first core with two threads; one offline processor
        // without topology.
        const int package[] = {0, 0, 0, 1, 1};
        // A core id is unique only within its package. The pairs (0,0), (0,0), (0,1), (1,0) and
        // (1,1) hold four different cores, while the core ids alone would suggest two.
        const int core[] = {0, 0, 1, 0, 1};
        for (int cpu = 0; cpu < 5; ++cpu) {
            const std::string dir = "sys/devices/system/cpu/cpu" + std::to_string(cpu);
            write(dir + "/topology/physical_package_id", std::to_string(package[cpu]) + "\n");
            write(dir + "/topology/core_id", std::to_string(core[cpu]) + "\n");
            // The values are in kHz and run from 2000000 to 2400000, so their average is 2200 MHz.
            write(dir + "/cpufreq/scaling_cur_freq", std::to_string(2000000 + cpu * 100000) + "\n");
        }
        std::filesystem::create_directories(root_ / "sys/devices/system/cpu/cpu5");
        // Its name starts like a processor's folder but has no number after "cpu", so it must not
        // be taken for one.
        std::filesystem::create_directories(root_ / "sys/devices/system/cpu/cpufreq");
    }
    ~PreparedProcfs() override { std::filesystem::remove_all(root_); }

    // Creates the missing folders and replaces an existing file, which lets a test overwrite what
    // the constructor prepared. The temporary stream closes at the end of its statement, so the
    // text is on disk before a backend reads it.
    void write(const std::string& name, const std::string& text) {
        const auto file = root_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    std::filesystem::path root_;
};

TEST_F(PreparedProcfs, ListsVolumesOnDevicesOnly) {
    const auto volumes = make_posix_system_facts(root_)->volumes();
    ASSERT_TRUE(volumes) << volumes.error;
    std::vector<std::string> listed;
    for (const auto& v : *volumes.value) listed.push_back(v.device + " " + v.mountpoint);
    // No pseudo file systems, RAM disks, network shares or mounts without a device; the
    // optical drive is listed (the caller skips it by its options).
    EXPECT_EQ(listed, (std::vector<std::string>{"/dev/sda2 /", "/dev/sdb1 /media/alice/USB STICK",
                                                "/dev/sr0 /media/cdrom", "tank/home /home"}));
    EXPECT_EQ(volumes.value->at(1).fstype, "vfat");
    EXPECT_EQ(volumes.value->at(1).options, "rw,nosuid,uid=1000");
}

TEST_F(PreparedProcfs, ReadsMemoryProcessorAndBootFigures) {
    auto facts = make_posix_system_facts(root_);
    const auto memory = facts->memory();
    ASSERT_TRUE(memory) << memory.error;
    // The file counts in units of 1024 bytes. The total of 16694710272 bytes does not fit in 32
    // bits, hence the ull suffix.
    EXPECT_EQ(memory.value->total_bytes, 16303428ull * 1024);
    // Without MemAvailable the figure is estimated as free memory plus buffers plus cache: 4200000
    // kB.
    EXPECT_EQ(memory.value->available_bytes, (1000000ull + 200000 + 3000000) * 1024);

    EXPECT_EQ(facts->processor_identifier(), "Test CPU 9000");
    EXPECT_EQ(facts->physical_core_count(), 4u);
    EXPECT_EQ(facts->logical_processor_count(), 5u);
    EXPECT_DOUBLE_EQ(*facts->current_clock_mhz(), 2200.0);
    // The counters did not move between the two readings.
    EXPECT_EQ(*facts->processor_use_percent(std::chrono::milliseconds(1)).value, 0.0);

    const auto boot = facts->boot_time();
    ASSERT_TRUE(boot) << boot.error;
    EXPECT_EQ(system_clock::to_time_t(*boot.value), 1714551164);
}

TEST_F(PreparedProcfs, FallsBackToCpuinfoAndFailsWithAReason) {
    std::filesystem::remove_all(root_ / "sys");
    // The file is still readable but lacks the total, so this covers a missing entry and not a
    // missing file.
    write("proc/meminfo", "MemFree: 5 kB\n");
    write("proc/stat", "intr 1\n");
    auto facts = make_posix_system_facts(root_);
    // With the sysfs tree gone the counts come from cpuinfo, where two processors share one core.
    EXPECT_EQ(facts->physical_core_count(), 1u);
    EXPECT_EQ(facts->logical_processor_count(), 2u);
    EXPECT_DOUBLE_EQ(*facts->current_clock_mhz(), 2000.0);

    for (const auto& error : {facts->memory().error, facts->boot_time().error,
                              facts->processor_use_percent(std::chrono::milliseconds(1)).error}) {
        // The reason must contain the prepared root's path, so that a reader of the message can
        // tell where the figure was looked for.
        EXPECT_NE(error.find(path_to_utf8(root_)), std::string::npos) << error;
    }
    // The same backend object is asked again after answering above, so it has to read the files
    // anew and must not repeat remembered figures.
    std::filesystem::remove_all(root_ / "proc");
    EXPECT_FALSE(facts->volumes());
    EXPECT_FALSE(facts->physical_core_count());
    EXPECT_FALSE(facts->logical_processor_count());
    EXPECT_FALSE(facts->current_clock_mhz());
    // This query returns a plain string with no room for an error, so an empty text stands for an
    // unknown processor.
    EXPECT_EQ(facts->processor_identifier(), "");
}
#endif

}  // namespace
}  // namespace keldo::platform
