#pragma once

// The one way the interface runs slow work (applying tweaks, reading states, restoring, asking
// the system, network waits) without freezing: the work runs on a pool thread, and its result
// comes back to the interface thread, to a context object. When the context has been destroyed
// by then (its page closed), the result is dropped, never delivered to a dead object.
//
//     run_in_background(this, [engine, id] { return engine->restore_tweak(id); },
//                       [this](const TweakResult& result) { _show_restored(result); });
//
// The work must not touch widgets. It owns what it uses (copies, shared pointers), since the
// context may be gone before it ends.

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

class QThreadPool;

namespace keldo {

// The pool that runs the work. Generous in threads: most work waits on a tool or the network.
QThreadPool& background_pool();

// Waits until all background work has ended, at most `timeout_ms` (negative: no limit).
// Returns false on time-out.
bool wait_for_background_work(int timeout_ms = -1);

// For the closing program: stops the tools the work is waiting on (a hanging PowerShell, say)
// and starts no more, then waits for the work to end, at most `timeout_ms`. False on time-out.
bool end_background_work(int timeout_ms);

// A way back to the interface thread, bound to a context object: calls posted through it run
// on the context's thread, in order, while the context lives; after that they are dropped.
// Copies share one channel; safe to use from any thread.
class UiChannel {
public:
    explicit UiChannel(QObject* context);

    void post(std::function<void()> call) const;
    // The channel's receiver goes away after the calls already posted; later posts are dropped.
    void close() const;
    bool open() const;

private:
    struct State;
    class Receiver;
    std::shared_ptr<State> state_;
};

namespace detail {

void log_background_failure(const char* what);
void start_in_pool(std::function<void()> task);

}  // namespace detail

// Runs `work()` on a pool thread and then `on_done(result)` (or `on_done()` for work without a
// result) on the interface thread, unless `context` has been destroyed. Should the work throw,
// the error is logged and `on_failed(message)` runs instead.
template <typename Work, typename Done, typename Failed>
void run_in_background(QObject* context, Work work, Done on_done, Failed on_failed) {
    using Result = std::invoke_result_t<Work&>;
    UiChannel channel(context);
    auto work_ptr = std::make_shared<Work>(std::move(work));
    auto done_ptr = std::make_shared<Done>(std::move(on_done));
    auto failed_ptr = std::make_shared<Failed>(std::move(on_failed));
    detail::start_in_pool([channel, work_ptr, done_ptr, failed_ptr] {
        try {
            if constexpr (std::is_void_v<Result>) {
                (*work_ptr)();
                channel.post([done_ptr] { (*done_ptr)(); });
            } else {
                auto result = std::make_shared<Result>((*work_ptr)());
                channel.post([done_ptr, result] { (*done_ptr)(std::move(*result)); });
            }
        } catch (const std::exception& e) {
            detail::log_background_failure(e.what());
            channel.post(
                [failed_ptr, message = QString::fromUtf8(e.what())] { (*failed_ptr)(message); });
        } catch (...) {
            detail::log_background_failure("unknown error");
            channel.post([failed_ptr] {
                (*failed_ptr)(QCoreApplication::translate("Background", "unknown error"));
            });
        }
        channel.close();
    });
}

template <typename Work, typename Done>
void run_in_background(QObject* context, Work work, Done on_done) {
    run_in_background(context, std::move(work), std::move(on_done), [](const QString&) {});
}

}  // namespace keldo
