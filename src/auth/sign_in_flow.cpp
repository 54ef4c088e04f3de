/*
 * Runs a sign-in on its own thread and turns network events into blocking calls. FlowWorker starts
 * the thread and hands the work a FlowControl; receive_callback and http_request both block in its
 * wait_until, whose event loop delivers the events that fill their local results and call wake.
 * cancel may come from another thread and reaches the current wait through the mutex-guarded loop
 * pointer. The other functions check settings beforehand or turn replies and foreign text into
 * values and messages.
 */
#include "auth/sign_in_flow.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "auth/browser_opener.h"
#include "auth/callback_pages.h"
#include "auth/endpoints.h"
#include "auth/pkce.h"
#include "core/logging.h"
#include "platform/text_encoding.h"

namespace keldo::sign_in {

void FlowControl::cancel() {
    std::lock_guard lock(mutex_);
    // Set while the mutex is held: a wait that has not registered its loop yet sees the flag on
    // its first pass, and a registered loop cannot be destroyed before the quit is posted, because
    // wait_until clears the pointer under the same mutex.
    cancelled_.store(true);
    // Queued: the loop belongs to the worker thread.
    if (loop_) QMetaObject::invokeMethod(loop_, &QEventLoop::quit, Qt::QueuedConnection);
}

void FlowControl::wake() {
    std::lock_guard lock(mutex_);
    if (loop_) loop_->quit();
}

// Cancellation is tested before done, and done before the deadline, so a result that arrives with
// the last timer tick still counts as Done. Only one wait at a time per control: a nested call
// would replace loop_ and leave it null for the outer one.
FlowControl::WaitEnd FlowControl::wait_until(const std::function<bool()>& done,
                                             std::chrono::milliseconds timeout) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    {
        std::lock_guard lock(mutex_);
        loop_ = &loop;
    }
    // Fixed once, so wakes that leave done() false do not extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    WaitEnd end = WaitEnd::Done;
    while (true) {
        // A cancel that lands between this check and exec() is not lost: its queued quit is
        // delivered once exec() runs, whereas a direct quit before exec() would have no effect.
        if (cancelled()) {
            end = WaitEnd::Cancelled;
            break;
        }
        if (done()) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            end = WaitEnd::TimedOut;
            break;
        }
        // The cast drops fractions: with 4.7 ms left it gives 4, and the extra millisecond makes
        // the timer end past the deadline instead of just short of it.
        timer.start(left + std::chrono::milliseconds(1));
        loop.exec();
    }
    std::lock_guard lock(mutex_);
    loop_ = nullptr;
    return end;
}

FlowWorker::FlowWorker(std::atomic<bool>& running) : running_(running) {}

FlowWorker::~FlowWorker() {
    // Cancelling first ends the current wait early; otherwise joining the thread could take as
    // long as the flow's timeouts.
    if (control_) control_->cancel();
    if (thread_ && thread_.get() != QThread::currentThread()) thread_->wait();
}

bool FlowWorker::start(Work work) {
    // A report that starts the next flow runs on the thread that would have to be waited for.
    if (thread_ && thread_.get() == QThread::currentThread()) return false;
    bool idle = false;
    if (!running_.compare_exchange_strong(idle, true)) return false;
    if (thread_) thread_->wait();  // the previous flow is over; at most its report is running

    control_ = std::make_shared<FlowControl>();
    // Replacing thread_ deletes the previous QThread, which must have finished by then, hence the
    // wait above. The lambda shares ownership of the control but holds the flag by reference, so
    // the flag must outlive the thread.
    thread_.reset(
        QThread::create([control = control_, work = std::move(work), &running = running_] {
            std::function<void()> report = work(*control);
            running.store(false);
            if (report && !control->cancelled()) report();
        }));
    thread_->start();
    return true;
}

std::optional<std::string> login_refusal(const LoginChecks& checks) {
    if (!checks.configured) return checks.not_configured;
    for (const std::string& address : checks.addresses) {
        if (auto problem = endpoint_problem(address)) return problem;
    }
    if (checks.port <= 0 || checks.port > 65535) {
        return "The sign-in port " + std::to_string(checks.port) + " is not a valid port.";
    }
    // The secret was protected together with the address it was stored for: an address that
    // was changed since (in a file that others may be able to write) never receives it.
    if (checks.has_secret && checks.token_url != checks.secret_token_url) {
        return "The " + checks.provider +
               " address changed since the client secret was stored; enter the secret again.";
    }
    return std::nullopt;
}

void log_failure(const std::string& channel, const std::string& message) {
    // The message is passed as an argument, so braces in it are not read as format fields.
    get_logger(channel)->error("{}", message);
}

Outcome<CallbackResult> receive_callback(FlowControl& control, const SignInTimings& timings,
                                         quint16 port, const std::string& authorization_url,
                                         const CallbackRules& rules,
                                         const std::function<void(bool opened)>& opened) {
    // Declared before the listener, whose handler writes to it by reference, so it is destroyed
    // later than the listener.
    CallbackResult result;
    const auto page = [](const QByteArray& html) {
        LoopbackListener::Response response;
        response.status = 200;
        response.content_type = "text/html; charset=utf-8";
        response.body = html;
        return response;
    };
    static const QByteArray cancel_page = QByteArray::fromStdString(CANCEL_HTML);

    LoopbackListener listener([&](const http::Request& request) {
        // Only the redirect itself counts, and only the first one: anything else the browser
        // asks for (an icon, say) leaves the flow waiting.
        if (request.path() != "/callback" || result.received) {
            LoopbackListener::Response not_found;
            not_found.status = 404;
            return not_found;
        }
        const http::Fields query = http::parse_query(request.query());
        const auto state = http::first_value(query, "state");
        // Any local program or web page can reach the listener: a redirect without this flow's
        // state is refused and the flow goes on waiting for its own until the deadline.
        if (!state || !equal_in_constant_time(*state, rules.expected_state)) {
            LoopbackListener::Response refused;
            refused.status = 400;
            return refused;
        }
        result.received = true;
        // This only makes the waiting loop return after the handler has finished; the page still
        // has to go out, which the second wait below allows for.
        control.wake();

        const auto error = http::first_value(query, "error");
        const auto code = http::first_value(query, "code");
        if (error) {
            const auto description = http::first_value(query, "error_description");
            result.error =
                utf8_text(rules.prefer_description && description ? *description : *error);
            return page(cancel_page);
        }
        if (code) {
            result.code = *code;
            return page(rules.success_page);
        }
        result.error = rules.missing_marker;
        return page(cancel_page);
    });
    listener.set_connection_timeout(timings.connection_timeout);
    // The second wait depends on this: its condition changes when a connection closes, and without
    // a wake it would not be tested again before the timeout.
    listener.set_connection_closed_callback([&control] { control.wake(); });

    QString bind_error;
    // Listening comes before the browser opens, so even an immediate redirect finds the port
    // bound.
    if (!listener.listen(port, &bind_error))
        return Outcome<CallbackResult>::fail(bind_error.toStdString());

    opened(browser_opener()->open(authorization_url));

    // A passed deadline is not turned into a failure: the result still goes back as ok, so the
    // caller has to look at received.
    if (control.wait_until([&] { return result.received; }, timings.callback_deadline) ==
        FlowControl::WaitEnd::Cancelled) {
        return Outcome<CallbackResult>::stopped();
    }
    listener.close();
    // Let the browser receive its page before the listener goes.
    const auto grace =
        std::min<std::chrono::milliseconds>(timings.connection_timeout, std::chrono::seconds(2));
    // With the default 5-second connection timeout the grace is 2 seconds, and running out of it
    // does not fail the flow.
    if (control.wait_until([&] { return listener.open_connections() == 0; }, grace) ==
        FlowControl::WaitEnd::Cancelled) {
        return Outcome<CallbackResult>::stopped();
    }
    return Outcome<CallbackResult>::ok(std::move(result));
}

// An answer such as 404 or 500 is not a failure at this level: it comes back with its status and
// body and an empty failure text, and json_reply turns it into an error.
HttpReply http_request(FlowControl& control, const std::string& url, const Headers& headers,
                       const std::optional<std::string>& form_body,
                       std::chrono::milliseconds timeout) {
    HttpReply out;
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(QString::fromStdString(url))};
    // Never follow a redirect from https to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);

    // The reply belongs to the local manager and is deleted with it, so what the caller needs is
    // copied into out.
    QNetworkReply* reply = form_body ? manager.post(request, QByteArray::fromStdString(*form_body))
                                     : manager.get(request);
    bool finished = false;
    QObject::connect(reply, &QNetworkReply::finished, [&] {
        finished = true;
        control.wake();
    });
    const auto end = control.wait_until([&] { return finished; }, timeout);
    if (end != FlowControl::WaitEnd::Done) {
        // abort() emits finished, so the handler is detached first.
        reply->disconnect();
        reply->abort();
        if (end == FlowControl::WaitEnd::Cancelled) {
            out.cancelled = true;
        } else {
            out.failure =
                "No answer from " + url + " within " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) +
                " seconds.";
        }
        return out;
    }
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    out.body = reply->readAll();
    if (out.status == 0) {
        out.failure = reply->errorString().toStdString();
        if (out.failure.empty()) out.failure = "The request to " + url + " failed.";
    }
    return out;
}

Outcome<Json> json_object(const HttpReply& reply) {
    try {
        // An empty body makes parse throw and ends as a failure below; an array such as [1] parses
        // but is refused by the object check.
        Json value = Json::parse(utf8_text(
            std::string_view(reply.body.constData(), static_cast<std::size_t>(reply.body.size()))));
        if (!value.is_object()) return Outcome<Json>::fail("The answer is not a JSON object.");
        return Outcome<Json>::ok(std::move(value));
    } catch (const std::exception& e) {
        return Outcome<Json>::fail(std::string("The answer is not valid JSON: ") + e.what());
    }
}

std::string trimmed_setting(const std::string& text) {
    return QString::fromStdString(text).trimmed().toStdString();
}

Outcome<Json> json_reply(const HttpReply& reply) {
    // A cancelled reply has neither a failure text nor a status, so without this first test it
    // would read as HTTP Error 0.
    if (reply.cancelled) return Outcome<Json>::stopped();
    if (!reply.failure.empty()) return Outcome<Json>::fail(reply.failure);
    if (!reply.http_ok()) return Outcome<Json>::fail(status_text(reply));
    return json_object(reply);
}

std::string status_text(const HttpReply& reply) {
    return "HTTP Error " + std::to_string(reply.status) + ": " + reply.reason.toStdString();
}

std::string utf8_text(std::string_view bytes) {
    return platform::decode_utf8_lossy(bytes);
}

std::optional<std::string> text_member(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    // dump() would put quotes around a string, which is why text returns earlier; the number 42
    // becomes the text 42.
    return it->dump();
}

std::string one_line(std::string text) {
    // Also what a local page put in an error description: it must not forge log lines.
    for (char& c : text) {
        // Unsigned, because with a signed char the UTF-8 byte 0xC3 would be negative and pass as
        // below 0x20. Each control byte becomes one blank, so a CR LF pair gives two and the
        // length stays the same.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = ' ';
    }
    return text;
}

}  // namespace keldo::sign_in
