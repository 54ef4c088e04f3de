/*
 * Checks the question whether the program has Administrator rights, the restart through the
 * elevation prompt, and the command line passed to the restarted program. A fake backend gives the
 * rights and the prompt's answer and records what was asked of it. When a prompt is accepted, the
 * code under test calls the quit hook and then the exit function; the fixture replaces both with
 * recorders, so the test process survives and the calls can be counted. The log is captured from
 * before the call whose lines are checked. The parameter tests work on text alone and need no
 * fixture.
 */
#include "core/admin_rights.h"

#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/admin.h"
#include "platform/program_folder.h"
#include "platform/text_encoding.h"
#include "support/log_capture.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#endif

namespace keldo {
namespace {

using keldo::testing::LogCapture;

// With its defaults the fake describes a user without rights who can be prompted and declines.
struct FakeAdmin : platform::AdminBackend {
    bool admin = false;
    bool can_elevate = true;
    bool probe_fails = false;
    // ShellExecute reports success with a value above 32. The default 5 means access denied, which
    // is how a declined prompt shows; 2 serves as another failure, 33 and 42 as acceptance.
    long long answer = 5;
    int prompts = 0;
    std::string file;
    std::string parameters;

    bool is_user_an_admin() override {
        if (probe_fails) throw std::runtime_error("shell32 is unavailable");
        return admin;
    }
    long long shell_execute_runas(const std::string& f, const std::string& p) override {
        ++prompts;
        file = f;
        parameters = p;
        return answer;
    }
    bool can_request_elevation() override { return can_elevate; }
};

class AdminRights : public ::testing::Test {
protected:
    void SetUp() override {
        // Both hooks are global and capture this fixture. TearDown has to take them out, or a
        // later test could call into a destroyed object.
        set_process_exit_function([this](int code) { exit_codes.push_back(code); });
        set_elevation_quit_hook([this] { ++quit_requests; });
    }
    void TearDown() override {
        set_process_exit_function(nullptr);
        set_elevation_quit_hook(nullptr);
    }
    std::shared_ptr<FakeAdmin> fake = std::make_shared<FakeAdmin>();
    // fake must be declared before guard, which is initialized from it. Tests change the fake
    // through the shared pointer after it is installed.
    platform::ScopedAdminBackend guard{fake};
    std::vector<int> exit_codes;
    int quit_requests = 0;
};

// Having the rights already counts as success, so both requests return true without a prompt, a
// quit or an exit.
TEST_F(AdminRights, WithRightsNothingIsAsked) {
    fake->admin = true;
    EXPECT_TRUE(is_admin());
    EXPECT_TRUE(request_admin());
    EXPECT_TRUE(elevate_if_needed("because"));
    EXPECT_EQ(fake->prompts, 0);
    EXPECT_EQ(get_admin_status_message(), "Running with Administrator privileges");
}

TEST_F(AdminRights, ADeclinedPromptIsLoggedAndTheProgramGoesOn) {
    LogCapture log;
    EXPECT_FALSE(request_admin({"--page", "network"}));
    EXPECT_EQ(fake->prompts, 1);
    // After a refusal the program has to stay usable, so neither the quit hook nor the exit
    // function may have run.
    EXPECT_TRUE(exit_codes.empty());
    EXPECT_EQ(quit_requests, 0);
    EXPECT_TRUE(log.contains("WARNING", "Admin", "UAC elevation cancelled or failed (code 5)."));
    EXPECT_EQ(get_admin_status_message(), "Running without Administrator privileges");
}

// Each way the restart can fail to happen has its own reason; where there is no prompt at all
// none is tried.
TEST_F(AdminRights, ARestartThatDoesNotHappenSaysWhy) {
    // The fake still gives its default answer 5 here, which gets a message of its own; any other
    // failure, such as the 2 below, is reported with its number.
    EXPECT_EQ(request_admin_explained(),
              "The restart as Administrator was declined at the elevation prompt.");
    fake->answer = 2;
    EXPECT_EQ(request_admin_explained(),
              "The restart as Administrator failed (the system answered 2).");
    EXPECT_EQ(fake->prompts, 2);

    fake->can_elevate = false;
    EXPECT_FALSE(can_request_elevation());
    EXPECT_NE(request_admin_explained().find("cannot restart the program as Administrator"),
              std::string::npos);
    EXPECT_FALSE(request_admin());
    // The count is still the 2 from the earlier attempts, so neither call reached the system.
    EXPECT_EQ(fake->prompts, 2) << "no prompt where there is none";

    // Elevation is still impossible at this point, but rights that are present are looked at
    // first. An empty text means there is no failure to explain.
    fake->admin = true;
    EXPECT_EQ(request_admin_explained(), "");
    EXPECT_TRUE(exit_codes.empty());
}

TEST_F(AdminRights, AnAcceptedPromptEndsTheProcessWithExitCodeZero) {
    fake->answer = 42;
    LogCapture log;
    // Called without a reason, it logs the default "system modification". The recording exit
    // function returns, so the call comes back with true and the rest can be checked.
    EXPECT_TRUE(elevate_if_needed());
    EXPECT_TRUE(log.contains("INFO", "Admin",
                             "Administrator privileges required. Reason: system modification"));
    EXPECT_TRUE(log.contains("INFO", "Admin", "Elevation requested. Closing non-admin process."));
    EXPECT_EQ(quit_requests, 1);
    EXPECT_EQ(exit_codes, std::vector<int>{0});
    // What is started again is the running executable itself, by its full path.
    EXPECT_EQ(fake->file, platform::path_to_utf8(platform::executable_path()));
}

TEST_F(AdminRights, AnAcceptedPromptWithoutExitKeepsTheProcess) {
    // 33 is the smallest value that counts as success, so this also pins the boundary.
    fake->answer = 33;
    set_elevation_quit_hook([] { throw std::runtime_error("no application"); });
    EXPECT_TRUE(request_admin({}, false));
    EXPECT_TRUE(exit_codes.empty());
    // A quit hook that fails does not stop the exit.
    EXPECT_TRUE(request_admin({}, true));
    // Two accepted requests leave one exit code: the first asked to keep the process, and the
    // second went on to exit although its hook threw.
    EXPECT_EQ(exit_codes, std::vector<int>{0});
}

TEST_F(AdminRights, AFailingProbeAnswersNoRights) {
    fake->probe_fails = true;
    LogCapture log;
    // A probe that throws is treated as no rights, so the exception stays inside is_admin() and is
    // left in the log as a warning.
    EXPECT_FALSE(is_admin());
    EXPECT_TRUE(
        log.contains("WARNING", "Admin", "Failed to check admin status: shell32 is unavailable"));
}

// The expected path depends on the current directory of the test run, so it is worked out here and
// not written into the tests.
std::string absolute_utf8(const std::string& path) {
    return platform::path_to_utf8(std::filesystem::absolute(platform::path_from_utf8(path)));
}

TEST(ElevationParameters, QuoteTheAbsoluteProgramPathAndEveryArgument) {
    const std::string program = absolute_utf8("keldos-optimizer");
    // With no further arguments the result is the quoted path alone, with no space after it.
    EXPECT_EQ(build_elevation_parameters({"keldos-optimizer"}, {}), "\"" + program + "\"");
    EXPECT_EQ(build_elevation_parameters({"keldos-optimizer", "my file", "second"}, {}),
              "\"" + program + "\" \"my file\" \"second\"");
    // Given arguments replace the process's own.
    EXPECT_EQ(build_elevation_parameters({"keldos-optimizer", "own"}, {"given"}),
              "\"" + program + "\" \"given\"");
}

#ifdef _WIN32
// The elevated instance parses the text with CommandLineToArgvW; it must get back exactly the
// arguments, whatever quotes and backslashes they hold.
TEST(ElevationParameters, ParseBackUnchanged) {
    // Each argument is a difficult case: quotes inside, a backslash right before the closing
    // quote, which would escape that quote if left single, an empty argument that must not vanish,
    // and a letter outside ASCII.
    const std::vector<std::string> args = {"say \"hi\"", "C:\\dir with space\\", "", "plain",
                                           "caf\xc3\xa9"};
    // The program path is already absolute, so making it absolute changes nothing and it can be
    // compared like the other entries.
    std::vector<std::string> command_line = {"C:\\Program Files\\Keldo\\keldos-optimizer.exe"};
    command_line.insert(command_line.end(), args.begin(), args.end());
    const std::string text = build_elevation_parameters(command_line, {});
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(platform::widen(text).c_str(), &count);
    ASSERT_NE(argv, nullptr);
    // The loop below indexes command_line by the parsed count, so a different count has to stop
    // the test first.
    ASSERT_EQ(count, static_cast<int>(command_line.size()));
    for (int i = 0; i < count; ++i) EXPECT_EQ(platform::narrow(argv[i]), command_line[i]);
    // CommandLineToArgvW returns one block that holds both the pointers and the strings, so a
    // single LocalFree releases it.
    LocalFree(argv);
}
#endif

}  // namespace
}  // namespace keldo
