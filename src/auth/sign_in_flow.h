#pragma once

// What the Discord and Google sign-in flows share: the worker thread of a flow and its
// cancellation, waiting on the worker's own event loop, the loopback redirect, and the two
// HTTPS requests. Internal to the auth library; the pages use discord_auth.h / google_auth.h.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "auth/http_request.h"
#include "auth/loopback_listener.h"
#include "auth/sign_in_timings.h"
#include "core/json.h"

class QEventLoop;
class QThread;

namespace keldo::sign_in {

// A flow's result: the value, or the message for the user. A cancelled flow (its owner went
// away) has neither and reports nothing.
template <typename T>
struct Outcome {
    std::optional<T> value;
    std::string error;
    bool cancelled = false;

    static Outcome ok(T value) { return Outcome{std::move(value), {}, false}; }
    static Outcome fail(std::string message) { return Outcome{std::nullopt, std::move(message)}; }
    static Outcome stopped() { return Outcome{std::nullopt, {}, true}; }
    template <typename U>
    static Outcome from(const Outcome<U>& other) {
        return Outcome{std::nullopt, other.error, other.cancelled};
    }
};

// Shared between a flow's owner (any thread) and its worker thread.
class FlowControl {
public:
    enum class WaitEnd { Done, TimedOut, Cancelled };

    // Any thread: stops the flow at its next wait (and the wait it is in).
    void cancel();
    bool cancelled() const { return cancelled_.load(); }

    // Worker thread: runs the worker's events until `done()` holds, `timeout` has passed or
    // the flow is cancelled. `done` is checked again whenever wake() is called.
    WaitEnd wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    void wake();

private:
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    QEventLoop* loop_ = nullptr;  // the loop of the current wait, under mutex_
};

// Runs one flow at a time on a thread of its own. `running` is the flag of one provider for
// the whole process: the redirect port and the browser window belong to one flow only.
class FlowWorker {
public:
    explicit FlowWorker(std::atomic<bool>& running);
    ~FlowWorker();  // cancels the flow and waits for its thread

    // `work` runs the flow on the new thread and returns what reports its result. The
    // provider's flag is cleared between the two, so a report may start the next flow; a
    // cancelled flow's report is dropped. False, and nothing started, when a flow of this
    // provider is already running (or when called from inside a report).
    using Work = std::function<std::function<void()>(FlowControl&)>;
    bool start(Work work);

private:
    std::atomic<bool>& running_;
    std::unique_ptr<QThread> thread_;
    std::shared_ptr<FlowControl> control_;
};

// What a provider's login checks before a flow starts, in the order of its messages.
struct LoginChecks {
    std::string provider;  // "Discord", "Google": in the messages and the log
    bool configured = false;
    std::string not_configured;  // the message for a client without an id
    // Every base address the flow will use.
    std::vector<std::string> addresses;
    int port = 0;
    // The token address the flow would post the secret to, and the one the secret was stored
    // for; only compared when there is a secret.
    bool has_secret = false;
    std::string token_url;
    std::string secret_token_url;
};

// The first reason not to start, or nothing.
std::optional<std::string> login_refusal(const LoginChecks& checks);

// How a provider reads its redirect.
struct CallbackRules {
    std::string expected_state;
    // Recorded for a callback with this flow's state but neither a code nor an error.
    std::string missing_marker;
    // Discord reports `error_description` when there is one; Google only `error`.
    bool prefer_description = false;
    QByteArray success_page;
};

struct CallbackResult {
    bool received = false;
    std::optional<std::string> code;
    std::optional<std::string> error;
};

// Binds the listener, opens the browser, and waits for the redirect to /callback that carries
// the expected state until the deadline (one with another state, or none, gets 400 and changes
// nothing). Fails with the system's text when the port cannot be bound (the browser is then
// not opened). `opened` runs after the browser was asked to open the address.
Outcome<CallbackResult> receive_callback(FlowControl& control, const SignInTimings& timings,
                                         quint16 port, const std::string& authorization_url,
                                         const CallbackRules& rules,
                                         const std::function<void(bool opened)>& opened);

struct HttpReply {
    int status = 0;  // 0 when no HTTP answer arrived
    QByteArray reason;
    QByteArray body;
    std::string failure;  // set when no HTTP answer arrived (network error, time-out)
    bool cancelled = false;
    bool http_ok() const { return failure.empty() && !cancelled && status >= 200 && status < 300; }
};

using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

// One request on the worker thread. `body` is sent as a form (POST) when given, otherwise
// the request is a GET.
HttpReply http_request(FlowControl& control, const std::string& url, const Headers& headers,
                       const std::optional<std::string>& form_body,
                       std::chrono::milliseconds timeout);

// The body of a successful reply as a JSON object, or the reason it is not one.
Outcome<Json> json_object(const HttpReply& reply);

// "HTTP Error 401: Unauthorized".
std::string status_text(const HttpReply& reply);

// A reply as the flows take it: stopped when cancelled, the transport's failure, the status
// text of an HTTP error, else the body as a JSON object.
Outcome<Json> json_reply(const HttpReply& reply);

// A configured id or secret without the white space a paste brings along (any Unicode space).
std::string trimmed_setting(const std::string& text);

// Bytes that should be UTF-8, as text (ill-formed sequences become U+FFFD).
std::string utf8_text(std::string_view bytes);

// The text of a JSON value that should be text: text itself, another value as JSON text,
// nothing when missing or null.
std::optional<std::string> text_member(const Json& object, const char* key);

// A message on one log line: line breaks and other control characters become blanks.
std::string one_line(std::string text);

// Writes `message` at error level on the log channel `channel`.
void log_failure(const std::string& channel, const std::string& message);

// A provider's login: refuses at once on the calling thread (with the first reason of
// `checks`, or when a flow of this provider runs), otherwise runs `run` on the worker and
// reports its user or its message there. A failure is also logged on the provider's channel
// as "<provider> OAuth failed: ...". Exactly one callback per call; none for a cancelled flow.
template <typename UserT, typename Run>
void login(FlowWorker& worker, const LoginChecks& checks, const std::string& log_channel, Run run,
           std::function<void(const UserT&)> on_success,
           std::function<void(const std::string&)> on_error) {
    if (const auto refusal = login_refusal(checks)) {
        if (on_error) on_error(*refusal);
        return;
    }
    const bool started = worker.start([run = std::move(run), on_success = std::move(on_success),
                                       on_error, provider = checks.provider,
                                       log_channel](FlowControl& control) -> std::function<void()> {
        Outcome<UserT> outcome = run(control);
        if (outcome.cancelled) return {};
        if (outcome.value) {
            return [on_success, user = std::move(*outcome.value)] {
                if (on_success) on_success(user);
            };
        }
        log_failure(log_channel, provider + " OAuth failed: " + one_line(outcome.error));
        return [on_error, message = std::move(outcome.error)] {
            if (on_error) on_error(message);
        };
    });
    if (!started && on_error) {
        on_error("A " + checks.provider +
                 " sign-in is already running. Finish it in the browser, or wait until it times "
                 "out.");
    }
}

}  // namespace keldo::sign_in
