/*
 * Installs a scripted fetch function for as long as the object lives. The function looks the
 * address up under the mutex, then sleeps and returns the body on whichever thread calls it, while
 * the test reads the counters and last arguments from its own. Both sides share one State through
 * a shared_ptr, so a late call still finds it. Register answers before the code under test asks
 * for them.
 */
#pragma once

// A stand-in for the avatar download: answers per address after a delay, in the
// background, and counts finished fetches so a test can wait for stragglers.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMap>
#include <QString>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "ui/support/wait_until.h"
#include "ui/widgets/avatar_loader.h"

namespace keldo::test {

inline QByteArray png_of(const QColor& color, int w = 64, int h = 64) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class FakeAvatarFetch {
public:
    struct Answer {
        int delay_ms = 0;
        std::optional<QByteArray> body;
    };

    FakeAvatarFetch()
        : state_(std::make_shared<State>()),
          guard_([state = state_](const QString& url, const QByteArray& agent, int timeout) {
              Answer answer;
              {
                  // Held only for the lookup: sleeping under the lock would make slow fetches run
                  // one after another and block answer().
                  std::lock_guard lock(state->mutex);
                  // An address without an answer yields a default Answer: no delay and no body.
                  answer = state->answers.value(url);
                  state->last_agent = agent;
                  state->last_timeout = timeout;
              }
              state->started++;
              if (answer.delay_ms > 0) QThread::msleep(answer.delay_ms);
              state->done++;
              return answer.body;
          }) {}

    ~FakeAvatarFetch() { wait_all_done(); }

    void answer(const QString& url, Answer a) {
        std::lock_guard lock(state_->mutex);
        state_->answers.insert(url, std::move(a));
    }

    int started() const { return state_->started; }
    int done() const { return state_->done; }
    QByteArray last_agent() const {
        std::lock_guard lock(state_->mutex);
        return state_->last_agent;
    }
    int last_timeout() const {
        std::lock_guard lock(state_->mutex);
        return state_->last_timeout;
    }

    // Lets every started fetch end and its thread wind down.
    void wait_all_done(int limit_ms = 10000) const {
        // Gives up silently after the limit, so a stuck fetch cannot hang the destructor.
        for (int waited = 0; state_->done < state_->started && waited < limit_ms; waited += 10) {
            QTest::qWait(10);
        }
        // The done count rises before the function returns, so its thread still needs a moment
        // after the counts match.
        QTest::qWait(20);
    }

private:
    struct State {
        std::mutex mutex;
        QMap<QString, Answer> answers;
        QByteArray last_agent;
        int last_timeout = 0;
        std::atomic<int> started{0};
        std::atomic<int> done{0};
    };
    std::shared_ptr<State> state_;
    // Declared after state_, whose pointer its function copies during construction.
    ScopedAvatarFetch guard_;
};

}  // namespace keldo::test
