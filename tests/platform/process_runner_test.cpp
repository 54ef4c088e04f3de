#include "platform/process_runner.h"

#include <cstdint>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/fake_tools.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace keldo::platform {
namespace {

using namespace std::chrono_literals;
using keldo::testing::FakeToolFolder;
using keldo::testing::hex;

TEST(ProcessRunner, KeepsStreamsApartAndReportsTheExitCode) {
    FakeToolFolder tools({Tool::Sc});
    auto runner = make_system_process_runner(tools.path());
    const auto result = runner->run(
        Tool::Sc, {"--out", hex("to output"), "--err", hex("to error"), "--exit", "3"}, 10s);
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.out, "to output");
    EXPECT_EQ(result.err, "to error");
    EXPECT_TRUE(result.failure.empty());
    EXPECT_FALSE(result.ok());
}

TEST(ProcessRunner, KillsATooSlowToolAndSaysSo) {
    FakeToolFolder tools({Tool::PowerShell});
    auto runner = make_system_process_runner(tools.path());
    const auto start = std::chrono::steady_clock::now();
    const auto result =
        runner->run(Tool::PowerShell, {"--out", hex("partial"), "--sleep", "20000"}, 300ms);
    // Killed, not waited for: well before the tool would have finished on its own.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.timed_out);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.failure, "powershell did not finish within 300 ms and was stopped");
    EXPECT_EQ(result.out, "partial");
}

// A closing program stops a tool that hangs (a PowerShell that never answers) instead of
// waiting for its time-out, and starts no other.
TEST(ProcessRunner, EndingAllStopsAHangingToolAndStartsNoMore) {
    FakeToolFolder tools({Tool::PowerShell});
    auto runner = make_system_process_runner(tools.path());
    auto hanging = std::async(std::launch::async, [runner] {
        return runner->run(Tool::PowerShell, {"--sleep", "60000"}, 60s);
    });
    std::this_thread::sleep_for(200ms);  // most likely running by now; either way it must end
    runner->end_all();
    ASSERT_EQ(hanging.wait_for(15s), std::future_status::ready) << "well before the time-out";
    const ProcessResult stopped = hanging.get();
    EXPECT_FALSE(stopped.ok());
    if (stopped.started) {
        EXPECT_TRUE(stopped.timed_out);
        EXPECT_EQ(stopped.failure, "powershell was stopped: the program is closing");
    }

    const ProcessResult later = runner->run(Tool::PowerShell, {"--exit", "0"}, 10s);
    EXPECT_FALSE(later.started);
    EXPECT_EQ(later.failure, "powershell cannot be started: the program is closing");
}

// A time-out already spent (a negative one) stops the tool at once rather than never.
TEST(ProcessRunner, ANegativeTimeOutStopsTheToolAtOnce) {
    FakeToolFolder tools({Tool::Sc});
    auto runner = make_system_process_runner(tools.path());
    const auto start = std::chrono::steady_clock::now();
    const auto result = runner->run(Tool::Sc, {"--sleep", "20000"}, -1ms);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
    EXPECT_TRUE(result.timed_out);
    EXPECT_FALSE(result.ok());
}

TEST(ProcessRunner, AMissingToolCannotBeStarted) {
    FakeToolFolder tools({Tool::Sc});
    auto runner = make_system_process_runner(tools.path());
    const auto result = runner->run(Tool::Netsh, {"interface", "show"}, 5s);
    EXPECT_FALSE(result.started);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.failure.find("netsh cannot be started"), std::string::npos) << result.failure;
}

#ifndef _WIN32
TEST(ProcessRunner, WithoutAToolFolderNoToolExistsHere) {
    const auto result = make_system_process_runner()->run(Tool::Ipconfig, {"/flushdns"}, 5s);
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.failure, "ipconfig cannot be started: it is not available on this system");
}
#endif

TEST(ProcessRunner, ReadsLargeOutputOnBothStreamsWithoutBlocking) {
    FakeToolFolder tools({Tool::Sc});
    auto runner = make_system_process_runner(tools.path());
    const auto result = runner->run(Tool::Sc, {"--big", "1048576"}, 30s);
    ASSERT_TRUE(result.ok()) << result.failure;
    EXPECT_EQ(result.out, std::string(1048576, 'o'));
    EXPECT_EQ(result.err, std::string(1048576, 'e'));
}

// A tool that floods its streams (100 MB here) is read to its end, so it is never stalled,
// but only the bound of each stream is kept, and the result says how much was dropped.
TEST(ProcessRunner, KeepsABoundedPartOfAFloodAndSaysHowMuchWasDropped) {
    FakeToolFolder tools({Tool::Netsh});
    auto runner = make_system_process_runner(tools.path());
    const std::uint64_t each = 50'000'000;
    const auto result = runner->run(Tool::Netsh, {"--big", std::to_string(each)}, 120s);
    ASSERT_TRUE(result.ok()) << result.failure;
    EXPECT_EQ(result.out, std::string(kMaxToolOutputBytes, 'o'));
    EXPECT_EQ(result.err, std::string(kMaxToolOutputBytes, 'e'));
    EXPECT_EQ(result.out_dropped, each - kMaxToolOutputBytes);
    EXPECT_EQ(result.err_dropped, each - kMaxToolOutputBytes);
    EXPECT_TRUE(result.output_cut());

    // Up to the bound nothing is dropped.
    const auto exact =
        runner->run(Tool::Netsh, {"--big", std::to_string(kMaxToolOutputBytes)}, 60s);
    EXPECT_EQ(exact.out.size(), kMaxToolOutputBytes);
    EXPECT_FALSE(exact.output_cut());
}

// A descriptor or handle this process holds open, inheritable, must not reach the tool: it
// would keep files (the log) or other tools' pipes open for as long as the tool runs.
TEST(ProcessRunner, TheToolReceivesOnlyItsStandardStreams) {
    FakeToolFolder tools({Tool::Sc});
    auto runner = make_system_process_runner(tools.path());
#ifdef _WIN32
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE h = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inheritable, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const auto value = std::to_string(reinterpret_cast<std::uintptr_t>(h));
#else
    const int fd = ::open("/dev/null", O_RDONLY);  // without close-on-exec, on purpose
    ASSERT_GE(fd, 0);
    const auto value = std::to_string(fd);
#endif
    const auto result = runner->run(Tool::Sc, {"--is-open", value}, 10s);
#ifdef _WIN32
    CloseHandle(h);
#else
    ::close(fd);
#endif
    ASSERT_TRUE(result.ok()) << result.failure << result.err;
    EXPECT_EQ(result.out, "closed");
}

TEST(ProcessRunner, PassesEveryArgumentThroughUnchanged) {
    FakeToolFolder tools({Tool::Netsh});
    auto runner = make_system_process_runner(tools.path());
    const std::vector<std::string> args = {"plain",
                                           "with space",
                                           "",
                                           "quote\"inside",
                                           "trailing\\",
                                           "C:\\Program Files\\x\\",
                                           "\\\\server\\share",
                                           "tab\there",
                                           "Ethernet caf\xc3\xa9"};
    std::vector<std::string> call = {"--echo-args"};
    call.insert(call.end(), args.begin(), args.end());
    const auto result = runner->run(Tool::Netsh, call, 10s);
    ASSERT_TRUE(result.ok()) << result.failure << result.err;
    std::string expected;
    for (const auto& a : args) expected += a + "\n";
    EXPECT_EQ(result.out, expected);
}

#ifdef _WIN32
// The tools write the console's OEM code page when redirected; the runner decodes it, so an
// adapter name with an accent arrives intact.
TEST(ProcessRunner, DecodesToolOutputFromTheOemCodePage) {
    const UINT oem = GetOEMCP();
    if (oem != 437 && oem != 850) GTEST_SKIP() << "OEM code page " << oem;
    FakeToolFolder tools({Tool::Ipconfig});
    auto runner = make_system_process_runner(tools.path());
    const auto result = runner->run(Tool::Ipconfig, {"--out", hex("Caf\x82")}, 10s);
    ASSERT_TRUE(result.ok()) << result.failure;
    EXPECT_EQ(result.out, "Caf\xc3\xa9");
}
#else
TEST(ProcessRunner, ReplacesInvalidBytesWithTheReplacementCharacter) {
    FakeToolFolder tools({Tool::Ipconfig});
    auto runner = make_system_process_runner(tools.path());
    const auto result = runner->run(
        Tool::Ipconfig, {"--out", hex("ok \xff end"), "--err", hex("\xc3\xa9\xc3")}, 10s);
    ASSERT_TRUE(result.ok()) << result.failure;
    EXPECT_EQ(result.out, "ok \xef\xbf\xbd end");
    EXPECT_EQ(result.err, "\xc3\xa9\xef\xbf\xbd");
}
#endif

TEST(ProcessRunner, TheInstalledRunnerIsReplacedForTheGuardsLifetime) {
    struct Recorder : ProcessRunner {
        ProcessResult run(Tool, const std::vector<std::string>& args,
                          std::chrono::milliseconds) override {
            ProcessResult r;
            r.started = true;
            r.exit_code = 0;
            r.out = args.empty() ? "" : args.front();
            return r;
        }
    };
    const ProcessRunner* before = process_runner().get();
    {
        ScopedProcessRunner guard(std::make_shared<Recorder>());
        EXPECT_EQ(process_runner()->run(Tool::Sc, {"seen"}, 1s).out, "seen");
    }
    EXPECT_EQ(process_runner().get(), before);
}

}  // namespace
}  // namespace keldo::platform
