/*
 * Checks how work started with run_in_background leaves the interface thread, brings its result
 * back, and behaves when it is ended early, outlives its context or throws. The last test does the
 * same for calls posted through a UiChannel. The lambdas write to locals of the test by reference,
 * and each test waits for a flag, a value or the end of the work before it compares them. Results
 * arrive through the event loop, so the waiting is done with wait_until or by processing events,
 * not by blocking.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "platform/process_runner.h"
#include "support/fake_tweak.h"
#include "tweaks/powershell_tweak.h"
#include "tweaks/state_reader.h"
#include "ui/support/background.h"
#include "ui/support/wait_until.h"

namespace keldo {
namespace {

using test::wait_until;

TEST(Background, TheResultComesBackOnTheInterfaceThread) {
    QObject context;
    QThread* worker_thread = nullptr;
    QThread* done_thread = nullptr;
    int result = 0;
    run_in_background(
        &context,
        [&worker_thread] {
            worker_thread = QThread::currentThread();
            return 42;
        },
        [&](int value) {
            done_thread = QThread::currentThread();
            result = value;
        });
    // The work returns 42, so a result other than 0 means the delivery has run. done_thread is
    // written before result and is therefore set by then as well.
    ASSERT_TRUE(wait_until([&] { return result != 0; }, 5000));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(done_thread, QCoreApplication::instance()->thread());
    EXPECT_NE(worker_thread, done_thread);
}

// A PowerShell that never answers (within its 60 s time-out), until the runner is ended.
class HangingRunner : public platform::ProcessRunner {
public:
    platform::ProcessResult run(platform::Tool, const std::vector<std::string>&,
                                std::chrono::milliseconds timeout) override {
        std::unique_lock lock(mutex_);
        platform::ProcessResult result;
        result.started = true;
        // Counted and announced before the wait, so wait_running can tell that a caller is inside.
        // The count is not lowered again.
        ++running_;
        changed_.notify_all();
        // Waiting gives up the mutex, which lets end_all in. ended_ stays true once set, so a run
        // that starts after end_all returns at once.
        changed_.wait_for(lock, timeout, [this] { return ended_; });
        result.timed_out = true;
        result.failure = "powershell was stopped";
        return result;
    }
    void end_all() override {
        std::lock_guard lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    }
    // False when no run has begun within the limit.
    bool wait_running(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return running_ > 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int running_ = 0;
    bool ended_ = false;
};

// Closing while a state read waits on a hanging tool: the tool is stopped and the work ends,
// instead of keeping the program alive until the tool's time-out.
TEST(Background, EndingTheWorkStopsTheToolsItWaitsOn) {
    auto runner = std::make_shared<HangingRunner>();
    const platform::ScopedProcessRunner guard(runner);
    auto tweak = std::make_shared<PowerShellTweak>(testing::fake_meta("slow"), "Apply", "Restore",
                                                   "Check-State");
    QObject context;
    std::atomic<bool> read_ended{false};
    run_in_background(
        &context,
        [tweak, &read_ended] {
            const StateReading reading = read_state(*tweak);
            read_ended = true;
            return reading.status.has_value();
        },
        [](bool) {});
    // The work must already be inside the tool, or ending it would not show that the wait is cut
    // short.
    ASSERT_TRUE(runner->wait_running(std::chrono::seconds(10)));
    EXPECT_TRUE(end_background_work(10000)) << "ended long before the 60 s time-out";
    EXPECT_TRUE(read_ended);
}

TEST(Background, AResultAfterItsContextDiedIsDropped) {
    auto context = std::make_unique<QObject>();
    std::promise<void> release;
    // A shared_future can be copied into the lambda; a plain future would make the lambda
    // move-only.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> work_ended{false};
    bool delivered = false;
    run_in_background(
        context.get(),
        [released, &work_ended] {
            released.wait();
            work_ended = true;
            return std::string("late");
        },
        [&delivered](const std::string&) { delivered = true; });
    context.reset();  // the page closes while the work still runs
    release.set_value();
    ASSERT_TRUE(wait_until([&] { return work_ended.load(); }, 5000));
    // work_ended is set just before the lambda returns, so the work may still be handing over its
    // result at that point. Only after this wait can processing events show whether a delivery was
    // posted.
    ASSERT_TRUE(wait_for_background_work(5000));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(delivered);
}

TEST(Background, AThrowingWorkIsReportedInsteadOfDelivered) {
    QObject context;
    QString failure;
    bool delivered = false;
    // The return type is spelled out because a body that only throws would be deduced as void, and
    // the delivery takes an int.
    run_in_background(
        &context, []() -> int { throw std::runtime_error("tool vanished"); },
        [&delivered](int) { delivered = true; }, [&failure](const QString& m) { failure = m; });
    ASSERT_TRUE(wait_until([&] { return !failure.isEmpty(); }, 5000));
    EXPECT_EQ(failure, QStringLiteral("tool vanished"));
    EXPECT_FALSE(delivered);
}

TEST(Background, ChannelCallsKeepTheirOrderAndStopWithTheContext) {
    auto context = std::make_unique<QObject>();
    UiChannel channel(context.get());
    QStringList seen;
    for (int i = 0; i < 5; ++i) channel.post([&seen, i] { seen << QString::number(i); });
    ASSERT_TRUE(wait_until([&] { return seen.size() == 5; }, 5000));
    EXPECT_EQ(seen, (QStringList{"0", "1", "2", "3", "4"}));
    EXPECT_TRUE(channel.open());
    // From here on the channel has no context: it reports itself closed, and the sixth call must
    // leave the list at five entries.
    context.reset();
    EXPECT_FALSE(channel.open());
    channel.post([&seen] { seen << "after"; });
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 5);
}

}  // namespace
}  // namespace keldo
