#include "ui/support/background.h"

#include <QMetaObject>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <exception>

#include "core/logging.h"
#include "platform/process_runner.h"

namespace keldo {

struct UiChannel::State {
    std::mutex mutex;
    Receiver* receiver = nullptr;  // guarded by mutex
};

// Lives on the context's thread as the context's child, so it dies with the context. Qt drops
// the calls still queued for an object when it is destroyed; the mutex makes sure no call is
// being queued while that happens.
class UiChannel::Receiver : public QObject {
public:
    Receiver(QObject* context, std::shared_ptr<State> state)
        : QObject(context), state_(std::move(state)) {}
    ~Receiver() override {
        std::lock_guard lock(state_->mutex);
        state_->receiver = nullptr;
    }

private:
    std::shared_ptr<State> state_;
};

UiChannel::UiChannel(QObject* context) : state_(std::make_shared<State>()) {
    if (context != nullptr) {
        auto* receiver = new Receiver(context, state_);
        // A context of another thread: the receiver must belong to it to be its child.
        if (receiver->thread() != context->thread()) receiver->moveToThread(context->thread());
        state_->receiver = receiver;
    }
}

void UiChannel::post(std::function<void()> call) const {
    std::lock_guard lock(state_->mutex);
    if (state_->receiver == nullptr) return;
    QMetaObject::invokeMethod(
        state_->receiver,
        [call = std::move(call)] {
            try {
                call();
            } catch (const std::exception& e) {
                // Nothing may leave a queued call: the event loop cannot carry it.
                get_logger("Background")->error("A result could not be shown: {}", e.what());
            } catch (...) {
                get_logger("Background")->error("A result could not be shown.");
            }
        },
        Qt::QueuedConnection);
}

void UiChannel::close() const {
    std::lock_guard lock(state_->mutex);
    if (state_->receiver != nullptr) {
        // Queued behind the calls already posted, so they still run.
        QObject* receiver = state_->receiver;
        QMetaObject::invokeMethod(
            receiver, [receiver] { receiver->deleteLater(); }, Qt::QueuedConnection);
    }
}

bool UiChannel::open() const {
    std::lock_guard lock(state_->mutex);
    return state_->receiver != nullptr;
}

QThreadPool& background_pool() {
    static QThreadPool pool;
    static const bool configured = [] {
        // Most work waits on a tool, a disk or the network rather than on the processor.
        pool.setMaxThreadCount(std::max(8, QThread::idealThreadCount()));
        return true;
    }();
    static_cast<void>(configured);
    return pool;
}

bool wait_for_background_work(int timeout_ms) {
    return background_pool().waitForDone(timeout_ms);
}

bool end_background_work(int timeout_ms) {
    try {
        platform::process_runner()->end_all();
    } catch (const std::exception& e) {
        get_logger("Background")->warn("Could not stop the running tools: {}", e.what());
    }
    return wait_for_background_work(timeout_ms);
}

namespace detail {

void log_background_failure(const char* what) {
    get_logger("Background")->error("Background work failed: {}", what);
}

void start_in_pool(std::function<void()> task) {
    background_pool().start(std::move(task));
}

}  // namespace detail

}  // namespace keldo
