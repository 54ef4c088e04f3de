#include "auth/discord_auth.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QThread>
#include <regex>

#include "auth/callback_pages.h"
#include "support/fake_provider.h"
#include "support/log_capture.h"
#include "support/provider_scripts.h"
#include "support/sign_in_fixture.h"

namespace keldo {
namespace {

using namespace std::chrono_literals;
using testing::FakeBrowser;
using testing::FakeProvider;
using testing::LogCapture;
using testing::Outcomes;

constexpr const char* kClientId = "1234567890";
constexpr const char* kSecret = "s3cr3t-Value";

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string last_line(const std::string& text) {
    return text.substr(text.rfind('\n') + 1);
}

class DiscordFlow : public ::testing::Test {
protected:
    void SetUp() override { testing::install(provider, script); }

    std::unique_ptr<DiscordAuth> make_auth(const std::string& secret = kSecret) {
        DiscordEndpoints endpoints;
        endpoints.web_url = provider.base_url();
        endpoints.cdn_url = provider.base_url();
        auto auth =
            std::make_unique<DiscordAuth>(kClientId, secret, testing::free_port(), endpoints);
        auth->timings.callback_deadline = 10s;
        auth->timings.connection_timeout = 1s;
        auth->timings.token_timeout = 5s;
        auth->timings.user_timeout = 5s;
        return auth;
    }

    std::string redirect_uri(const DiscordAuth& auth) const {
        return "http%3A%2F%2F127.0.0.1%3A" + std::to_string(auth.port()) + "%2Fcallback";
    }

    // Every log line written since `log` was made is free of the flow's secrets.
    void expect_no_secret_in(const LogCapture& log) const {
        for (const auto& line : log.lines()) {
            for (const std::string& secret :
                 {std::string(kSecret), script.issued_code, script.issued_token}) {
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
            }
        }
    }

    FakeProvider provider;
    testing::ProviderScript script = testing::discord_script();
    std::shared_ptr<FakeBrowser> browser = std::make_shared<FakeBrowser>();
    ScopedBrowserOpener opener{browser};
    Outcomes outcomes;
};

TEST_F(DiscordFlow, SignsInEndToEndThroughTheBrowserAndTheProvider) {
    LogCapture log;
    auto auth = make_auth();
    auth->login(outcomes.on_ok<DiscordUser>(), outcomes.on_error());
    ASSERT_TRUE(outcomes.wait());
    ASSERT_EQ(outcomes.errors(), std::vector<std::string>{});
    ASSERT_EQ(outcomes.users().size(), 1u);

    const User user = outcomes.users().front();
    EXPECT_EQ(user.provider(), Provider::Discord);
    EXPECT_EQ(user.id, "80351110224678912");
    EXPECT_EQ(user.username, "nelly");
    EXPECT_EQ(user.discriminator, "0");
    EXPECT_EQ(user.global_name, "Nelly");
    EXPECT_EQ(user.avatar, "a_8342729096ea3675442027381ff50dfe");
    EXPECT_EQ(user.access_token, script.issued_token);
    // Reported on the flow's own thread: the receiver marshals it.
    EXPECT_NE(outcomes.threads().front(), QThread::currentThread());

    // The authorization address: its parameters in order, form-encoded.
    ASSERT_EQ(browser->opened().size(), 1u);
    const std::string address = browser->opened().front();
    const std::string state = testing::query_value(address, "state");
    EXPECT_TRUE(std::regex_match(state, std::regex("[A-Za-z0-9_-]{22}"))) << state;
    EXPECT_TRUE(std::regex_match(script.challenge, std::regex("[A-Za-z0-9_-]{43}")));
    EXPECT_EQ(address, provider.base_url() + "/api/oauth2/authorize?client_id=1234567890" +
                           "&response_type=code&redirect_uri=" + redirect_uri(*auth) +
                           "&scope=identify&state=" + state + "&code_challenge=" +
                           script.challenge + "&code_challenge_method=S256&prompt=consent");

    // The token request: the form in order, the secret last; the provider checked the verifier.
    const auto* token = provider.last("/api/oauth2/token");
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->method, "POST");
    EXPECT_EQ(token->header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(token->header("User-Agent"), "VudavoReravuzid/1.1 (Discord OAuth; desktop)");
    const std::string verifier = testing::query_value("?" + token->body, "code_verifier");
    EXPECT_TRUE(std::regex_match(verifier, std::regex("[A-Za-z0-9_-]{86}")));
    EXPECT_EQ(token->body, "client_id=1234567890&grant_type=authorization_code&code=" +
                               script.issued_code + "&redirect_uri=" + redirect_uri(*auth) +
                               "&code_verifier=" + verifier + "&client_secret=" + kSecret);

    const auto* me = provider.last("/api/users/@me");
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->method, "GET");
    EXPECT_EQ(me->header("Authorization"), "Bearer " + script.issued_token);
    EXPECT_EQ(me->header("User-Agent"), "VudavoReravuzid/1.1 (Discord OAuth; desktop)");

    // The browser got the success page.
    ASSERT_TRUE(testing::wait_until([&] { return browser->page().has_value(); }));
    EXPECT_EQ(browser->page()->status, 200);
    EXPECT_EQ(browser->page()->content_type, "text/html; charset=utf-8");
    EXPECT_EQ(browser->page()->body, SUCCESS_HTML);

    EXPECT_TRUE(log.contains("INFO", "DiscordAuth", "Opened Discord auth in browser"));
    expect_no_secret_in(log);
}

TEST_F(DiscordFlow, AnEmptySecretIsLeftOutOfTheTokenRequest) {
    auto auth = make_auth("   ");
    auth->login(outcomes.on_ok<DiscordUser>(), outcomes.on_error());
    ASSERT_TRUE(outcomes.wait());
    ASSERT_EQ(outcomes.users().size(), 1u);
    const auto* token = provider.last("/api/oauth2/token");
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->body.find("client_secret"), std::string::npos) << token->body;
    EXPECT_TRUE(token->body.ends_with("&code_verifier=" +
                                      testing::query_value("?" + token->body, "code_verifier")));
}

struct FailureRow {
    const char* name;
    // The redirect's query ("{state}" and "{code}" are filled in); empty for a good callback.
    std::string redirect;
    std::optional<FakeProvider::Reply> token;
    std::optional<FakeProvider::Reply> user;
    std::string message;  // exact, or the start when `prefix`
    bool prefix = false;
    bool token_requested = true;
};

std::string token_401_message() {
    return "Discord rejected the token request (HTTP 401).\n\n"
           "Most common fix: paste your Client Secret in Settings (Discord Developer Portal → "
           "OAuth2 → Client Secret).\n\n"
           "Also verify redirect is exactly:\n"
           "http://127.0.0.1:{port}/callback\n\n"
           "Details: {\"error\": \"invalid_client\"}";
}

class DiscordFailure : public DiscordFlow, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(DiscordFailure, EndsWithItsMessage) {
    const FailureRow& row = GetParam();
    if (!row.redirect.empty()) {
        script.redirect_query = [this, &row](const std::string& state) {
            return replace_all(replace_all(row.redirect, "{state}", state), "{code}",
                               script.issued_code);
        };
    }
    if (row.token) script.token_reply = *row.token;
    if (row.user) script.user_reply = *row.user;

    LogCapture log;
    auto auth = make_auth();
    auth->login(outcomes.on_ok<DiscordUser>(), outcomes.on_error());
    ASSERT_TRUE(outcomes.wait());
    ASSERT_EQ(outcomes.users().size(), 0u);
    ASSERT_EQ(outcomes.errors().size(), 1u);
    const std::string message = outcomes.errors().front();
    const std::string expected = replace_all(row.message, "{port}", std::to_string(auth->port()));
    if (row.prefix) {
        EXPECT_TRUE(message.starts_with(expected)) << message;
    } else {
        EXPECT_EQ(message, expected);
    }
    EXPECT_EQ(provider.count("/api/oauth2/token"), row.token_requested ? 1 : 0);

    // The browser is told how it ended.
    ASSERT_TRUE(testing::wait_until([&] { return browser->page().has_value(); }));
    EXPECT_EQ(browser->page()->body, row.token_requested ? SUCCESS_HTML : CANCEL_HTML);

    const auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find(" | ERROR    | DiscordAuth | Discord OAuth failed: ") != std::string::npos;
    }));
    expect_no_secret_in(log);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DiscordFailure,
    ::testing::Values(
        FailureRow{"WrongState",
                   "code={code}&state=forged",
                   {},
                   {},
                   "Discord login error: missing_code",
                   false,
                   false},
        FailureRow{"MissingState",
                   "code={code}",
                   {},
                   {},
                   "Discord login error: missing_code",
                   false,
                   false},
        FailureRow{"ErrorWithDescription",
                   "error=access_denied&error_description=The+user+denied+access&state={state}",
                   {},
                   {},
                   "Discord login error: The user denied access",
                   false,
                   false},
        FailureRow{"ErrorWithoutDescription",
                   "error=access_denied&state={state}",
                   {},
                   {},
                   "Discord login error: access_denied",
                   false,
                   false},
        FailureRow{
            "NoCode", "state={state}", {}, {}, "Discord login error: missing_code", false, false},
        FailureRow{"EmptyCode",
                   "code=&state={state}",
                   {},
                   {},
                   "Discord login error: missing_code",
                   false,
                   false},
        FailureRow{"Token401",
                   "",
                   testing::json_reply(R"({"error": "invalid_client"})", 401),
                   {},
                   token_401_message()},
        FailureRow{"Token403WithoutBody",
                   "",
                   testing::json_reply("", 403),
                   {},
                   "Discord rejected the token request (HTTP 403).",
                   true},
        FailureRow{"Token500",
                   "",
                   testing::json_reply("boom", 500),
                   {},
                   "Token exchange failed (500): boom"},
        FailureRow{"NoAccessToken",
                   "",
                   testing::json_reply(R"({"token_type": "Bearer"})"),
                   {},
                   "No access token received from Discord."},
        FailureRow{"EmptyAccessToken",
                   "",
                   testing::json_reply(R"({"access_token": ""})"),
                   {},
                   "No access token received from Discord."},
        FailureRow{"TokenNotJson",
                   "",
                   testing::json_reply("<html>oops</html>"),
                   {},
                   "The answer is not valid JSON",
                   true},
        FailureRow{"UserEndpointError",
                   "",
                   {},
                   testing::json_reply("{}", 500),
                   "HTTP Error 500: Internal Server Error"},
        FailureRow{"UserNotJson",
                   "",
                   {},
                   testing::json_reply("[1, 2"),
                   "The answer is not valid JSON",
                   true},
        FailureRow{"UserWithoutId",
                   "",
                   {},
                   testing::json_reply(R"({"username": "x"})"),
                   "Discord's answer for the current user has no id."}),
    [](const ::testing::TestParamInfo<FailureRow>& info) { return std::string(info.param.name); });

TEST_F(DiscordFlow, A403WithoutBodyGivesTheReasonAsDetailsAndTheRejectionIsLogged) {
    script.token_reply = testing::json_reply("", 403);
    LogCapture log;
    auto auth = make_auth();
    auth->login(outcomes.on_ok<DiscordUser>(), outcomes.on_error());
    ASSERT_TRUE(outcomes.wait());
    ASSERT_EQ(outcomes.errors().size(), 1u);
    EXPECT_EQ(last_line(outcomes.errors().front()), "Details: Forbidden");
    EXPECT_TRUE(log.contains("ERROR", "DiscordAuth", "Token exchange failed 403: "));
}

TEST_F(DiscordFlow, NoCallbackBeforeTheDeadlineTimesOut) {
    auto recording = std::make_shared<FakeBrowser>(FakeBrowser::Mode::Record);
    ScopedBrowserOpener quiet(recording);
    auto auth = make_auth();
    auth->timings.callback_deadline = 300ms;
    auth->login(outcomes.on_ok<DiscordUser>(), outcomes.on_error());
    ASSERT_TRUE(outcomes.wait());
    EXPECT_EQ(outcomes.errors(), std::vector<std::string>{"Login timed out or was cancelled."});
    EXPECT_EQ(recording->opened().size(), 1u);
    EXPECT_EQ(provider.count("/api/oauth2/token"), 0);
}

TEST_F(DiscordFlow, APortInUseFailsAtOnceWithTheSystemsTextAndOpensNoBrowser) {
    auto auth = make_auth();
    QTcpServer squatter;
    ASSERT_TRUE(
        squatter.listen(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(auth->port())));
    QTcpServer second;
    ASSERT_FALSE(
        second.listen(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(auth->port())));

    auth->login(outcomes.on_ok<DiscordUser>(), outcomes.on_error());
    ASSERT_TRUE(outcomes.wait(3s));
    EXPECT_EQ(outcomes.errors(), std::vector<std::string>{second.errorString().toStdString()});
    EXPECT_TRUE(browser->opened().empty());
}

TEST_F(DiscordFlow, AnUnconfiguredClientFailsAtOnceOnTheCallingThread) {
    for (const char* id : {"", "   ", "YOUR_DISCORD_CLIENT_ID"}) {
        SCOPED_TRACE(id);
        Outcomes here;
        DiscordAuth auth(id, kSecret);
        EXPECT_FALSE(auth.is_configured());
        auth.login(here.on_ok<DiscordUser>(), here.on_error());
        ASSERT_EQ(here.errors().size(), 1u);
        EXPECT_EQ(here.threads().front(), QThread::currentThread());
        EXPECT_EQ(here.errors().front(),
                  "Discord Client ID is not configured.\n\n"
                  "1. Open https://discord.com/developers/applications\n"
                  "2. Create an application\n"
                  "3. OAuth2 → Redirects → Add: http://127.0.0.1:8765/callback\n"
                  "4. Copy Client ID (and Client Secret) into Settings");
    }
    EXPECT_TRUE(browser->opened().empty());
}

TEST_F(DiscordFlow, AnEndpointThatIsNotHttpsIsRefusedBeforeAnythingStarts) {
    DiscordEndpoints endpoints;
    endpoints.web_url = "http://discord.example.com";
    DiscordAuth auth(kClientId, kSecret, testing::free_port(), endpoints);
    auth.login(outcomes.on_ok<DiscordUser>(), outcomes.on_error());
    ASSERT_EQ(outcomes.errors().size(), 1u);
    EXPECT_NE(outcomes.errors().front().find("only https:// addresses"), std::string::npos);
    EXPECT_TRUE(browser->opened().empty());
}

TEST_F(DiscordFlow, ASecondLoginIsRefusedWhileAFlowRunsAndDestroyingAbandonsIt) {
    auto recording = std::make_shared<FakeBrowser>(FakeBrowser::Mode::Record);
    ScopedBrowserOpener quiet(recording);
    auto first = make_auth();
    Outcomes first_outcomes;
    first->login(first_outcomes.on_ok<DiscordUser>(), first_outcomes.on_error());
    ASSERT_TRUE(testing::wait_until([&] { return recording->opened().size() == 1; }));

    auto other = make_auth();
    for (DiscordAuth* auth : {first.get(), other.get()}) {
        Outcomes refused;
        auth->login(refused.on_ok<DiscordUser>(), refused.on_error());
        ASSERT_EQ(refused.errors().size(), 1u);
        EXPECT_EQ(refused.threads().front(), QThread::currentThread());
        EXPECT_EQ(refused.errors().front(),
                  "A Discord sign-in is already running. Finish it in the browser, or wait "
                  "until it times out.");
    }

    // Gone with its owner: no report, the port is free at once, and a new flow may start.
    const int port = first->port();
    first.reset();
    QTcpServer rebind;
    EXPECT_TRUE(rebind.listen(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(port)));
    auto next = make_auth();
    next->login(outcomes.on_ok<DiscordUser>(), outcomes.on_error());
    EXPECT_TRUE(testing::wait_until([&] { return recording->opened().size() == 2; }));
    EXPECT_EQ(outcomes.count(), 0);
    EXPECT_EQ(first_outcomes.count(), 0);
}

}  // namespace
}  // namespace keldo
