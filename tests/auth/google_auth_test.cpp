/*
 * Runs the Google sign-in against a fake provider on this machine and checks what each side saw. A
 * test builds a GoogleAuth with make_auth and starts it with run; the fake browser opens the
 * authorization address, and the fake provider answers the token and user requests from the
 * script. Outcomes collects the reports, which the tests compare with the recorded requests, the
 * opened address and the log. The last test skips the provider, because a blank client id ends the
 * attempt before a browser opens.
 */
#include "auth/google_auth.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QThread>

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

constexpr const char* kClientId = "98765-abc.apps.example";
constexpr const char* kSecret = "G0CSPX-secret";

// The script is installed in SetUp but still read and changed by the tests, so the fixture owns it
// for the whole test. The GoogleAuth is a local of the test body and is therefore destroyed before
// the provider, browser and outcomes it works with.
class GoogleFlow : public ::testing::Test {
protected:
    void SetUp() override { testing::install(provider, script); }

    std::unique_ptr<GoogleAuth> make_auth(const std::string& secret = kSecret) {
        // The secret was stored for the fake provider's token address.
        GoogleEndpoints endpoints{provider.base_url(), provider.base_url(), provider.base_url(),
                                  provider.base_url()};
        auto auth = std::make_unique<GoogleAuth>(kClientId, secret, endpoints);
        // A free port for each instance keeps a test from depending on the default port being
        // unused.
        auth->redirect_port = testing::free_port();
        auth->timings.callback_deadline = 10s;
        auth->timings.connection_timeout = 1s;
        return auth;
    }

    std::string redirect_uri(const GoogleAuth& auth) const {
        return "http%3A%2F%2F127.0.0.1%3A" + std::to_string(auth.redirect_port) + "%2Fcallback";
    }

    // Returns an empty string on success and otherwise the first error, so comparing the result
    // with "" prints the reason when a test fails. If nothing is reported in time, the text in
    // parentheses tells that apart from success.
    std::string run(GoogleAuth& auth) {
        auth.login(outcomes.on_ok<GoogleUser>(), outcomes.on_error());
        if (!outcomes.wait()) return "(no report)";
        return outcomes.errors().empty() ? std::string() : outcomes.errors().front();
    }

    FakeProvider provider;
    testing::ProviderScript script = testing::google_script();
    std::shared_ptr<FakeBrowser> browser = std::make_shared<FakeBrowser>();
    ScopedBrowserOpener opener{browser};
    Outcomes outcomes;
};

TEST_F(GoogleFlow, SignsInEndToEnd) {
    LogCapture log;
    auto auth = make_auth();
    ASSERT_EQ(run(*auth), "");
    ASSERT_EQ(outcomes.users().size(), 1u);
    const User user = outcomes.users().front();
    EXPECT_EQ(user.provider(), Provider::Google);
    EXPECT_EQ(user.id, "110169484474386276334");
    EXPECT_EQ(user.username, "ada.l");
    EXPECT_EQ(user.discriminator, "0");
    EXPECT_EQ(user.global_name, "Ada L");
    EXPECT_EQ(user.avatar, "https://lh3.example.com/a/pic");
    EXPECT_EQ(user.avatar_url(""), "https://lh3.example.com/a/pic");
    EXPECT_EQ(user.access_token, script.issued_token);
    // Success is reported on another thread than the caller's, so callbacks must not assume they
    // run where login was called.
    EXPECT_NE(outcomes.threads().front(), QThread::currentThread());

    ASSERT_EQ(browser->opened().size(), 1u);
    const std::string address = browser->opened().front();
    const std::string state = testing::query_value(address, "state");
    // 16 bytes are 128 bits, which at 6 bits a character fill 22 characters of unpadded base64url.
    EXPECT_EQ(state.size(), 22u);
    // Comparing the whole address also fixes the order of the parameters and the encoding of the
    // blanks in the scope as plus signs.
    EXPECT_EQ(address, provider.base_url() + "/o/oauth2/v2/auth?client_id=98765-abc.apps.example" +
                           "&response_type=code&redirect_uri=" + redirect_uri(*auth) +
                           "&scope=openid+email+profile&state=" + state +
                           "&code_challenge=" + script.challenge +
                           "&code_challenge_method=S256&access_type=offline&prompt=consent");

    const auto* token = provider.last("/token");
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(token->header("User-Agent"), "VudavoReravuzid/1.1");
    // The form body is put behind a question mark so that it can be read like the query of an
    // address. The length of 86 is that of 64 bytes: 512 bits at 6 a character, rounded up.
    const std::string verifier = testing::query_value("?" + token->body, "code_verifier");
    EXPECT_EQ(verifier.size(), 86u);
    EXPECT_EQ(token->body, "client_id=98765-abc.apps.example&code=" + script.issued_code +
                               "&code_verifier=" + verifier +
                               "&grant_type=authorization_code&redirect_uri=" +
                               redirect_uri(*auth) + "&client_secret=" + kSecret);
    const auto* info = provider.last("/oauth2/v3/userinfo");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->header("Authorization"), "Bearer " + script.issued_token);
    EXPECT_EQ(info->header("User-Agent"), "VudavoReravuzid/1.1");

    // The report may arrive before the browser has the page, so the page is waited for separately.
    ASSERT_TRUE(testing::wait_until([&] { return browser->page().has_value(); }));
    EXPECT_EQ(browser->page()->body, success_html("Google authentication succeeded."));

    // The client secret, the access token and the authorization code must not reach any log line,
    // even when the sign-in succeeds.
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
        EXPECT_EQ(line.find(script.issued_token), std::string::npos) << line;
        EXPECT_EQ(line.find(script.issued_code), std::string::npos) << line;
        EXPECT_EQ(line.find("Opened"), std::string::npos) << line;
    }
}

TEST_F(GoogleFlow, AnAnswerWithoutEmailGivesTheUserNameUserAndAnEmptySecretIsLeftOut) {
    // The numeric sub must come out as the text "42". The reply is swapped after SetUp installed
    // the script and before the flow asks for the user.
    script.user_reply = testing::json_reply(R"({"sub": 42})");
    auto auth = make_auth("");
    ASSERT_EQ(run(*auth), "");
    const User user = outcomes.users().front();
    EXPECT_EQ(user.id, "42");
    EXPECT_EQ(user.username, "user");
    EXPECT_EQ(user.display_name(), "user");
    EXPECT_FALSE(user.global_name.has_value());
    EXPECT_FALSE(user.avatar_url("").has_value());
    EXPECT_EQ(provider.last("/token")->body.find("client_secret"), std::string::npos);
}

// The failures both providers share are in sign_in_failures_test.cpp.

TEST_F(GoogleFlow, AnUnconfiguredClientFailsAtOnceOnTheCallingThread) {
    // An id of blanks counts as not set. This instance is built without make_auth, so the message
    // below shows the port it has by default.
    GoogleAuth auth("  ");
    EXPECT_FALSE(auth.is_configured());
    auth.login(outcomes.on_ok<GoogleUser>(), outcomes.on_error());
    // No wait is needed here: the error callback has already run, on this thread, when login
    // returns.
    ASSERT_EQ(outcomes.errors().size(), 1u);
    EXPECT_EQ(outcomes.threads().front(), QThread::currentThread());
    EXPECT_EQ(outcomes.errors().front(),
              "Google Client ID not set.\n"
              "Add google_client_id (and google_client_secret) to config/settings.json\n"
              "Redirect URI: http://127.0.0.1:8766/callback");
    EXPECT_TRUE(browser->opened().empty());
}

}  // namespace
}  // namespace keldo
