#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <future>
#include <memory>
#include <stdexcept>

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
    ASSERT_TRUE(wait_until([&] { return result != 0; }, 5000));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(done_thread, QCoreApplication::instance()->thread());
    EXPECT_NE(worker_thread, done_thread);
}

TEST(Background, AResultAfterItsContextDiedIsDropped) {
    auto context = std::make_unique<QObject>();
    std::promise<void> release;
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
    ASSERT_TRUE(wait_for_background_work(5000));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(delivered);
}

TEST(Background, AThrowingWorkIsReportedInsteadOfDelivered) {
    QObject context;
    QString failure;
    bool delivered = false;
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
    context.reset();
    EXPECT_FALSE(channel.open());
    channel.post([&seen] { seen << "after"; });
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 5);
}

}  // namespace
}  // namespace keldo
