#include "core/system_connection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/process_runner.h"
#include "platform/program_folder.h"
#include "platform/registry.h"
#include "support/fake_process_runner.h"

namespace keldo {
namespace {

// On Windows the connection is the real registry, which no test may take over; the stand-in
// file exists only elsewhere.
#ifndef _WIN32
TEST(SystemConnection, AnUnreadableStandInIsRefusedUntouchedAndNothingIsInstalled) {
    const auto folder = platform::program_folder() / "connection_test";
    std::filesystem::create_directories(folder);
    const auto file = folder / "registry.json";
    const std::string broken = "{ \"HKCU\": [1, 2";
    std::ofstream(file, std::ios::binary) << broken;

    // Whatever the connection installs must not outlive the test.
    platform::ScopedRegistryBackend keep_registry(platform::make_memory_registry());
    platform::ScopedProcessRunner keep_runner(std::make_shared<testing::FakeProcessRunner>());
    const auto registry_before = platform::registry();
    const auto runner_before = platform::process_runner();

    const std::string error = connect_to_system(folder);

    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_EQ(platform::registry(), registry_before);
    EXPECT_EQ(platform::process_runner(), runner_before);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), broken);

    // A readable file connects, and the registry then writes through to it.
    std::filesystem::remove(file);
    ASSERT_EQ(connect_to_system(folder), "");
    EXPECT_NE(platform::registry(), registry_before);
    EXPECT_NE(platform::process_runner(), runner_before);
    ASSERT_EQ(platform::registry()
                  ->set_value(platform::RootKey::CurrentUser, "Software\\KeldoConnect", "v",
                              platform::RegData::dword(1))
                  .status,
              platform::RegStatus::Ok);
    EXPECT_TRUE(std::filesystem::exists(file));
}
#endif

}  // namespace
}  // namespace keldo
