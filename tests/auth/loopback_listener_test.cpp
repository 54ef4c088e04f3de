// The redirect listener of a running sign-in, against raw connections: whatever connects to
// it and however it sends, only a well-formed GET of /callback with the flow's state ends the
// flow, and nothing else holds it up.

#include "auth/loopback_listener.h"

#include <gtest/gtest.h>

#include <QTcpSocket>

#include "auth/callback_pages.h"
#include "auth/discord_auth.h"
#include "auth/google_auth.h"
#include "support/fake_provider.h"
#include "support/provider_scripts.h"
#include "support/sign_in_fixture.h"

namespace keldo {
namespace {

using namespace std::chrono_literals;
using testing::FakeBrowser;
using testing::RawAnswer;

// Starts a real Discord sign-in against the fake provider and stops at the point where it waits
// for the redirect. The browser only records the address, so each test sends the redirect itself,
// along with whatever else it wants the listener to meet. The ASSERT in SetUp keeps a test body
// from running when the flow never got that far.
class RunningFlow : public ::testing::Test {
protected:
    void SetUp() override {
        testing::install(provider, script);
        DiscordEndpoints endpoints;
        endpoints.web_url = provider.base_url();
        endpoints.secret_url = provider.base_url();
        auth =
            std::make_unique<DiscordAuth>("1234567890", "secret", testing::free_port(), endpoints);
        // The whole flow may wait 20 seconds and a single connection much less, so one slow
        // connection can be dropped without ending the sign-in. Both are set before login starts
        // the flow.
        auth->timings.callback_deadline = 20s;
        auth->timings.connection_timeout = connection_timeout();
        auth->login(outcomes.on_ok<DiscordUser>(), outcomes.on_error());
        // login returns while the flow goes on elsewhere, so the opened address has to be waited
        // for. It is also the only place from which the test can learn the state.
        ASSERT_TRUE(testing::wait_until([&] { return browser->opened().size() == 1; }));
        state = testing::query_value(browser->opened().front(), "state");
        // The test plays the browser, so the provider never saw the authorization request.
        script.challenge = testing::query_value(browser->opened().front(), "code_challenge");
    }

    // Long enough for a request sent byte by byte on a busy machine.
    virtual std::chrono::milliseconds connection_timeout() const { return 5s; }

    // Builds the redirect that a browser would send after consent: the code the provider issued
    // and the state of this very flow, closed by the empty line.
    std::string callback(const std::string& method = "GET") const {
        return method + " /callback?code=" + script.issued_code + "&state=" + state +
               " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/html\r\n\r\n";
    }

    RawAnswer send(const std::vector<std::string>& chunks) const {
        return testing::raw_exchange(auth->port(), chunks);
    }

    // The flow is still waiting; the real callback then completes it.
    void expect_still_waiting_then_success() {
        // The count is checked before the real callback is sent; afterwards an outcome caused by
        // an earlier request could not be told from the expected one. A single user at the end
        // shows that the flow was completed once.
        EXPECT_EQ(outcomes.count(), 0);
        const RawAnswer answer = send({callback()});
        EXPECT_EQ(answer.status(), 200);
        ASSERT_TRUE(outcomes.wait());
        EXPECT_EQ(outcomes.errors(), std::vector<std::string>{});
        EXPECT_EQ(outcomes.users().size(), 1u);
    }

    testing::FakeProvider provider;
    testing::ProviderScript script = testing::discord_script();
    // In Record mode the browser does not follow the address, which leaves the redirect to the
    // test.
    std::shared_ptr<FakeBrowser> browser = std::make_shared<FakeBrowser>(FakeBrowser::Mode::Record);
    ScopedBrowserOpener opener{browser};
    testing::Outcomes outcomes;
    // Declared after the provider, the opener and the outcomes, so it is destroyed before them,
    // while everything its flow uses still exists.
    std::unique_ptr<DiscordAuth> auth;
    std::string state;
};

TEST_F(RunningFlow, ARequestSplitByteByByteIsReadWhole) {
    const std::string request = callback();
    std::vector<std::string> bytes;
    // Each character becomes a chunk of its own, so the header's closing line breaks are split as
    // well.
    for (char c : request) bytes.emplace_back(1, c);
    const RawAnswer answer = send(bytes);
    EXPECT_EQ(answer.status(), 200);
    EXPECT_TRUE(answer.closed);
    EXPECT_NE(answer.bytes.find("\r\nContent-Type: text/html; charset=utf-8\r\n"),
              std::string::npos);
    // The length is that of the page in bytes, and the check on the ending below shows that the
    // page follows the empty line with nothing after it.
    EXPECT_NE(
        answer.bytes.find("\r\nContent-Length: " + std::to_string(SUCCESS_HTML.size()) + "\r\n"),
        std::string::npos);
    EXPECT_TRUE(answer.bytes.ends_with("\r\n\r\n" + SUCCESS_HTML));
    ASSERT_TRUE(outcomes.wait());
    EXPECT_EQ(outcomes.users().size(), 1u);
}

// One request that must not end the flow, with the status it is answered with; the name labels a
// failure.
struct Refusal {
    const char* name;
    std::string bytes;  // "{callback}" is the flow's real callback target and state
    int status;
};

TEST_F(RunningFlow, MalformedForeignAndStrayRequestsAreAnsweredAndLeaveTheFlowWaiting) {
    // This target would complete the sign-in. Rows that use it are refused for their form, method
    // or size alone, so a check that was skipped would end the flow and show up.
    const std::string target = "/callback?code=" + script.issued_code + "&state=" + state;
    // Bad form and a wrong or missing state give 400, another method 405, another path 404 even
    // with the right state, and a header over the limit 431. The control byte row is split into
    // two literals because the compiler would read the b and a of "back" as more hex digits. The
    // binary row gives its length, 7 bytes and 4 for the line ends, because a plain literal would
    // stop at its first zero byte.
    const std::vector<Refusal> refusals = {
        {"not HTTP", "hello there\r\n\r\n", 400},
        {"unknown version", "GET " + target + " HTTP/9.9\r\n\r\n", 400},
        {"two blanks", "GET  " + target + " HTTP/1.1\r\n\r\n", 400},
        {"field without colon", "GET " + target + " HTTP/1.1\r\nBad Header\r\n\r\n", 400},
        {"folded field", "GET " + target + " HTTP/1.1\r\nX-A: 1\r\n continued\r\n\r\n", 400},
        {"blank before colon", "GET " + target + " HTTP/1.1\r\nHost : x\r\n\r\n", 400},
        {"lone CR", "GET " + target + " HTTP/1.1\r\nHost: a\rb\r\n\r\n", 400},
        {"control byte in target",
         "GET /call\x01"
         "back HTTP/1.1\r\n\r\n",
         400},
        {"binary", std::string("\x16\x03\x01\x02\x00\x01\x00\r\n\r\n", 11), 400},
        {"POST", "POST " + target + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 405},
        {"HEAD", "HEAD " + target + " HTTP/1.1\r\n\r\n", 405},
        {"favicon", "GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 404},
        {"other path with the state", "GET /callbackx?code=x&state=" + state + " HTTP/1.1\r\n\r\n",
         404},
        {"another state", "GET /callback?code=x&state=forged HTTP/1.1\r\n\r\n", 400},
        {"no state", "GET /callback?error=access_denied HTTP/1.1\r\n\r\n", 400},
        {"oversized header",
         "GET " + target + " HTTP/1.1\r\nX-Fill: " + std::string(9000, 'a') + "\r\n\r\n", 431},
    };
    // All rows go to the same running flow, one after the other, so the success at the end proves
    // that none of them ended it.
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        const RawAnswer answer = send({refusal.bytes});
        EXPECT_EQ(answer.status(), refusal.status) << answer.bytes;
        EXPECT_TRUE(answer.closed);
        // HTTP requires a 405 answer to name the methods that are allowed.
        if (refusal.status == 405) {
            EXPECT_NE(answer.bytes.find("\r\nAllow: GET\r\n"), std::string::npos);
        }
        // No body, and nothing after the header.
        EXPECT_NE(answer.bytes.find("\r\nContent-Length: 0\r\n"), std::string::npos);
        EXPECT_TRUE(answer.bytes.ends_with("\r\nConnection: close\r\n\r\n")) << answer.bytes;
    }
    expect_still_waiting_then_success();
}

TEST_F(RunningFlow, AnIdleOrStalledConnectionDoesNotHoldUpTheCallback) {
    // This connection sends nothing at all, as a browser may do when it opens a spare one ahead of
    // need.
    QTcpSocket idle;
    idle.connectToHost(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(auth->port()));
    ASSERT_TRUE(idle.waitForConnected(2000));
    QTcpSocket stalled;  // half a header, then nothing
    stalled.connectToHost(QHostAddress(QHostAddress::LocalHost),
                          static_cast<quint16>(auth->port()));
    ASSERT_TRUE(stalled.waitForConnected(2000));
    // Path and state are the right ones and only the empty line is missing, so the listener must
    // not act on a header before it is complete.
    stalled.write("GET /callback?code=x&state=" + QByteArray::fromStdString(state) +
                  " HTTP/1.1\r\n");
    // This thread runs no event loop, so the bytes would stay in the socket's buffer without this
    // wait.
    ASSERT_TRUE(stalled.waitForBytesWritten(1000));

    // The real callback gets through beside them, long before their time-out.
    EXPECT_EQ(send({callback()}).status(), 200);
    ASSERT_TRUE(outcomes.wait());
    EXPECT_EQ(outcomes.users().size(), 1u);
    EXPECT_EQ(idle.bytesAvailable(), 0);
    EXPECT_EQ(stalled.bytesAvailable(), 0);
}

// For the tests that watch connections being dropped.
class RunningFlowWithShortTimeOut : public RunningFlow {
protected:
    // SetUp calls this on the finished object, so the override takes effect before the flow
    // starts.
    std::chrono::milliseconds connection_timeout() const override { return 400ms; }
};

TEST_F(RunningFlowWithShortTimeOut, IdleAndStalledConnectionsAreDroppedWhileTheFlowWaits) {
    QTcpSocket idle;
    QTcpSocket stalled;
    for (QTcpSocket* socket : {&idle, &stalled}) {
        socket->connectToHost(QHostAddress(QHostAddress::LocalHost),
                              static_cast<quint16>(auth->port()));
        ASSERT_TRUE(socket->waitForConnected(2000));
    }
    // The request has a field as well this time, but still no empty line to end the header.
    stalled.write("GET /callback?code=x&state=" + QByteArray::fromStdString(state) +
                  " HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    ASSERT_TRUE(stalled.waitForBytesWritten(1000));
    // The clock starts after both sockets have connected, so slightly less than the 400 ms may be
    // measured. The lower bound of 300 ms below allows for that and still catches a connection
    // dropped at once.
    const auto started = std::chrono::steady_clock::now();
    for (QTcpSocket* socket : {&idle, &stalled}) {
        // waitForDisconnected returns false for a socket that is already disconnected, so the
        // state is asked first.
        EXPECT_TRUE(socket->state() == QAbstractSocket::UnconnectedState ||
                    socket->waitForDisconnected(5000));
        EXPECT_EQ(socket->readAll(), QByteArray());  // dropped without an answer
    }
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
    // Dropping connections must not count as an answer: the flow still takes the real callback.
    expect_still_waiting_then_success();
}

TEST_F(RunningFlow, StrayRequestsDoNotUseUpTheWait) {
    // More requests than the flow has seconds to wait: it waits by the clock, not by count.
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(send({"GET /favicon.ico HTTP/1.1\r\n\r\n"}).status(), 404) << i;
    }
    expect_still_waiting_then_success();
}

TEST_F(RunningFlow, TheListenerIsClosedOnceTheCallbackArrived) {
    EXPECT_EQ(send({callback()}).status(), 200);
    ASSERT_TRUE(outcomes.wait());
    // This request has the right path and state, so a listener still open would take it for a
    // refusal by the user. Status 0 means that no answer came, and the count stays at one.
    const RawAnswer late =
        send({"GET /callback?error=access_denied&state=" + state + " HTTP/1.1\r\n\r\n"});
    EXPECT_EQ(late.status(), 0);
    EXPECT_EQ(outcomes.count(), 1);
    EXPECT_EQ(outcomes.users().size(), 1u);
}

// Google's redirect is checked like Discord's: an icon request no longer ends the flow.
TEST(GoogleListener, AnotherPathGets404AndTheFlowGoesOn) {
    // Without the fixture, the order of these locals does its work: auth is declared after the
    // objects its flow uses and so is destroyed before them.
    testing::FakeProvider provider;
    testing::ProviderScript script = testing::google_script();
    testing::install(provider, script);
    auto browser = std::make_shared<FakeBrowser>(FakeBrowser::Mode::Record);
    ScopedBrowserOpener opener(browser);
    testing::Outcomes outcomes;

    // The fourth address, which make_auth gives for the stored secret, is left at its default
    // because no secret is passed here.
    GoogleEndpoints endpoints{provider.base_url(), provider.base_url(), provider.base_url()};
    GoogleAuth auth("client.apps.example", "", endpoints);
    auth.redirect_port = testing::free_port();
    auth.login(outcomes.on_ok<GoogleUser>(), outcomes.on_error());
    ASSERT_TRUE(testing::wait_until([&] { return browser->opened().size() == 1; }));
    const std::string state = testing::query_value(browser->opened().front(), "state");
    // Set before the callback is sent, because the token request follows from it.
    script.challenge = testing::query_value(browser->opened().front(), "code_challenge");

    EXPECT_EQ(
        testing::raw_exchange(auth.redirect_port, {"GET /favicon.ico HTTP/1.1\r\n\r\n"}).status(),
        404);
    // Code and state are right and only the path is not, so the path alone must decide.
    EXPECT_EQ(testing::raw_exchange(auth.redirect_port, {"GET /?code=" + script.issued_code +
                                                         "&state=" + state + " HTTP/1.1\r\n\r\n"})
                  .status(),
              404);
    // Checked before the real callback, while an outcome could only come from the two stray
    // requests.
    EXPECT_EQ(outcomes.count(), 0);
    EXPECT_EQ(
        testing::raw_exchange(auth.redirect_port, {"GET /callback?code=" + script.issued_code +
                                                   "&state=" + state + " HTTP/1.1\r\n\r\n"})
            .status(),
        200);
    ASSERT_TRUE(outcomes.wait());
    EXPECT_EQ(outcomes.users().size(), 1u);
}

}  // namespace
}  // namespace keldo
