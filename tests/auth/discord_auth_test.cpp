/*
 * Runs the Discord sign-in against a fake provider and a fake browser, so the whole flow can be
 * checked from the authorization address to the reported user. The fixture installs a script of
 * replies on the provider, and make_auth points each of the flow's endpoints at it. A test may
 * change a reply before login(), then waits on `outcomes`, because the flow reports from its own
 * thread. Only after that does it look at the users, errors, requests and log lines.
 */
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

// Text without a line break comes back whole: rfind gives npos, and npos + 1 wraps round to 0.
std::string last_line(const std::string& text) {
    return text.substr(text.rfind('\n') + 1);
}

// Declaration order matters: the opener is built from the browser, so the browser comes before it,
// and members are destroyed in the reverse order.
class DiscordFlow : public ::testing::Test {
protected:
    void SetUp() override { testing::install(provider, script); }

    // Each call takes a free port, so the callback address differs from run to run and expected
    // texts have to be built from auth.port().
    std::unique_ptr<DiscordAuth> make_auth(const std::string& secret = kSecret) {
        DiscordEndpoints endpoints;
        endpoints.web_url = provider.base_url();
        endpoints.cdn_url = provider.base_url();
        endpoints.secret_url = provider.base_url();  // the secret was stored for it
        auto auth =
            std::make_unique<DiscordAuth>(kClientId, secret, testing::free_port(), endpoints);
        // The limits are set before login() starts the flow; they bound how long a stuck step can
        // hold up a test.
        auth->timings.callback_deadline = 10s;
        auth->timings.connection_timeout = 1s;
        auth->timings.token_timeout = 5s;
        auth->timings.user_timeout = 5s;
        return auth;
    }

    // The callback address as it appears inside a form or query, with ':' as %3A and '/' as %2F.
    // Port 8765 would end it with %3A8765%2Fcallback.
    std::string redirect_uri(const DiscordAuth& auth) const {
        return "http%3A%2F%2F127.0.0.1%3A" + std::to_string(auth.port()) + "%2Fcallback";
    }

    // Every log line written since `log` was made is free of the flow's secrets.
    void expect_no_secret_in(const LogCapture& log) const {
        // Call this after a run in which the provider issued both a code and a token. An empty
        // string is found at position 0 of any line, so a value still empty would fail the check
        // on every line.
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
    // The callbacks come from another thread, so nothing in `outcomes` is read before this
    // returns. The errors are compared before the users, so a failed flow shows its message rather
    // than just a missing user.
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
    // 22 characters of unpadded base64url are what 16 bytes take: 128 bits at 6 per character is
    // 21.3, rounded up.
    EXPECT_TRUE(std::regex_match(state, std::regex("[A-Za-z0-9_-]{22}"))) << state;
    // A SHA-256 digest of 32 bytes takes 43 characters in the same encoding: 256 / 6 is 42.7,
    // rounded up.
    EXPECT_TRUE(std::regex_match(script.challenge, std::regex("[A-Za-z0-9_-]{43}")));
    // Comparing the whole address also catches a missing, extra or reordered parameter. State and
    // challenge differ on each run, so they are taken from the run itself.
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
    // The body is a bare form; the '?' in front gives it the shape of an address's query, which is
    // what query_value was given above.
    const std::string verifier = testing::query_value("?" + token->body, "code_verifier");
    // 86 characters correspond to 64 bytes, within the 43 to 128 that PKCE allows for a verifier.
    EXPECT_TRUE(std::regex_match(verifier, std::regex("[A-Za-z0-9_-]{86}")));
    // The redirect address has to be the same one the authorization request carried, so both
    // expectations use the same helper.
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
    // Spaces alone count as no secret.
    auto auth = make_auth("   ");
    auth->login(outcomes.on_ok<DiscordUser>(), outcomes.on_error());
    ASSERT_TRUE(outcomes.wait());
    ASSERT_EQ(outcomes.users().size(), 1u);
    const auto* token = provider.last("/api/oauth2/token");
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->body.find("client_secret"), std::string::npos) << token->body;
    // With the secret left out, the verifier is the form's last field; an empty client_secret
    // field would fail both checks.
    EXPECT_TRUE(token->body.ends_with("&code_verifier=" +
                                      testing::query_value("?" + token->body, "code_verifier")));
}

// The failures both providers share are in sign_in_failures_test.cpp; this one is Discord's.
TEST_F(DiscordFlow, AnAnswerForTheCurrentUserWithoutIdFails) {
    // The reply is valid JSON from a token that was accepted, so the missing id is the only thing
    // that can end the flow.
    script.user_reply = testing::json_reply(R"({"username": "x"})");
    LogCapture log;
    auto auth = make_auth();
    auth->login(outcomes.on_ok<DiscordUser>(), outcomes.on_error());
    ASSERT_TRUE(outcomes.wait());
    EXPECT_EQ(outcomes.errors(),
              std::vector<std::string>{"Discord's answer for the current user has no id."});
    EXPECT_TRUE(log.contains("ERROR", "DiscordAuth",
                             "Discord OAuth failed: Discord's answer for the current user has no "
                             "id."));
    expect_no_secret_in(log);
}

TEST_F(DiscordFlow, A403WithoutBodyGivesTheReasonAsDetailsAndTheRejectionIsLogged) {
    script.token_reply = testing::json_reply("", 403);
    LogCapture log;
    auto auth = make_auth();
    auth->login(outcomes.on_ok<DiscordUser>(), outcomes.on_error());
    ASSERT_TRUE(outcomes.wait());
    ASSERT_EQ(outcomes.errors().size(), 1u);
    // The message has several lines and just the last is checked. With no body to quote, the
    // details fall back to the status's reason phrase.
    EXPECT_EQ(last_line(outcomes.errors().front()), "Details: Forbidden");
    // Nothing follows the colon because the logged body is empty.
    EXPECT_TRUE(log.contains("ERROR", "DiscordAuth", "Token exchange failed 403: "));
}

// An empty id, a blank one and the placeholder text are all turned down before a thread starts.
// The error has therefore arrived by the time login() returns, and no wait is needed.
TEST_F(DiscordFlow, AnUnconfiguredClientFailsAtOnceOnTheCallingThread) {
    for (const char* id : {"", "   ", "YOUR_DISCORD_CLIENT_ID"}) {
        SCOPED_TRACE(id);
        // Fresh for each id, so the count of one error holds for this attempt alone.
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
    // Checked once after the loop: none of the three attempts got as far as opening the browser.
    EXPECT_TRUE(browser->opened().empty());
}

}  // namespace
}  // namespace keldo
