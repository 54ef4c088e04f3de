#pragma once

// What the sign-in tests share: a browser that the flows open (and that follows the
// authorization address through the fake provider's redirect to the listener), a collector
// for the flows' callbacks, raw connections to the listener, and a free loopback port.

#include <QNetworkAccessManager>
#include <QObject>
#include <QThread>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "auth/browser_opener.h"
#include "auth/user.h"

namespace keldo::testing {

class FakeBrowser : public BrowserOpener {
public:
    enum class Mode {
        Follow,  // visit the address and follow its redirect, as a browser does
        Record,  // only note the address (the test sends the callback itself)
    };
    explicit FakeBrowser(Mode mode = Mode::Follow);  // on the test's thread

    bool open(const std::string& url) override;  // any thread

    struct Page {
        int status = 0;
        std::string content_type;
        std::string body;
        std::string url;  // where the browser ended up
    };
    std::vector<std::string> opened() const;
    std::optional<Page> page() const;

private:
    Mode mode_;
    QObject context_;  // the test thread's; drops visits once the browser is gone
    QNetworkAccessManager manager_;
    mutable std::mutex mutex_;
    std::vector<std::string> opened_;
    std::optional<Page> page_;
};

// Collects what a flow reports, from whichever thread reports it.
class Outcomes {
public:
    template <typename U>
    std::function<void(const U&)> on_ok() {
        return [this](const U& user) {
            std::lock_guard lock(mutex_);
            users_.push_back(user);
            threads_.push_back(QThread::currentThread());
        };
    }
    std::function<void(const std::string&)> on_error();

    // Waits (serving the test thread's events) until something was reported.
    bool wait(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    int count() const;
    std::vector<User> users() const;
    std::vector<std::string> errors() const;
    std::vector<QThread*> threads() const;

private:
    mutable std::mutex mutex_;
    std::vector<User> users_;
    std::vector<std::string> errors_;
    std::vector<QThread*> threads_;
};

// A port on 127.0.0.1 that nothing listens on at the moment, and that no other test process
// is given (tests run in parallel).
int free_port();

// Sends `chunks` to 127.0.0.1:`port` one after another (each in its own write, with a pause
// between them) and returns everything received until the listener closed the connection,
// serving the test thread's events while it waits for the answer.
struct RawAnswer {
    std::string bytes;
    bool closed = false;
    int status() const;  // from the status line, 0 when there is none
};
RawAnswer raw_exchange(int port, const std::vector<std::string>& chunks,
                       std::chrono::milliseconds wait = std::chrono::seconds(5));

// The value of `key` in the query of `url`.
std::string query_value(const std::string& url, const std::string& key);
// The query of `url` (after "?"), as sent.
std::string query_of(const std::string& url);

// Waits (serving the test thread's events) until `condition` holds.
bool wait_until(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace keldo::testing
