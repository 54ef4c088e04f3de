/*
 * Checks what the logger writes to its dated file and to standard output, and how old log files
 * are cleared. A record goes from get_logger through escaping and a length limit to both outputs,
 * and LogCapture hands the tests the lines that were added. Since the tests write to one shared
 * log file, a capture has to be created before the record it is meant to see. The clearing test
 * works on the real log folder and needs the current file to exist first.
 */
#include "core/logging.h"

#include <algorithm>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "core/text.h"
#include "platform/program_folder.h"
#include "support/log_capture.h"

namespace keldo {
namespace {

using keldo::testing::LogCapture;

TEST(Logging, WritesTheLineFormatToTheFileOfTheDay) {
    LogCapture capture;
    get_logger("Main")->info("Starting KELDO'S OPTIMIZER");
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    // The level is padded to eight characters, so INFO is followed by four blanks and the one that
    // belongs to the separator. regex_match must cover the whole line, so extra text at either end
    // fails the test.
    const std::regex format(
        R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \| INFO     \| Main \| Starting KELDO'S OPTIMIZER)");
    EXPECT_TRUE(std::regex_match(lines[0], format)) << lines[0];

    const auto path = get_log_path();
    EXPECT_EQ(path.parent_path(), platform::program_folder() / "logs");
    EXPECT_TRUE(
        std::regex_match(path.filename().string(), std::regex(R"(keldos_optimizer_\d{8}\.log)")))
        << path.filename().string();
}

struct LevelCase {
    const char* name;
    spdlog::level::level_enum level;
    // The padded text as it stands in the line. All four are eight characters long, which keeps
    // the columns after it aligned.
    const char* column;
    bool on_stdout;
};

class LogLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LogLevels, FileGetsEveryLevelStandardOutputFromInformationUp) {
    const auto& c = GetParam();
    LogCapture capture;
    ::testing::internal::CaptureStdout();
    get_logger("Levels")->log(c.level, "record at {}", c.name);
    // Pushes out what C's stdout still buffers before the captured text is read.
    std::fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string expected = std::string(" | ") + c.column + " | Levels | record at " + c.name;
    // One line is expected for the debug record too: the file receives it although standard output
    // does not.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find(expected), std::string::npos) << capture.lines()[0];
    // Compares presence with the expected flag, so the same line proves that the text is there for
    // Info and above and that it is missing for Debug.
    EXPECT_EQ(out.find(expected) != std::string::npos, c.on_stdout) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LogLevels,
    ::testing::Values(LevelCase{"Debug", spdlog::level::debug, "DEBUG   ", false},
                      LevelCase{"Info", spdlog::level::info, "INFO    ", true},
                      LevelCase{"Warning", spdlog::level::warn, "WARNING ", true},
                      LevelCase{"Error", spdlog::level::err, "ERROR   ", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Logging, LoggersShareOneFileAndAreNeverAttachedTwice) {
    LogCapture capture;
    auto first = get_logger("TweakEngine");
    auto again = get_logger("TweakEngine");
    // The same name must give the same logger object. If the second request attached the outputs
    // again, "once" would be written twice and the count below would be four instead of three.
    EXPECT_EQ(first, again);
    again->info("once");
    get_logger("Backup")->warn("other logger");
    get_logger()->info("default name");
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(capture.contains("INFO", "TweakEngine", "once"));
    EXPECT_TRUE(capture.contains("WARNING", "Backup", "other logger"));
    EXPECT_TRUE(capture.contains("INFO", "VudavoReravuzid", "default name"));
}

// A value key read from a crafted backup must not write lines that look like the program's own.
TEST(Logging, ControlCharactersInAMessageAreEscapedInBothOutputs) {
    LogCapture capture;
    ::testing::internal::CaptureStdout();
    get_logger("TweakEngine")
        ->info(
            "Restoring HKCU\\Software\\X\\Name\n2025-01-01 00:00:00 | INFO     | TweakEngine | "
            "Applied successfully: forged\r\x1b[2J\x7f\xc2\x9b\xff done");
    std::fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string escaped =
        "Restoring HKCU\\Software\\X\\Name\\n2025-01-01 00:00:00 | INFO     | TweakEngine | "
        "Applied successfully: forged\\r\\x1b[2J\\x7f\\u009b\\xff done";
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.contains("INFO", "TweakEngine", escaped)) << capture.lines()[0];
    EXPECT_NE(out.find(" | TweakEngine | " + escaped + "\n"), std::string::npos) << out;
    // The only line break left is the one that ends the record.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    // Text outside ASCII that is valid stays as it is.
    EXPECT_EQ(escape_control_characters("Gr\xc3\xb6\xc3\x9f"
                                        "e \xe2\x82\xac\ttab"),
              "Gr\xc3\xb6\xc3\x9f"
              "e \xe2\x82\xac\\ttab");
}

// Bidirectional formatting characters would reorder what a reader sees of the rest of the
// line; the neighbours of their ranges are ordinary text.
TEST(Logging, BidirectionalControlsAreEscaped) {
    EXPECT_EQ(escape_control_characters("a\xe2\x80\xae"
                                        "b\xe2\x80\xaa\xe2\x81\xa6\xe2\x81\xa9"
                                        "c"),
              "a\\u202eb\\u202a\\u2066\\u2069c");
    // U+2029 and U+202F, U+2065 and U+206A stay as they are.
    for (const char* kept : {"\xe2\x80\xa9", "\xe2\x80\xaf", "\xe2\x81\xa5", "\xe2\x81\xaa"}) {
        EXPECT_EQ(escape_control_characters(kept), kept);
    }
    LogCapture capture;
    // Unescaped, the U+202E in front of "gnp.exe" would make it display as "exe.png".
    get_logger("Session")->info(
        "Session restored for \xe2\x80\xae"
        "gnp.exe");
    EXPECT_TRUE(capture.contains("INFO", "Session", "Session restored for \\u202egnp.exe"));
}

// A setting or a name of megabytes makes a line of a few kilobytes that says what it left out;
// a cut never splits a character.
TEST(Logging, AMessageIsCutAtItsBoundAndSaysHowMuchWasLeftOut) {
    LogCapture capture;
    // The fixed text has 18 bytes and the "x" makes 19, so each two-byte "ö" starts at an odd
    // offset. An even bound then falls in the middle of one, and one byte less is kept. With an
    // odd bound, or without the "x", the expected length below would be off by one.
    std::string value = "x";
    for (int i = 0; i < 1'000'000; ++i) value += "\xc3\xb6";
    get_logger("Config")->warn("Bad accent color: {}", value);
    ASSERT_EQ(capture.lines().size(), 1u);
    const std::string line = capture.lines()[0];
    // The spare 200 bytes leave room for the time, level and logger name before the message and
    // for the note after it.
    EXPECT_LT(line.size(), kMaxLogMessageBytes + 200);
    const std::string message = "Bad accent color: " + value;
    const std::size_t kept = kMaxLogMessageBytes - 1;  // the cut falls inside a character
    // The note counts bytes, not characters, and counts from where the cut was really made.
    EXPECT_TRUE(capture.contains("WARNING", "Config",
                                 message.substr(0, kept) + " [" +
                                     std::to_string(message.size() - kept) +
                                     " more bytes not logged]"))
        << line.substr(0, 200);
    // A split "ö" would leave a lone first byte, which the escaping would show as \xc3.
    EXPECT_EQ(line.find("\\x"), std::string::npos);

    // Up to the bound nothing is cut.
    LogCapture exact;
    get_logger("Config")->warn(std::string(kMaxLogMessageBytes, 'y'));
    EXPECT_TRUE(exact.contains("WARNING", "Config", std::string(kMaxLogMessageBytes, 'y')));
    EXPECT_EQ(exact.lines()[0].find("not logged"), std::string::npos);
}

TEST(Logging, ClearLogsDeletesOldFilesAndKeepsTheCurrentOne) {
    // Today's file must exist before the folder is cleared; otherwise there would be no current
    // file to keep.
    get_logger("Main")->info("make sure today's file exists");
    const auto folder = get_log_path().parent_path();
    for (const char* name :
         {"keldos_optimizer_20200101.log", "keldos_optimizer_20200102.log", "other.log"}) {
        // The temporary stream is closed at the end of the statement, so no file is still held
        // open when the clearing starts.
        std::ofstream(folder / name) << "old\n";
    }
    std::ofstream(folder / "notes.txt") << "not a log\n";

    // "other.log" is among the three, so the ending decides and not the program's prefix. The
    // current file is not counted.
    EXPECT_EQ(clear_logs(), 3);
    EXPECT_TRUE(std::filesystem::exists(get_log_path()));
    EXPECT_TRUE(std::filesystem::exists(folder / "notes.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder / "other.log"));

    // The file of this run is counted as one that could not be deleted.
    std::ofstream(folder / "keldos_optimizer_20200103.log") << "old\n";
    const ClearedLogs cleared = clear_log_files();
    EXPECT_EQ(cleared.deleted, 1);
    // Only the current log counts as kept. "notes.txt" is still in the folder but is not part of
    // either number.
    EXPECT_EQ(cleared.kept, 1);
    EXPECT_TRUE(std::filesystem::exists(get_log_path()));
    // The current file still receives records.
    LogCapture capture;
    get_logger("Main")->info("after clearing");
    EXPECT_TRUE(capture.contains("INFO", "Main", "after clearing"));
}

}  // namespace
}  // namespace keldo
