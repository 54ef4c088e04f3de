// The system's own administrator probe and elevation request, as Windows (or Wine) and Linux
// answer them. The request is only ever made for a program that does not exist, so no prompt
// is shown and nothing starts.

#include "platform/admin.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/program_folder.h"
#include "platform/text_encoding.h"
#include "support/fake_tools.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace keldo::platform {
namespace {

TEST(SystemAdmin, TheProbeAnswersAsTheSystemDoes) {
    if (testing::on_real_windows()) {
        GTEST_SKIP() << "on Windows the answer depends on who runs the tests";
    }
    const bool admin = make_system_admin_backend()->is_user_an_admin();
#ifdef _WIN32
    EXPECT_TRUE(admin) << "Wine gives every program administrator rights";
#else
    EXPECT_EQ(admin, ::geteuid() == 0);
#endif
}

TEST(SystemAdmin, AnElevationOfAProgramThatIsNotThereIsRefused) {
    const std::filesystem::path missing = program_folder() / "no such program.exe";
    ASSERT_FALSE(std::filesystem::exists(missing));
    const long long answer =
        make_system_admin_backend()->shell_execute_runas(path_to_utf8(missing), "--elevated");
    // ShellExecuteW's errors are 32 or less; Linux answers as a declined prompt.
    EXPECT_LE(answer, 32);
    EXPECT_GE(answer, 0);
}

}  // namespace
}  // namespace keldo::platform
