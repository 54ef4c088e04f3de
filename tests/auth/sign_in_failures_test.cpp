// The failures both sign-in flows share, run against each provider: the same fake provider and
// browser, the same cases, each provider's own words for them.

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QThread>

#include "auth/callback_pages.h"
#include "auth/discord_auth.h"
#include "auth/google_auth.h"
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

// Spelled so distinctively that a plain text search finds it: the failure rows look for it in each
// captured log line.
constexpr const char* kSecret = "s3cr3t-Of-The-Client";

// What a row expects: the whole message, or its start.
struct Expected {
    // May hold "{port}", which the test fills in once the auth under test has its port.
    std::string text;
    bool prefix = false;
};

// One failure case with the wording each provider gives it. A row normally breaks one step, the
// redirect, the token reply or the user reply, and leaves the rest at the script's working
// defaults.
struct FailureRow {
    const char* name;
    // The redirect's query ("{state}" and "{code}" are filled in); empty for a good callback.
    std::string redirect;
    // Unset keeps the reply the script already has, so the flow gets past this step.
    std::optional<FakeProvider::Reply> token;
    std::optional<FakeProvider::Reply> user;
    Expected discord;
    Expected google;
};

// The search resumes behind the inserted text, so a replacement that itself contains `from` is not
// expanded again: "a" to "aa" turns "aba" into "aabaa" and stops. `from` must not be empty,
// because an empty string matches at each position and the loop would never end.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Compile-time description of one provider for the typed tests. It has the same member names as
// GoogleSide, so a test body can use either; a member added to one for the tests must be added to
// the other.
struct DiscordSide {
    using Auth = DiscordAuth;
    using UserType = DiscordUser;
    static constexpr const char* provider = "Discord";
    static constexpr const char* channel = "DiscordAuth";
    static constexpr const char* token_path = "/api/oauth2/token";
    static constexpr const char* timed_out = "Login timed out or was cancelled.";
    // Pointer to the row's field with this provider's wording. The test reads it with
    // `row.*TypeParam::expected`, so it needs no branch on the provider.
    static constexpr Expected FailureRow::*expected = &FailureRow::discord;

    static testing::ProviderScript script() { return testing::discord_script(); }
    static std::string success_page() { return SUCCESS_HTML; }

    // Every address pointed at `base`, the secret stored for `secret_base`.
    static std::unique_ptr<Auth> make(const std::string& base, const std::string& secret_base,
                                      const std::string& secret) {
        DiscordEndpoints endpoints;
        endpoints.web_url = base;
        endpoints.cdn_url = base;
        // Kept apart from the addresses in use so that a test can make the two disagree.
        endpoints.secret_url = secret_base;
        return std::make_unique<Auth>("1234567890", secret, testing::free_port(), endpoints);
    }
    static int port(const Auth& auth) { return auth.port(); }
    // One auth per address the flow uses, that address not https://.
    static std::vector<std::unique_ptr<Auth>> with_plain_http(const std::string& secret) {
        std::vector<std::unique_ptr<Auth>> out;
        // Only the web address is replaced; the other endpoints keep their defaults, so a refusal
        // can come from nothing else.
        DiscordEndpoints endpoints;
        endpoints.web_url = "http://discord.example.com";
        out.push_back(
            std::make_unique<Auth>("1234567890", secret, testing::free_port(), endpoints));
        return out;
    }
};

struct GoogleSide {
    using Auth = GoogleAuth;
    using UserType = GoogleUser;
    static constexpr const char* provider = "Google";
    static constexpr const char* channel = "GoogleAuth";
    static constexpr const char* token_path = "/token";
    static constexpr const char* timed_out = "Login timed out";
    static constexpr Expected FailureRow::*expected = &FailureRow::google;

    static testing::ProviderScript script() { return testing::google_script(); }
    static std::string success_page() { return success_html("Google authentication succeeded."); }

    static std::unique_ptr<Auth> make(const std::string& base, const std::string& secret_base,
                                      const std::string& secret) {
        // The first three are the addresses the flow calls, the fourth is the one the secret was
        // stored for.
        GoogleEndpoints endpoints{base, base, base, secret_base};
        auto auth = std::make_unique<Auth>("98765-abc.apps.example", secret, endpoints);
        // The port is a field here, not a constructor argument as on the Discord side, so it has
        // to be set before login() is called.
        auth->redirect_port = testing::free_port();
        return auth;
    }
    static int port(const Auth& auth) { return auth.redirect_port; }
    static std::vector<std::unique_ptr<Auth>> with_plain_http(const std::string& secret) {
        std::vector<std::unique_ptr<Auth>> out;
        // Each pass starts from fresh default endpoints and spoils one of them: with which = 1
        // only token_url is plain http. A check that skipped one of the three addresses would
        // therefore show up as a missing refusal.
        for (int which = 0; which < 3; ++which) {
            GoogleEndpoints endpoints;
            std::string* urls[] = {&endpoints.accounts_url, &endpoints.token_url,
                                   &endpoints.api_url};
            *urls[which] = "http://accounts.example.com";
            out.push_back(std::make_unique<Auth>("98765-abc.apps.example", secret, endpoints));
        }
        return out;
    }
};

// Fixture instantiated once per side. Each test gets its own provider, script, browser and
// outcomes. An auth made in a test body is a local there, so it is destroyed before these members
// are.
template <typename Side>
class SignInFailures : public ::testing::Test {
protected:
    using Auth = typename Side::Auth;
    using UserType = typename Side::UserType;

    void SetUp() override { testing::install(provider, script); }

    // Against the fake provider, with the secret stored for its address.
    std::unique_ptr<Auth> make_auth(const std::string& secret = kSecret) {
        // Passing the same address twice satisfies the rule that a secret goes only to the address
        // it was stored for, so tests of other failures are not stopped by it.
        return prepared(Side::make(provider.base_url(), provider.base_url(), secret));
    }

    // Puts limits on each wait so that a broken flow fails in seconds. It takes ownership and
    // hands the same object back, which lets it wrap a make() call. A test that needs another
    // limit changes it afterwards, before login().
    static std::unique_ptr<Auth> prepared(std::unique_ptr<Auth> auth) {
        auth->timings.callback_deadline = 10s;
        auth->timings.connection_timeout = 1s;
        auth->timings.token_timeout = 5s;
        auth->timings.user_timeout = 5s;
        return auth;
    }

    // The success callback is typed by the side's user type; both callbacks report into `into`,
    // which must outlive the flow.
    void login(Auth& auth, Outcomes& into) {
        auth.login(into.template on_ok<UserType>(), into.on_error());
    }

    FakeProvider provider;
    testing::ProviderScript script = Side::script();
    std::shared_ptr<FakeBrowser> browser = std::make_shared<FakeBrowser>();
    // Declared after `browser` because members are initialised in declaration order and this one
    // is built from it. Destruction runs the other way, so the opener goes first.
    ScopedBrowserOpener opener{browser};
    Outcomes outcomes;
};

using Sides = ::testing::Types<DiscordSide, GoogleSide>;
// GoogleTest takes the suffix of the suite name from here, giving SignInFailures/Discord instead
// of SignInFailures/0.
class SideNames {
public:
    template <typename T>
    static std::string GetName(int) {
        return T::provider;
    }
};
TYPED_TEST_SUITE(SignInFailures, Sides, SideNames);

// The port is unknown until an auth exists, so "{port}" stays in the text for the test to fill.
// The details at the end repeat the body that the Token401 row sends.
std::string discord_401() {
    return "Discord rejected the token request (HTTP 401).\n\n"
           "Most common fix: paste your Client Secret in Settings (Discord Developer Portal → "
           "OAuth2 → Client Secret).\n\n"
           "Also verify redirect is exactly:\n"
           "http://127.0.0.1:{port}/callback\n\n"
           "Details: {\"error\": \"invalid_client\"}";
}

const std::vector<FailureRow>& failure_rows() {
    // An empty `{}` in the third or fourth place leaves that reply at the script's default. A
    // non-empty redirect also tells the test that the callback itself fails: it then expects no
    // token request and the cancel page, so a redirect that signs in does not belong here. The
    // first row covers form decoding as well: "The+user+denied+access" must reach the Discord
    // message with spaces, while Google reports just the error code.
    static const std::vector<FailureRow> rows = {
        {"ErrorWithDescription",
         "error=access_denied&error_description=The+user+denied+access&state={state}",
         {},
         {},
         {"Discord login error: The user denied access"},
         {"access_denied"}},
        {"ErrorWithoutDescription",
         "error=access_denied&state={state}",
         {},
         {},
         {"Discord login error: access_denied"},
         {"access_denied"}},
        {"NoCode", "state={state}", {}, {}, {"Discord login error: missing_code"}, {"missing"}},
        {"EmptyCode",
         "code=&state={state}",
         {},
         {},
         {"Discord login error: missing_code"},
         {"missing"}},
        {"Token400",
         "",
         testing::json_reply(R"({"error": "invalid_grant"})", 400),
         {},
         {R"(Token exchange failed (400): {"error": "invalid_grant"})"},
         {"HTTP Error 400: Bad Request"}},
        {"Token401",
         "",
         testing::json_reply(R"({"error": "invalid_client"})", 401),
         {},
         {discord_401()},
         {"HTTP Error 401: Unauthorized"}},
        {"Token403WithoutBody",
         "",
         testing::json_reply("", 403),
         {},
         {"Discord rejected the token request (HTTP 403).", true},
         {"HTTP Error 403: Forbidden"}},
        {"Token500",
         "",
         testing::json_reply("boom", 500),
         {},
         {"Token exchange failed (500): boom"},
         {"HTTP Error 500: Internal Server Error"}},
        {"NoAccessToken",
         "",
         testing::json_reply(R"({"token_type": "Bearer"})"),
         {},
         {"No access token received from Discord."},
         {"No access token from Google"}},
        {"EmptyAccessToken",
         "",
         testing::json_reply(R"({"access_token": ""})"),
         {},
         {"No access token received from Discord."},
         {"No access token from Google"}},
        {"TokenNotJson",
         "",
         testing::json_reply("<html>oops</html>"),
         {},
         {"The answer is not valid JSON", true},
         {"The answer is not valid JSON", true}},
        {"UserEndpointError",
         "",
         {},
         testing::json_reply("{}", 500),
         {"HTTP Error 500: Internal Server Error"},
         {"HTTP Error 500: Internal Server Error"}},
        {"UserNotJson",
         "",
         {},
         testing::json_reply("[1, 2"),
         {"The answer is not valid JSON", true},
         {"The answer is not valid JSON", true}},
    };
    return rows;
}

// Runs a whole flow per row and checks four results: one error with the right text, the number of
// token requests, the page the browser got, and the log.
TYPED_TEST(SignInFailures, EachEndsWithItsMessageLoggedAndTheBrowserTold) {
    for (const FailureRow& row : failure_rows()) {
        SCOPED_TRACE(row.name);
        // Declared anew for each row, hiding the fixture's members of the same names, so that
        // request counts and the browser's page start empty. With shared ones the token count
        // would add up over the rows.
        FakeProvider provider;
        testing::ProviderScript script = TypeParam::script();
        if (!row.redirect.empty()) {
            // The state exists only once the flow has made it, so the query is built when the
            // redirect is requested. The captured references stay valid because script and row
            // both last until the end of this pass.
            script.redirect_query = [&script, &row](const std::string& state) {
                return replace_all(replace_all(row.redirect, "{state}", state), "{code}",
                                   script.issued_code);
            };
        }
        if (row.token) script.token_reply = *row.token;
        if (row.user) script.user_reply = *row.user;
        testing::install(provider, script);
        auto browser = std::make_shared<FakeBrowser>();
        ScopedBrowserOpener opener(browser);

        // Starts before the auth is created, so its construction is covered by the search for
        // secrets too.
        LogCapture log;
        auto auth =
            this->prepared(TypeParam::make(provider.base_url(), provider.base_url(), kSecret));
        Outcomes outcomes;
        this->login(*auth, outcomes);
        ASSERT_TRUE(outcomes.wait());
        ASSERT_TRUE(outcomes.users().empty());
        ASSERT_EQ(outcomes.errors().size(), 1u);
        // Picks row.discord or row.google, depending on the side under test.
        const Expected& expected = row.*TypeParam::expected;
        const std::string message = outcomes.errors().front();
        const std::string text =
            replace_all(expected.text, "{port}", std::to_string(TypeParam::port(*auth)));
        // Prefix rows leave the end of the message open, such as the details that follow "not
        // valid JSON".
        if (expected.prefix) {
            EXPECT_TRUE(message.starts_with(text)) << message;
        } else {
            EXPECT_EQ(message, text);
        }
        // A failed callback must end the flow before the token request. In the other rows exactly
        // one is expected, which also shows that a failed exchange is not retried.
        const bool callback_failed = !row.redirect.empty();
        EXPECT_EQ(provider.count(TypeParam::token_path), callback_failed ? 0 : 1);

        // The error report and the page reaching the browser are separate events, so the page is
        // waited for, not assumed to be there.
        ASSERT_TRUE(testing::wait_until([&] { return browser->page().has_value(); }));
        EXPECT_EQ(browser->page()->status, 200);
        // The browser is answered for the callback alone. With Token500 the code arrived properly,
        // so the success page is expected although the sign-in fails afterwards. Both pages come
        // with status 200.
        EXPECT_EQ(browser->page()->body,
                  callback_failed ? std::string(CANCEL_HTML) : TypeParam::success_page());
        // For Discord this gives " | ERROR    | DiscordAuth | Discord OAuth failed: ". The padding
        // after ERROR is part of the match; what stands before and after this piece is left open.
        const std::string logged = std::string(" | ERROR    | ") + TypeParam::channel + " | " +
                                   TypeParam::provider + " OAuth failed: ";
        const auto lines = log.lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(logged) != std::string::npos;
        }));
        for (const auto& line : lines) {
            // Checks all captured lines, not just the error line. The three values must not be
            // empty, since an empty string is found in any line and would fail the check.
            for (const std::string& secret :
                 {std::string(kSecret), script.issued_code, script.issued_token}) {
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
            }
        }
    }
}

// Any local program or page can send the listener a redirect: one without this flow's state
// is refused and the flow waits on for its own, which alone ends it.
TYPED_TEST(SignInFailures, ACallbackWithAnotherStateIsRefusedAndTheRightOneStillSignsIn) {
    // This browser only notes the address, which leaves the test to send the redirects itself, in
    // its own order.
    auto recording = std::make_shared<FakeBrowser>(FakeBrowser::Mode::Record);
    ScopedBrowserOpener quiet(recording);
    auto auth = this->make_auth();
    this->login(*auth, this->outcomes);
    ASSERT_TRUE(testing::wait_until([&] { return recording->opened().size() == 1; }));
    const std::string address = recording->opened().front();
    const std::string state = testing::query_value(address, "state");
    // Copied by hand from the opened address, and before the genuine redirect, because that one
    // leads to the token request.
    this->script.challenge = testing::query_value(address, "code_challenge");
    const int port = TypeParam::port(*auth);
    // Sends one redirect over a bare connection and returns the HTTP status. The query goes out as
    // written, without escaping.
    const auto send = [port](const std::string& query) {
        return testing::raw_exchange(port, {"GET /callback?" + query + " HTTP/1.1\r\n\r\n"})
            .status();
    };

    // Covers a wrong state, a missing one and near misses. If the state were "abc", the near
    // misses would be "xabc" and "bc", which a comparison by suffix or substring would let
    // through. The error redirects show that a stranger cannot cancel the flow either.
    for (const std::string& forged : std::vector<std::string>{
             "code=forged&state=forged", "code=forged", "error=access_denied&state=x" + state,
             "error=access_denied", "code=forged&state=" + state.substr(1)}) {
        SCOPED_TRACE(forged);
        EXPECT_EQ(send(forged), 400);
    }
    // Neither success nor error has been reported, so the refusals left the flow running.
    EXPECT_EQ(this->outcomes.count(), 0);
    EXPECT_EQ(this->provider.count(TypeParam::token_path), 0);

    EXPECT_EQ(send("code=" + this->script.issued_code + "&state=" + state), 200);
    ASSERT_TRUE(this->outcomes.wait());
    EXPECT_EQ(this->outcomes.errors(), std::vector<std::string>{});
    EXPECT_EQ(this->outcomes.users().size(), 1u);
    // Only the first redirect with the state counts.
    EXPECT_NE(send("code=" + this->script.issued_code + "&state=" + state), 200);
}

// The planted address: the settings file names another provider address than the secret was
// stored for. Nothing starts, and the secret goes nowhere.
TYPED_TEST(SignInFailures, ASecretIsNeverSentToAnAddressOtherThanTheOneItWasStoredFor) {
    // The provider's default address. Wrapping "Discord" in std::string makes this compare
    // characters; two plain const char* would compare pointers.
    const std::string own = TypeParam::provider == std::string("Discord")
                                ? std::string(DiscordEndpoints::web_url_key.fallback)
                                : std::string(GoogleEndpoints::token_url_key.fallback);
    // The second address is the real one with a digit added: if the provider is on port 4000, the
    // secret is stored for port 40000. The real address is then a prefix of the stored one, so a
    // check that only compares beginnings would fail here.
    for (const std::string& stored_for : {own, this->provider.base_url() + "0"}) {
        SCOPED_TRACE(stored_for);
        Outcomes here;
        auto auth = this->prepared(TypeParam::make(this->provider.base_url(), stored_for, kSecret));
        this->login(*auth, here);
        // Read without waiting: the refusal has to arrive before login() returns, on the caller's
        // thread.
        ASSERT_EQ(here.errors().size(), 1u);
        EXPECT_EQ(here.threads().front(), QThread::currentThread());
        EXPECT_EQ(here.errors().front(),
                  std::string("The ") + TypeParam::provider +
                      " address changed since the client secret was stored; enter the secret "
                      "again.");
    }
    // Checked after both refusals, so neither the user's browser nor the provider was contacted in
    // either case.
    EXPECT_TRUE(this->browser->opened().empty());
    EXPECT_TRUE(this->provider.requests().empty());

    // The same address with a trailing slash is the same address; so is one without a secret
    // (nothing secret is sent).
    for (const auto& [stored_for, secret] :
         {std::pair{this->provider.base_url() + "/", std::string(kSecret)},
          std::pair{own, std::string()}}) {
        SCOPED_TRACE(stored_for);
        Outcomes here;
        auto auth = this->prepared(TypeParam::make(this->provider.base_url(), stored_for, secret));
        this->login(*auth, here);
        // These two flows run to the end, so here the outcome does have to be waited for.
        ASSERT_TRUE(here.wait());
        EXPECT_EQ(here.errors(), std::vector<std::string>{});
        EXPECT_EQ(here.users().size(), 1u);
    }
}

TYPED_TEST(SignInFailures, NoCallbackBeforeTheDeadlineTimesOut) {
    auto recording = std::make_shared<FakeBrowser>(FakeBrowser::Mode::Record);
    ScopedBrowserOpener quiet(recording);
    auto auth = this->make_auth();
    // Replaces the 10 seconds set by make_auth(), and must come before login() to count for this
    // flow.
    auth->timings.callback_deadline = 300ms;
    this->login(*auth, this->outcomes);
    ASSERT_TRUE(this->outcomes.wait());
    EXPECT_EQ(this->outcomes.errors(), std::vector<std::string>{TypeParam::timed_out});
    // The page was opened and no redirect followed, so the error stems from the missing callback
    // and not from an earlier step.
    EXPECT_EQ(recording->opened().size(), 1u);
    EXPECT_EQ(this->provider.count(TypeParam::token_path), 0);
}

TYPED_TEST(SignInFailures, APortInUseFailsWithTheSystemsTextAndOpensNoBrowser) {
    auto auth = this->make_auth();
    const auto port = static_cast<quint16>(TypeParam::port(*auth));
    // Holds the port for the whole test, so the flow's own listener cannot get it.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress(QHostAddress::LocalHost), port));
    // Fails on the same port on purpose to obtain the system's wording, which differs between
    // platforms and so is not written out here.
    QTcpServer second;
    ASSERT_FALSE(second.listen(QHostAddress(QHostAddress::LocalHost), port));

    this->login(*auth, this->outcomes);
    // Shorter than the 10 second callback deadline, so a flow that went on waiting without a
    // listener fails here and cannot pass as a timeout.
    ASSERT_TRUE(this->outcomes.wait(3s));
    EXPECT_EQ(this->outcomes.errors(),
              std::vector<std::string>{second.errorString().toStdString()});
    EXPECT_TRUE(this->browser->opened().empty());
}

TYPED_TEST(SignInFailures, AnAddressThatIsNotHttpsIsRefusedBeforeAnythingStarts) {
    for (const auto& auth : TypeParam::with_plain_http("")) {
        Outcomes here;
        this->login(*auth, here);
        ASSERT_EQ(here.errors().size(), 1u);
        EXPECT_EQ(here.threads().front(), QThread::currentThread());
        EXPECT_NE(here.errors().front().find("only https:// addresses"), std::string::npos);
    }
    EXPECT_TRUE(this->browser->opened().empty());
}

TYPED_TEST(SignInFailures, ASecondLoginIsRefusedWhileAFlowRunsAndDestroyingAbandonsIt) {
    auto recording = std::make_shared<FakeBrowser>(FakeBrowser::Mode::Record);
    ScopedBrowserOpener quiet(recording);
    auto first = this->make_auth();
    Outcomes first_outcomes;
    this->login(*first, first_outcomes);
    // An opened address proves that the first flow is under way before the second login is tried.
    ASSERT_TRUE(testing::wait_until([&] { return recording->opened().size() == 1; }));

    auto other = this->make_auth();
    // Tries the busy object and a separate one with a port of its own. Both must be refused, so
    // the limit holds across objects and is not a side effect of the port being taken.
    for (auto* auth : {first.get(), other.get()}) {
        Outcomes refused;
        this->login(*auth, refused);
        ASSERT_EQ(refused.errors().size(), 1u);
        EXPECT_EQ(refused.threads().front(), QThread::currentThread());
        EXPECT_EQ(refused.errors().front(),
                  std::string("A ") + TypeParam::provider +
                      " sign-in is already running. Finish it in the browser, or wait until it "
                      "times out.");
    }

    // Gone with its owner: no report, the port is free at once, and a new flow may start.
    const auto port = static_cast<quint16>(TypeParam::port(*first));
    // The port was read beforehand because the auth is gone after this. The rebind follows with no
    // wait between, so the destructor itself has to close the listener.
    first.reset();
    QTcpServer rebind;
    EXPECT_TRUE(rebind.listen(QHostAddress(QHostAddress::LocalHost), port));
    auto next = this->make_auth();
    this->login(*next, this->outcomes);
    // Two in total, the first flow's and this one's: the refused logins opened nothing.
    EXPECT_TRUE(testing::wait_until([&] { return recording->opened().size() == 2; }));
    // The new flow is still waiting for a redirect, and the destroyed one must have reported
    // nothing, not even an error.
    EXPECT_EQ(this->outcomes.count(), 0);
    EXPECT_EQ(first_outcomes.count(), 0);
}

}  // namespace
}  // namespace keldo
