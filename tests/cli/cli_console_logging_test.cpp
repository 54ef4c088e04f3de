// The tool's standard output carries only its result: log records go to the log file alone.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/console_logging.h"
#include "core/logging.h"

namespace keldo::testing {
namespace {

std::string read_log() {
    std::ifstream in(get_log_path());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CliConsoleLoggingTest, RecordsOfEveryLoggerLeaveStandardOutputButReachTheFile) {
    ::testing::internal::CaptureStdout();
    cli::keep_log_records_off_console();
    // A logger created after the call is silenced too: the engine creates its own later.
    get_logger("CliConsoleLoggingTest.Later")->info("record after silencing");
    get_logger("TweakEngine")->warn("warning after silencing");
    const std::string console = ::testing::internal::GetCapturedStdout();

    // Put the console output back for the tests that follow.
    set_standard_output_logging(true);

    EXPECT_EQ(console, "");
    const std::string file = read_log();
    EXPECT_NE(file.find("record after silencing"), std::string::npos);
    EXPECT_NE(file.find("warning after silencing"), std::string::npos);
}

}  // namespace
}  // namespace keldo::testing
