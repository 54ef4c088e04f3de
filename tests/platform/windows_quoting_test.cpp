/*
 * Checks quote_windows_argument against a table of arguments, once quoting only where needed and
 * once with quoting forced. On Windows both expected forms also go through CommandLineToArgvW,
 * which ties the table itself to the system's parser; elsewhere only the string comparison runs.
 */
#include <gtest/gtest.h>

#include "platform/process_runner.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>

#include "platform/text_encoding.h"
#endif

namespace keldo::platform {
namespace {

struct QuoteCase {
    const char* name;
    std::string arg;
    // Expected with the second parameter left at its default; `always` is the result when it is
    // true.
    std::string when_needed;
    std::string always;
};

class WindowsQuoting : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(WindowsQuoting, QuotesByTheCommandLineRules) {
    const auto& c = GetParam();
    EXPECT_EQ(quote_windows_argument(c.arg), c.when_needed);
    EXPECT_EQ(quote_windows_argument(c.arg, true), c.always);
#ifdef _WIN32
    // The real parser must give back exactly the argument, in both forms.
    for (const auto& quoted : {c.when_needed, c.always}) {
        // The first word of a command line is parsed by rules of its own, so the argument under
        // test has to come second.
        const std::wstring line = L"program.exe " + widen(quoted);
        int count = 0;
        LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
        ASSERT_NE(argv, nullptr);
        // A count of 2 shows that a space or tab did not split the argument and that the empty one
        // did not vanish.
        ASSERT_EQ(count, 2) << quoted;
        EXPECT_EQ(narrow(argv[1]), c.arg) << quoted;
        LocalFree(argv);
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, WindowsQuoting,
    ::testing::Values(
        QuoteCase{"Plain", "plain", "plain", "\"plain\""}, QuoteCase{"Empty", "", "\"\"", "\"\""},
        QuoteCase{"Space", "with space", "\"with space\"", "\"with space\""},
        QuoteCase{"InnerQuote", "say \"hi\"", "\"say \\\"hi\\\"\"", "\"say \\\"hi\\\"\""},
        QuoteCase{"TrailingBackslash", "C:\\dir\\", "C:\\dir\\", "\"C:\\dir\\\\\""},
        QuoteCase{"TrailingBackslashWithSpace", "C:\\my dir\\", "\"C:\\my dir\\\\\"",
                  "\"C:\\my dir\\\\\""},
        QuoteCase{"BackslashesBeforeQuote", "a\\\\\"b", "\"a\\\\\\\\\\\"b\"", "\"a\\\\\\\\\\\"b\""},
        QuoteCase{"InnerBackslashesStay", "\\\\server\\share", "\\\\server\\share",
                  "\"\\\\server\\share\""},
        QuoteCase{"Tab", "a\tb", "\"a\tb\"", "\"a\tb\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keldo::platform
