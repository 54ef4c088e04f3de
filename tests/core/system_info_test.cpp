/*
 * Checks how a system record is gathered: its exact contents for a simulated Windows 10 machine,
 * the fallbacks when a source fails, and which fields survive a refresh that ends early. A test
 * changes the fake registry, facts, process runner or rights, refreshes a record, then compares
 * fields, log lines or recorded calls. The fakes are installed as process-wide backends by scoped
 * guards, so they must be in place before the refresh. Tests of kept values refresh one record
 * twice, while the others start from a new one. A last fixture gathers from the real machine and
 * checks only plausible ranges and formats.
 */
#include "core/system_info.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <iostream>
#include <memory>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "platform/system_facts.h"
#include "support/fake_admin.h"
#include "support/fake_process_runner.h"
#include "support/fake_system_facts.h"
#include "support/log_capture.h"

namespace keldo {
namespace {

using platform::AddressFamily;
using platform::Fact;
using platform::RegData;
using platform::RootKey;
using testing::FakeAdmin;
using testing::FakeProcessRunner;
using testing::FakeSystemFacts;
using testing::kGiB;
using testing::LogCapture;

// Both paths are relative to the local machine root, which the fixture's set and remove supply.
constexpr const char* kVersionKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr const char* kProcessorKey = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";

// Turns a local wall clock time into a time point. The C calendar counts years from 1900 and
// months from 0, so May 2024 becomes year 124 and month 4. Because the record prints boot time in
// local time too, the expected text holds in whatever time zone the test runs.
std::chrono::system_clock::time_point local_time(int year, int month, int day, int hour, int minute,
                                                 int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value lets mktime decide whether daylight saving applies on that date; a fixed 0
    // could shift a summer time by an hour.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// Level, component and text must all occur in the same line, so a matching message from another
// component does not count. The text may be just the beginning of a message, which lets a test
// leave out a varying reason.
bool log_has(const LogCapture& log, const std::string& level, const std::string& text) {
    for (const auto& line : log.lines()) {
        if (line.find(level) != std::string::npos &&
            line.find(" | SystemInfo | ") != std::string::npos &&
            line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A Windows 10 machine: the registry holds the version and processor keys; the facts, the
// process runner and the rights are fakes.
class SystemInfoTest : public ::testing::Test {
protected:
    // Holds only what the tests compute with or override; other expected values, such as the host
    // name, come from the defaults of the fake facts. The processor name is stored with blanks and
    // a tab around it, and the full record expects it trimmed.
    SystemInfoTest() {
        set(kVersionKey, "CurrentBuild", RegData::sz("19045"));
        set(kVersionKey, "EditionID", RegData::sz("Professional"));
        set(kVersionKey, "ProductName", RegData::sz("Windows 10 Pro"));
        set(kProcessorKey, "ProcessorNameString",
            RegData::sz("  Intel(R) Core(TM) i7-8700K CPU @ 3.70GHz \t"));
        // Total bytes, then available bytes. Divided by 2^30 they give 15.91 and 6.32 after
        // rounding; the 10298064896 bytes between them are 60.3 percent of the total.
        facts_->memory_figures = Fact<platform::MemoryFigures>::of({17079181312, 6781116416});
        facts_->volume_list =
            Fact<std::vector<platform::VolumeFacts>>::of({{"C:\\", "C:\\", "NTFS", "rw,fixed"}});
        // Total bytes, then free bytes: 476.94 and 120.5 in units of 2^30. Used space is the
        // difference, 356.44, or 74.7 percent.
        facts_->usage["C:\\"] = Fact<platform::VolumeUsage>::of({512105865216, 129382014976});
    }

    // Writes to the backend installed at the moment of the call. The status is not checked, so a
    // failed write shows up only in a later expectation.
    void set(const std::string& path, const std::string& name, const RegData& data) {
        platform::registry()->set_value(RootKey::LocalMachine, path, name, data);
    }
    void remove(const std::string& path, const std::string& name) {
        platform::registry()->delete_value(RootKey::LocalMachine, path, name);
    }

    // Each call starts from a new record, so nothing in the result can be left over from an
    // earlier refresh. Tests about kept values hold their own record instead.
    SystemInfo refreshed() {
        SystemInfo info;
        info.refresh();
        return info;
    }

    // Members are initialized in declaration order and before the constructor body, so the memory
    // registry is already installed when the constructor calls set. Without it those writes would
    // go to whatever backend was there before.
    platform::ScopedRegistryBackend registry_{platform::make_memory_registry()};
    // Must stay above its guard, which is initialized from it; the same holds for the runner and
    // the rights below. Keeping the shared pointer lets a test change the facts between two
    // refreshes while they are installed.
    std::shared_ptr<FakeSystemFacts> facts_ = std::make_shared<FakeSystemFacts>();
    platform::ScopedSystemFacts facts_guard_{facts_};
    std::shared_ptr<FakeProcessRunner> runner_ = std::make_shared<FakeProcessRunner>();
    platform::ScopedProcessRunner runner_guard_{runner_};
    std::shared_ptr<FakeAdmin> admin_ = std::make_shared<FakeAdmin>(true);
    platform::ScopedAdminBackend admin_guard_{admin_};
};

TEST_F(SystemInfoTest, StartsNeutralAndGathersNothingUntilRefreshed) {
    const SystemInfo info;
    // Texts are compared, so the way a number is written matters as well: core counts appear as 0,
    // measured figures as 0.0. The graphics name starts as "Unknown", which differs from the
    // "Unknown GPU" that a failed lookup can set.
    EXPECT_EQ(info.to_dict().dump(), Json::parse(R"({
        "windows_version": "", "windows_build": "", "windows_edition": "",
        "architecture": "", "hostname": "", "username": "", "cpu_name": "",
        "cpu_cores_physical": 0, "cpu_cores_logical": 0, "cpu_freq_mhz": 0.0,
        "cpu_usage_percent": 0.0, "ram_total_gb": 0.0, "ram_available_gb": 0.0,
        "ram_used_percent": 0.0, "gpu_name": "Unknown", "gpu_driver": "", "storage": [],
        "network_adapters": [], "is_admin": false, "boot_time": ""})")
                                         .dump());
    EXPECT_EQ(admin_->probes(), 0);
    // The fake still shows -1 because no processor sample was requested; a refresh changes it to
    // 100.
    EXPECT_EQ(facts_->sampled_interval_ms, -1);
}

TEST_F(SystemInfoTest, RefreshFillsEveryFieldInOrder) {
    facts_->boot =
        Fact<std::chrono::system_clock::time_point>::of(local_time(2024, 5, 1, 8, 12, 44));
    const SystemInfo info = refreshed();
    // The mapping keeps the field order, the volume entries their key order.
    EXPECT_EQ(info.to_dict().dump(), Json::parse(R"({
        "windows_version": "Windows 10 Pro", "windows_build": "19045",
        "windows_edition": "Professional", "architecture": "AMD64", "hostname": "TEST-PC",
        "username": "alice", "cpu_name": "Intel(R) Core(TM) i7-8700K CPU @ 3.70GHz",
        "cpu_cores_physical": 8, "cpu_cores_logical": 16, "cpu_freq_mhz": 3600.0,
        "cpu_usage_percent": 12.3, "ram_total_gb": 15.91, "ram_available_gb": 6.32,
        "ram_used_percent": 60.3, "gpu_name": "NVIDIA GeForce RTX 3070",
        "gpu_driver": "31.0.15.3623",
        "storage": [{"device": "C:\\", "mountpoint": "C:\\", "fstype": "NTFS",
                     "total_gb": 476.94, "used_gb": 356.44, "free_gb": 120.5, "percent": 74.7}],
        "network_adapters": ["Ethernet: 192.168.1.20"], "is_admin": true,
        "boot_time": "2024-05-01 08:12:44"})")
                                         .dump());
    // The processor is sampled over 0.1 s; a graphics name from WMI needs no PowerShell.
    EXPECT_EQ(facts_->sampled_interval_ms, 100);
    EXPECT_TRUE(runner_->calls().empty());
}

// One registry state and the names expected from it. The build is a whole registry value rather
// than a string, so that a case can also store it as a number.
struct VersionCase {
    std::string name;
    RegData build;
    std::string product;
    std::string version;     // expected windows_version
    std::string build_text;  // expected windows_build
};

class SystemInfoVersionTest : public SystemInfoTest,
                              public ::testing::WithParamInterface<VersionCase> {};

TEST_P(SystemInfoVersionTest, NamesWindowsElevenByItsBuild) {
    set(kVersionKey, "CurrentBuild", GetParam().build);
    set(kVersionKey, "ProductName", RegData::sz(GetParam().product));
    // The fixture has already written build 19045 and "Windows 10 Pro"; the two writes above
    // replace them, while the edition stays as it was.
    const SystemInfo info = refreshed();
    EXPECT_EQ(info.windows_version, GetParam().version);
    EXPECT_EQ(info.windows_build, GetParam().build_text);
    EXPECT_EQ(info.windows_edition, "Professional");
}

// Build 22000 is the first to be called Windows 11, and 21999 keeps its stored name. Only the part
// before a full stop is compared: 22631.2861 counts as 22631, yet windows_build keeps the full
// text. A build that is no number leaves the product name alone. From 22000 on, each "Windows 10"
// in the name is replaced, and a name with neither version becomes plain "Windows 11".
INSTANTIATE_TEST_SUITE_P(
    Cases, SystemInfoVersionTest,
    ::testing::Values(
        VersionCase{"Eleven", RegData::sz("22631"), "Windows 10 Pro", "Windows 11 Pro", "22631"},
        VersionCase{"FirstElevenBuild", RegData::sz("22000"), "Windows 10 Home", "Windows 11 Home",
                    "22000"},
        VersionCase{"Ten", RegData::sz("21999"), "Windows 10 Pro", "Windows 10 Pro", "21999"},
        VersionCase{"ElevenAlreadyNamed", RegData::sz("26100"), "Windows 11 Pro", "Windows 11 Pro",
                    "26100"},
        VersionCase{"EveryOccurrence", RegData::sz("22631"), "Windows 10 Pro (Windows 10)",
                    "Windows 11 Pro (Windows 11)", "22631"},
        VersionCase{"NeitherName", RegData::sz("22631"), "Microsoft Workstation", "Windows 11",
                    "22631"},
        VersionCase{"FullStop", RegData::sz("22631.2861"), "Windows 10 Pro", "Windows 11 Pro",
                    "22631.2861"},
        VersionCase{"FullStopBelow", RegData::sz("19045.3803"), "Windows 10 Pro", "Windows 10 Pro",
                    "19045.3803"},
        VersionCase{"NotANumber", RegData::sz("abc"), "Windows 10 Pro", "Windows 10 Pro", "abc"},
        VersionCase{"NotANumberBeforeStop", RegData::sz("22x.5"), "Windows 10 Pro",
                    "Windows 10 Pro", "22x.5"},
        VersionCase{"Empty", RegData::sz(""), "Windows 10 Pro", "Windows 10 Pro", ""},
        VersionCase{"Number", RegData::dword(22631), "Windows 10 Pro", "Windows 11 Pro", "22631"}),
    [](const auto& info) { return info.param.name; });

TEST_F(SystemInfoTest, MissingEditionLeavesItEmptyAndTheRestIntact) {
    // Unlike a missing build or product name, a missing edition does not send the version lookup
    // to its fallback: 22631 still turns the product name into "Windows 11 Pro".
    remove(kVersionKey, "EditionID");
    set(kVersionKey, "CurrentBuild", RegData::sz("22631"));
    // The capture has to exist before the refresh, or the check for an absent line would prove
    // nothing.
    LogCapture log;
    const SystemInfo info = refreshed();
    EXPECT_EQ(info.windows_edition, "");
    EXPECT_EQ(info.windows_version, "Windows 11 Pro");
    EXPECT_EQ(info.windows_build, "22631");
    EXPECT_FALSE(log_has(log, "DEBUG", "Could not read detailed Windows version"));
}

struct RegistryFailureCase {
    std::string name;
    std::string missing;  // the value removed; empty: the whole key is missing
    std::string build;    // windows_build afterwards
};

class SystemInfoRegistryFailureTest : public SystemInfoTest,
                                      public ::testing::WithParamInterface<RegistryFailureCase> {};

TEST_P(SystemInfoRegistryFailureTest, FallsBackToThePlatformsName) {
    // An empty name swaps in a registry with no keys at all, which takes the processor key away
    // too. The checks further down show that the refresh still completes.
    if (GetParam().missing.empty()) {
        platform::install_registry_backend(platform::make_memory_registry());
    } else {
        remove(kVersionKey, GetParam().missing);
    }
    // System and release are joined to "Windows 10". The missing "Pro" tells this fallback apart
    // from the fixture's registry name.
    facts_->release = {"Windows", "10"};
    LogCapture log;
    const SystemInfo info = refreshed();
    EXPECT_EQ(info.windows_version, "Windows 10");
    EXPECT_EQ(info.windows_build, GetParam().build);
    EXPECT_TRUE(log_has(log, "DEBUG", "Could not read detailed Windows version: "));
    // The step carries on past the registry: the rest of the record is filled.
    EXPECT_EQ(info.hostname, "TEST-PC");
    EXPECT_EQ(info.ram_total_gb, 15.91);
    // A time such as "2024-05-01 08:12:44" has 19 characters, whereas the fallback "Unknown" has
    // 7, so the length shows that a real time was filled in.
    EXPECT_EQ(info.boot_time.size(), 19u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemInfoRegistryFailureTest,
                         ::testing::Values(RegistryFailureCase{"NoKey", "", ""},
                                           RegistryFailureCase{"NoBuild", "CurrentBuild", ""},
                                           // The build read before the failure is kept.
                                           RegistryFailureCase{"NoProduct", "ProductName",
                                                               "19045"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(SystemInfoTest, ProcessorNameFallsBackToThePlatformsIdentifier) {
    // Without the registry value the name comes from the platform's identifier. Once that is empty
    // as well, the fixed text "Unknown CPU" is the last resort.
    remove(kProcessorKey, "ProcessorNameString");
    EXPECT_EQ(refreshed().cpu_name, "Intel64 Family 6 Model 158 Stepping 10, GenuineIntel");
    facts_->identifier.clear();
    EXPECT_EQ(refreshed().cpu_name, "Unknown CPU");
}

TEST_F(SystemInfoTest, FiguresTheSystemDoesNotReportAreZero) {
    // An emptied optional stands for a figure the system does not report. It is no error: the
    // field becomes 0 and the later steps still run.
    facts_->physical_cores.reset();
    facts_->logical_processors.reset();
    facts_->clock_mhz.reset();
    const SystemInfo info = refreshed();
    EXPECT_EQ(info.cpu_cores_physical, 0);
    EXPECT_EQ(info.cpu_cores_logical, 0);
    EXPECT_EQ(info.cpu_freq_mhz, 0.0);
    EXPECT_EQ(info.ram_total_gb, 15.91);  // and the refresh goes on
}

TEST_F(SystemInfoTest, ZeroTotalsGiveZeroPercent) {
    // With a total of 0 the share in use would be a division by zero; the record must show 0.0
    // instead. The volume is still listed, since its usage could be read.
    facts_->memory_figures = Fact<platform::MemoryFigures>::of({0, 0});
    facts_->usage["C:\\"] = Fact<platform::VolumeUsage>::of({0, 0});
    const SystemInfo info = refreshed();
    EXPECT_EQ(info.ram_total_gb, 0.0);
    EXPECT_EQ(info.ram_used_percent, 0.0);
    ASSERT_EQ(info.storage.size(), 1u);
    EXPECT_EQ(info.storage[0].percent, 0.0);
    EXPECT_EQ(info.storage[0].used_gb, 0.0);
}

// Pairs what the WMI query yields with what PowerShell answers, if it is asked at all, and the
// graphics fields expected from the two.
struct GpuCase {
    std::string name;
    Fact<std::vector<platform::VideoController>> wmi;
    std::optional<platform::ProcessResult> powershell;  // absent: PowerShell must not run
    std::string gpu_name;
    std::string gpu_driver;
    std::string debug_log;  // expected debug line, if any
};

class SystemInfoGpuTest : public SystemInfoTest, public ::testing::WithParamInterface<GpuCase> {};

TEST_P(SystemInfoGpuTest, TakesTheFirstControllerOrFallsBack) {
    const GpuCase& c = GetParam();
    facts_->controllers = c.wmi;
    if (c.powershell) {
        // The handler refers to the parameter, which outlives the refresh, and gives the same
        // result to any call it gets.
        runner_->set_handler([&c](const FakeProcessRunner::Call&) { return *c.powershell; });
    }
    LogCapture log;
    const SystemInfo info = refreshed();
    EXPECT_EQ(info.gpu_name, c.gpu_name);
    EXPECT_EQ(info.gpu_driver, c.gpu_driver);
    const auto calls = runner_->calls();
    // PowerShell is a fallback only: a controller from WMI, even one without a name, must leave
    // the runner unused. Otherwise exactly one call is expected, with fixed arguments and a limit
    // of eight seconds.
    if (!c.powershell) {
        EXPECT_TRUE(calls.empty());
    } else {
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].tool, platform::Tool::PowerShell);
        EXPECT_EQ(calls[0].args,
                  (std::vector<std::string>{"-NoProfile", "-Command",
                                            "(Get-CimInstance Win32_VideoController).Name"}));
        EXPECT_EQ(calls[0].timeout, std::chrono::seconds(8));
    }
    // An empty text means that the log is not checked for this case, not that it must be silent.
    if (!c.debug_log.empty()) {
        EXPECT_TRUE(log_has(log, "DEBUG", c.debug_log)) << c.debug_log;
    }
    EXPECT_EQ(info.storage.size(), 1u);  // the refresh went on
}

using Controllers = std::vector<platform::VideoController>;
const auto kWmiDown = Fact<Controllers>::failed("ConnectServer failed (0x80041003)");

// The two fallback names have different causes. "Unknown GPU" is set when the controller has no
// name, or when PowerShell cannot start or times out. If PowerShell runs but exits with 1 or
// prints only blanks, the field is left untouched and shows a new record's "Unknown". From a good
// answer the first line with text is taken, trimmed, and the driver stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, SystemInfoGpuTest,
    ::testing::Values(
        GpuCase{"FirstOfTwo",
                Fact<Controllers>::of({{"AMD Radeon RX 6800", "31.0.21001.45002"},
                                       {"Intel(R) UHD Graphics 630", "31.0.101.2111"}}),
                std::nullopt, "AMD Radeon RX 6800", "31.0.21001.45002", ""},
        GpuCase{"NamelessController", Fact<Controllers>::of({{"", "1.2.3"}}), std::nullopt,
                "Unknown GPU", "1.2.3", ""},
        GpuCase{"WmiDownPowerShellAnswers", kWmiDown,
                FakeProcessRunner::exited(0, "\r\n  AMD Radeon RX 6800\r\nIntel(R) UHD\r\n"),
                "AMD Radeon RX 6800", "",
                "WMI GPU query failed: ConnectServer failed (0x80041003)"},
        GpuCase{"NoControllerPowerShellAnswers", Fact<Controllers>::of({}),
                FakeProcessRunner::exited(0, "Microsoft Basic Display Adapter\n"),
                "Microsoft Basic Display Adapter", "", ""},
        GpuCase{"PowerShellCannotStart", kWmiDown, FakeProcessRunner::not_started("not found"),
                "Unknown GPU", "", "PowerShell GPU query failed: not found"},
        GpuCase{"PowerShellTimesOut", Fact<Controllers>::of({}),
                FakeProcessRunner::timed_out("timed out after 8 s"), "Unknown GPU", "",
                "PowerShell GPU query failed: timed out after 8 s"},
        GpuCase{"PowerShellFails", kWmiDown, FakeProcessRunner::exited(1, "", "Access denied"),
                "Unknown", "", ""},
        GpuCase{"PowerShellSilent", kWmiDown, FakeProcessRunner::exited(0, " \r\n"), "Unknown", "",
                ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(SystemInfoTest, AFailingPowerShellKeepsTheGraphicsOfTheLastRefresh) {
    // One record is refreshed twice here, because the kept value shows only if an earlier refresh
    // has set it. A new record would show "Unknown" after the same failure.
    SystemInfo info;
    info.refresh();
    facts_->controllers = kWmiDown;
    runner_->set_handler(
        [](const FakeProcessRunner::Call&) { return FakeProcessRunner::exited(1, ""); });
    info.refresh();
    EXPECT_EQ(info.gpu_name, "NVIDIA GeForce RTX 3070");
    EXPECT_EQ(info.gpu_driver, "31.0.15.3623");
}

TEST_F(SystemInfoTest, ListsReadableVolumesWithAMediumOnly) {
    facts_->volume_list = Fact<std::vector<platform::VolumeFacts>>::of({
        {"C:\\", "C:\\", "NTFS", "rw,fixed"},
        {"D:\\", "D:\\", "CDFS", "ro,cdrom"},       // optical drive with a disc
        {"E:\\", "E:\\", "", "rw,removable"},       // card reader without a card
        {"F:\\", "F:\\", "NTFS", "rw,fixed"},       // usage cannot be read
        {"G:\\", "G:\\", "exFAT", "rw,removable"},  // a stick
    });
    // The optical drive and the empty card reader get readable usage, so their absence from the
    // list must come from the kind of drive and the empty file system, not from a failed usage
    // query. F: has no usage set and is skipped alone, without ending the step.
    facts_->usage["D:\\"] = Fact<platform::VolumeUsage>::of({kGiB, 0});
    facts_->usage["E:\\"] = Fact<platform::VolumeUsage>::of({kGiB, 0});
    facts_->usage["G:\\"] = Fact<platform::VolumeUsage>::of({31914983424, 26546274304});
    SystemInfo info;
    info.refresh();
    ASSERT_EQ(info.storage.size(), 2u);
    EXPECT_EQ(info.storage[0].device, "C:\\");
    // 31914983424 bytes in total and 26546274304 free give 29.72 and 24.72. The difference,
    // 5368709120, is exactly 5.0 units of 2^30, or 16.8 percent.
    EXPECT_EQ(info.storage[1], (VolumeEntry{"G:\\", "G:\\", "exFAT", 29.72, 5.0, 24.72, 16.8}));

    // Each refresh starts from an empty list.
    facts_->volume_list =
        Fact<std::vector<platform::VolumeFacts>>::of({{"G:\\", "G:\\", "exFAT", "rw,removable"}});
    info.refresh();
    // Appending to the earlier list would give three entries here.
    ASSERT_EQ(info.storage.size(), 1u);
    EXPECT_EQ(info.storage[0].device, "G:\\");
}

TEST_F(SystemInfoTest, ListsEachAdapterOnceWithItsFirstIpv4Address) {
    facts_->interfaces = Fact<std::vector<platform::NetworkInterfaceFacts>>::of({
        {"Ethernet",
         false,
         {{AddressFamily::IPv6, "fe80::1c2d:3e4f"},
          {AddressFamily::IPv4, "192.168.1.20"},
          {AddressFamily::IPv4, "10.0.0.7"}}},
        {"Wi-Fi", false, {{AddressFamily::IPv6, "2001:db8::5"}}},
        {"Loopback Pseudo-Interface 1", false, {{AddressFamily::IPv4, "127.0.0.1"}}},
        // A loopback by its type, whatever its name.
        {"lo", true, {{AddressFamily::IPv4, "127.0.0.1"}}},
        {"vEthernet (WSL)", false, {{AddressFamily::IPv4, "172.20.160.1"}}},
        {"Bluetooth", false, {}},
    });
    EXPECT_EQ(
        refreshed().network_adapters,
        (std::vector<std::string>{"Ethernet: 192.168.1.20", "vEthernet (WSL): 172.20.160.1"}));
}

TEST_F(SystemInfoTest, AFailingAdapterQueryEndsOnlyItsOwnStep) {
    SystemInfo info;
    // This refresh fills the adapters, rights and boot time, so the checks after the second one
    // show real changes and not initial values.
    info.refresh();
    facts_->interfaces = Fact<std::vector<platform::NetworkInterfaceFacts>>::failed("no buffer");
    facts_->boot = Fact<std::chrono::system_clock::time_point>::failed("no clock");
    admin_->set_admin(false);
    LogCapture log;
    info.refresh();
    // The failed query leaves an empty list, not the old adapters. The rights and boot time steps
    // come later and still run: is_admin turns false, and the failed clock gives "Unknown".
    EXPECT_TRUE(info.network_adapters.empty());
    EXPECT_FALSE(info.is_admin);
    EXPECT_EQ(info.boot_time, "Unknown");
    EXPECT_FALSE(log_has(log, "ERROR", "Error gathering system info"));
}

// One query whose failure stops the refresh, and how far the refresh got by then.
struct EarlyEndCase {
    std::string name;
    std::function<void(FakeSystemFacts&)> break_query;
    std::string error;
    // Also decides the expected graphics name, because the graphics step lies between memory and
    // volumes.
    bool ram_updated;
    bool storage_cleared;  // the volume step had begun its new list
};

class SystemInfoEarlyEndTest : public SystemInfoTest,
                               public ::testing::WithParamInterface<EarlyEndCase> {};

// The processor, memory and volume queries end a refresh: what came before is new, the rest
// keeps the previous refresh's values, and one error line says why.
TEST_P(SystemInfoEarlyEndTest, KeepsTheFieldsItDidNotReach) {
    SystemInfo info;
    info.refresh();
    // A copy of the complete first refresh, which serves as the expectation for fields the second
    // one does not reach.
    const SystemInfo before = info;

    set(kVersionKey, "CurrentBuild", RegData::sz("22631"));
    // From here on the facts differ from those of the first refresh, so an updated field can be
    // told from a kept one, for instance 4 logical processors instead of 16.
    facts_->logical_processors = 4;
    facts_->memory_figures = Fact<platform::MemoryFigures>::of({8 * kGiB, 4 * kGiB});
    facts_->controllers = Fact<Controllers>::of({{"Other GPU", "2.0"}});
    facts_->usage["C:\\"] = Fact<platform::VolumeUsage>::of({kGiB, kGiB});
    facts_->interfaces = Fact<std::vector<platform::NetworkInterfaceFacts>>::of(
        {{"Wi-Fi", false, {{AddressFamily::IPv4, "10.1.1.1"}}}});
    facts_->boot = Fact<std::chrono::system_clock::time_point>::of(local_time(2020, 1, 2, 3, 4, 5));
    admin_->set_admin(false);
    // Has to come after the new facts: it replaces one of them with a failure, and setting the
    // memory figures later would undo that.
    GetParam().break_query(*facts_);

    LogCapture log;
    info.refresh();
    EXPECT_TRUE(log_has(log, "ERROR", "Error gathering system info: " + GetParam().error));
    EXPECT_EQ(info.windows_version, "Windows 11 Pro");
    // New even when sampling the processor fails, so the core counts must be read before the
    // sample is taken.
    EXPECT_EQ(info.cpu_cores_logical, 4);
    // The new total is 8.0. If the processor or memory query fails, the 15.91 of the first refresh
    // remains.
    EXPECT_EQ(info.ram_total_gb, GetParam().ram_updated ? 8.0 : before.ram_total_gb);
    EXPECT_EQ(info.gpu_name, GetParam().ram_updated ? "Other GPU" : before.gpu_name);
    // A failing volume query comes after the old list has been dropped, so storage ends up empty.
    // With the earlier failures the volume step never starts and the old list stays.
    if (GetParam().storage_cleared) {
        EXPECT_TRUE(info.storage.empty());
    } else {
        EXPECT_EQ(info.storage, before.storage);
    }
    // Adapters, rights and boot time follow the volumes, so all three failures leave them at their
    // old values.
    EXPECT_EQ(info.network_adapters, before.network_adapters);
    EXPECT_EQ(info.is_admin, before.is_admin);
    EXPECT_EQ(info.boot_time, before.boot_time);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SystemInfoEarlyEndTest,
    ::testing::Values(
        EarlyEndCase{"ProcessorUse",
                     [](FakeSystemFacts& f) { f.cpu_use = Fact<double>::failed("no /proc/stat"); },
                     "no /proc/stat", false, false},
        EarlyEndCase{"Memory",
                     [](FakeSystemFacts& f) {
                         f.memory_figures = Fact<platform::MemoryFigures>::failed("denied");
                     },
                     "denied", false, false},
        EarlyEndCase{"Volumes",
                     [](FakeSystemFacts& f) {
                         f.volume_list = Fact<std::vector<platform::VolumeFacts>>::failed(
                             "drive list unavailable");
                     },
                     "drive list unavailable", true, true}),
    [](const auto& info) { return info.param.name; });

// The answer of the account query, the variables to fall back on, and the name that must result.
struct UserCase {
    std::string name;
    Fact<std::string> account;
    std::map<std::string, std::string> environment;
    std::string expected;
};

class OsGetUsernameTest : public SystemInfoTest, public ::testing::WithParamInterface<UserCase> {};

TEST_P(OsGetUsernameTest, AsksTheSystemThenTheEnvironment) {
    facts_->account = GetParam().account;
    // Replaces the whole fake environment, so variables of the machine running the test have no
    // effect.
    facts_->environment = GetParam().environment;
    EXPECT_EQ(os_get_username(), GetParam().expected);
}

// A known account wins over LOGNAME. Without one, LOGNAME comes before USER and USERNAME, and
// LNAME before USERNAME. If nothing is set the name is empty, with no placeholder text.
INSTANTIATE_TEST_SUITE_P(
    Cases, OsGetUsernameTest,
    ::testing::Values(
        UserCase{"System", Fact<std::string>::of("alice"), {{"LOGNAME", "x"}}, "alice"},
        UserCase{"Logname",
                 Fact<std::string>::failed("no account"),
                 {{"LOGNAME", "bob"}, {"USER", "carol"}, {"USERNAME", "dave"}},
                 "bob"},
        // An empty variable counts as unset.
        UserCase{"EmptySkipped",
                 Fact<std::string>::failed("no account"),
                 {{"LOGNAME", ""}, {"LNAME", "erin"}, {"USERNAME", "dave"}},
                 "erin"},
        UserCase{
            "Username", Fact<std::string>::failed("no account"), {{"USERNAME", "dave"}}, "dave"},
        UserCase{"Nothing", Fact<std::string>::failed("no account"), {}, ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(SystemInfoTest, GathersOnAnotherThreadIntoAFreshRecord) {
    SystemInfo gathered;
    // The worker sees the same fakes as the test thread, which works only if installed backends
    // apply to the whole process and not to one thread.
    std::thread worker([&gathered] { gathered = SystemInfo::gather(); });
    // The join must come before gathered is read; until then the worker may still be writing to
    // it.
    worker.join();
    EXPECT_EQ(gathered.to_dict(), refreshed().to_dict());
    EXPECT_EQ(gathered.windows_version, "Windows 10 Pro");
}

// This machine, through the real facilities: on Windows (or Wine) the Win32 registry and
// calls and WMI; elsewhere procfs and sysfs. Only the tools stay fake.
class SystemInfoOnThisMachine : public ::testing::Test {
protected:
#ifdef _WIN32
    platform::ScopedRegistryBackend registry_{platform::make_win32_registry()};
#endif
    platform::ScopedSystemFacts facts_{platform::make_system_facts()};
    // If WMI yields no graphics controller, the fallback call ends in the fake and no real
    // PowerShell is started.
    platform::ScopedProcessRunner runner_{std::make_shared<FakeProcessRunner>()};
};

TEST_F(SystemInfoOnThisMachine, EveryFigureIsPlausible) {
    const SystemInfo info = SystemInfo::gather();
    // Prints the record so that a failed range check can be judged against the machine's actual
    // figures.
    std::cout << info.to_dict().dump(2) << '\n';
#ifdef _WIN32
    EXPECT_TRUE(std::regex_match(info.windows_build, std::regex("[0-9]+"))) << info.windows_build;
    // "Windows 10 Pro", or "Microsoft Windows 7" in an older Wine's default prefix.
    EXPECT_NE(info.windows_version.find("Windows"), std::string::npos) << info.windows_version;
    EXPECT_EQ(info.architecture, "AMD64");
    EXPECT_FALSE(info.storage.empty());
#else
    EXPECT_FALSE(info.windows_version.empty());
    EXPECT_FALSE(info.architecture.empty());
#endif
    EXPECT_FALSE(info.hostname.empty());
    EXPECT_FALSE(info.username.empty());
    EXPECT_FALSE(info.cpu_name.empty());
    EXPECT_GE(info.cpu_cores_logical, 1);
    EXPECT_GE(info.cpu_cores_physical, 1);
    // Several logical processors can share one core, but not the other way round.
    EXPECT_LE(info.cpu_cores_physical, info.cpu_cores_logical);
    EXPECT_GE(info.cpu_usage_percent, 0.0);
    EXPECT_LE(info.cpu_usage_percent, 100.0);
    EXPECT_GT(info.ram_total_gb, 0.0);
    EXPECT_GT(info.ram_available_gb, 0.0);
    EXPECT_LE(info.ram_available_gb, info.ram_total_gb);
    // On a system where no volume is listed this loop checks nothing; only the Windows branch
    // above demands at least one.
    for (const auto& v : info.storage) {
        EXPECT_FALSE(v.fstype.empty()) << v.device;
        EXPECT_GT(v.total_gb, 0.0) << v.device;
        // Each figure is rounded to two decimals by itself, so the sum can be off by 0.01: 1.004
        // and 1.004 show as 1.00 each, while their total 2.008 shows as 2.01. The extra 0.001
        // absorbs floating point error.
        EXPECT_NEAR(v.used_gb + v.free_gb, v.total_gb, 0.011) << v.device;
    }
    for (const auto& line : info.network_adapters) {
        // The pattern is tied to the end of the line, because adapter names may contain colons,
        // digits or blanks themselves.
        EXPECT_TRUE(std::regex_search(line, std::regex(": [0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")))
            << line;
        EXPECT_EQ(line.find("127."), std::string::npos) << line;
    }
    // Stops the test on a wrong format, since the sscanf below does not check how many fields it
    // read and would leave the others at 0.
    ASSERT_TRUE(std::regex_match(
        info.boot_time, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}")))
        << info.boot_time;
    std::tm tm{};
    std::sscanf(info.boot_time.c_str(), "%d-%d-%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                &tm.tm_hour, &tm.tm_min, &tm.tm_sec);
    // Reverses the calendar offsets that local_time applies, then lets mktime find the daylight
    // saving state again.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    const std::time_t boot = std::mktime(&tm);
    // The extra second allows a boot time equal to the current second.
    EXPECT_LT(boot, std::time(nullptr) + 1);
    // The lower bound is ten years of 365 days, 315360000 seconds; a time near 1970, as from a
    // clock value of 0, fails here.
    EXPECT_GT(boot, std::time(nullptr) - 10LL * 365 * 24 * 3600);
}

}  // namespace
}  // namespace keldo
