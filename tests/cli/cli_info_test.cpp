// info: the machine's facts as text and as one JSON object, from fake facts and an in-memory
// registry.

#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "platform/system_facts.h"
#include "support/fake_system_facts.h"

namespace keldo::testing {
namespace {

class CliInfoTest : public CliTest {
protected:
    CliInfoTest() {
        const auto reg = platform::registry();
        const std::string key = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
        // Build 22631 beside the product name "Windows 10 Pro" mirrors real Windows 11 systems,
        // whose registry keeps the old name. Builds from 22000 on are Windows 11, which is why the
        // JSON test expects "Windows 11 Pro".
        reg->set_value(platform::RootKey::LocalMachine, key, "CurrentBuild",
                       platform::RegData::sz("22631"));
        reg->set_value(platform::RootKey::LocalMachine, key, "EditionID",
                       platform::RegData::sz("Professional"));
        reg->set_value(platform::RootKey::LocalMachine, key, "ProductName",
                       platform::RegData::sz("Windows 10 Pro"));
        facts_->volume_list = platform::Fact<std::vector<platform::VolumeFacts>>::of(
            {{"C:\\", "C:\\", "NTFS", "rw,fixed"}, {"D:\\", "D:\\", "exFAT", "rw,removable"}});
        // 64 GiB in all with 16 free gives 48 used, or 75 percent, the figures both tests expect
        // for D:. The figures for C: are not set here and come from the fake's own defaults.
        facts_->usage["D:\\"] = platform::Fact<platform::VolumeUsage>::of({64 * kGiB, 16 * kGiB});
    }

    // Must stay above the guard: members are initialised in the order of declaration, and the
    // guard is built from this pointer. Tests change the facts through it after the guard is in
    // place.
    std::shared_ptr<FakeSystemFacts> facts_ = std::make_shared<FakeSystemFacts>();
    platform::ScopedSystemFacts facts_guard_{facts_};
};

TEST_F(CliInfoTest, JsonIsTheRecordInFieldOrder) {
    const CliRun r = run({"info", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Json info = Json::parse(r.out);
    // Collected in the order of iteration, so comparing the vectors checks the order of the fields
    // as well as their names, and an added field fails too.
    std::vector<std::string> keys;
    for (const auto& item : info.items()) keys.push_back(item.key());
    EXPECT_EQ(
        keys,
        (std::vector<std::string>{
            "windows_version",   "windows_build",    "windows_edition",   "architecture",
            "hostname",          "username",         "cpu_name",          "cpu_cores_physical",
            "cpu_cores_logical", "cpu_freq_mhz",     "cpu_usage_percent", "ram_total_gb",
            "ram_available_gb",  "ram_used_percent", "gpu_name",          "gpu_driver",
            "storage",           "network_adapters", "is_admin",          "boot_time"}));
    EXPECT_EQ(info["windows_version"], "Windows 11 Pro");
    EXPECT_EQ(info["windows_build"], "22631");
    // Of 32 GB in all, 12 are available, so 20 / 32 = 62.5 percent are used.
    EXPECT_EQ(info["ram_used_percent"], 62.5);
    EXPECT_EQ(info["is_admin"], false);
    ASSERT_EQ(info["storage"].size(), 2u);
    // Comparing the dumped text also fixes the field order and the number format, such as 64.0 and
    // not 64.
    EXPECT_EQ(info["storage"][1].dump(),
              R"({"device":"D:\\","mountpoint":"D:\\","fstype":"exFAT","total_gb":64.0,)"
              R"("used_gb":48.0,"free_gb":16.0,"percent":75.0})");
    EXPECT_EQ(info["network_adapters"], Json::array({"Ethernet: 192.168.1.20"}));
}

TEST_F(CliInfoTest, TextShowsOneLabelledLinePerFigure) {
    // An empty adapter list and a clock without a value are both expected to print as a dash, with
    // their labels kept.
    facts_->interfaces = platform::Fact<std::vector<platform::NetworkInterfaceFacts>>::of({});
    facts_->clock_mhz.reset();
    const CliRun r = run({"info"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The literals from Storage to Administrator have no commas between them and form one string,
    // so those lines must follow each other directly. The others may stand anywhere in the output.
    for (const std::string line : {
             "Windows version  Windows 11 Pro\n",
             "Edition          Professional\n",
             "Cores            8 physical, 16 logical\n",
             "Clock            \u2014\n",
             "Processor use    12.3%\n",
             "Memory           32.00 GB, 12.00 GB available (62.5% used)\n",
             "Graphics         NVIDIA GeForce RTX 3070\n",
             "Storage          C:\\  NTFS  500.00 GB, 300.00 GB used, 200.00 GB free (60.0%)\n"
             "                 D:\\  exFAT  64.00 GB, 48.00 GB used, 16.00 GB free (75.0%)\n"
             "Network          \u2014\n"
             "Administrator    no\n",
         }) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "in\n" << r.out;
    }
}

TEST_F(CliInfoTest, ASystemThatCannotBeReachedIsAFailure) {
    cli::CliEnvironment env;
    // This overload of run() uses the environment as given, so the test supplies the catalog
    // itself.
    env.make_catalog = make_cli_test_catalog;
    // The text returned here is the reason for the failure: it must reach standard error, with
    // nothing printed before it on standard output.
    env.connect_system = [] { return std::string("cannot use the registry file"); };
    const CliRun r = run({"info"}, env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("cannot use the registry file"), std::string::npos);
}

}  // namespace
}  // namespace keldo::testing
