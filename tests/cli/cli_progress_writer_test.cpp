// How the progress lines reach the error stream: whole, gathered while they come quickly, and
// never held back for long.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "cli/progress_writer.h"

namespace keldo::testing {
namespace {

using namespace std::chrono_literals;

// Each piece handed on separately, as an unbuffered stream writes it.
class Pieces : public std::streambuf {
public:
    std::vector<std::string> taken() {
        const std::lock_guard lock(mutex_);
        return pieces_;
    }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        const std::lock_guard lock(mutex_);
        pieces_.emplace_back(s, static_cast<std::size_t>(n));
        return n;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> pieces_;
};

TEST(CliProgressWriter, QuickLinesGoOutTogetherAndAllOfThem) {
    Pieces pieces;
    std::ostream err(&pieces);
    {
        cli::ProgressWriter writer(err, 10s);
        for (int i = 0; i < 450; ++i) writer.add("[" + std::to_string(i) + "] step\n");
    }
    const std::vector<std::string> written = pieces.taken();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(std::count(written[0].begin(), written[0].end(), '\n'), 450);
    EXPECT_EQ(written[0].rfind("[449] step\n"), written[0].size() - 11);
}

TEST(CliProgressWriter, ALineBeforeASlowStepShowsWithinTheDelay) {
    Pieces pieces;
    std::ostream err(&pieces);
    cli::ProgressWriter writer(err, 20ms);
    writer.add("[1/1] Applying: slow\n");
    // The step that follows takes long: the line must not wait for the next one.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (pieces.taken().empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(pieces.taken(), std::vector<std::string>{"[1/1] Applying: slow\n"});
    writer.add("[1/1] Completed.\n");
    writer.flush();
    EXPECT_EQ(pieces.taken().size(), 2u);
}

}  // namespace
}  // namespace keldo::testing
