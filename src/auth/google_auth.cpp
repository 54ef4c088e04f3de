/*
 * Signs a user in with Google's authorization-code flow: the browser is sent to the authorization
 * page, the redirect brings back a code, the code is exchanged for an access token, and the token
 * fetches the user's details. login() gathers the checks and a copy of the settings on the calling
 * thread and hands both to sign_in::login; _run is the flow itself. Each step in _run needs the
 * value of the one before, so the first step without a value ends the flow with its outcome.
 */
#include "auth/google_auth.h"

#include <QString>

#include "auth/callback_pages.h"
#include "auth/sign_in_flow.h"
#include "core/logging.h"

namespace keldo {

namespace {

using sign_in::FlowControl;
using sign_in::Outcome;

// Handed to the worker of each GoogleAuth object, so the running state is shared by the whole
// process and not kept per object.
std::atomic<bool> google_flow_running{false};

// Used for the request and for the two addresses login() passes on for comparison, so the check
// concerns the very address the secret is posted to.
constexpr const char* kTokenPath = "/token";

std::shared_ptr<spdlog::logger> log() {
    return get_logger("GoogleAuth");
}

// Copied in login(), so that the worker thread does not read GoogleAuth members while the caller
// changes them.
struct FlowSettings {
    std::string client_id;
    std::string client_secret;
    quint16 port = 0;
    std::string redirect_uri;
    GoogleEndpoints endpoints;
    SignInTimings timings;
};

Outcome<GoogleUser> _run(FlowControl& control, const FlowSettings& settings) {
    using Result = Outcome<GoogleUser>;
    // Only the challenge passes through the browser. The verifier stays in this function until the
    // token request, so a code alone is not enough to obtain a token.
    const Pkce pkce = make_pkce();
    // The redirect is accepted only with the state value of this flow, so that no other page
    // or program can end the flow with a code of its own.
    const std::string state = random_base64url(16);
    const std::string authorization_url =
        endpoint(settings.endpoints.accounts_url, "/o/oauth2/v2/auth") + "?" +
        http::form_encode({{"client_id", settings.client_id},
                           {"response_type", "code"},
                           {"redirect_uri", settings.redirect_uri},
                           {"scope", GoogleAuth::SCOPES},
                           {"state", state},
                           {"code_challenge", pkce.challenge},
                           {"code_challenge_method", "S256"},
                           {"access_type", "offline"},
                           {"prompt", "consent"}});

    sign_in::CallbackRules rules;
    rules.expected_state = state;
    rules.missing_marker = "missing";
    rules.prefer_description = false;
    rules.success_page =
        QByteArray::fromStdString(success_html("Google authentication succeeded."));

    const auto callback = sign_in::receive_callback(
        control, settings.timings, settings.port, authorization_url, rules, [](bool opened) {
            // The authorization address is left out of the log line because it carries the state
            // value.
            if (!opened) log()->warn("Could not open the web browser");
        });
    // Three ways to end without a code: the wait gave no value, the redirect carried an error, or
    // there was neither an error nor a code.
    if (!callback.value) return Result::from(callback);
    if (callback.value->error) return Result::fail(*callback.value->error);
    if (!callback.value->code) return Result::fail("Login timed out");

    // OAuth requires the redirect address here to be identical to the one in the authorization
    // request, so both come from settings.redirect_uri.
    http::Fields form = {{"client_id", settings.client_id},
                         {"code", *callback.value->code},
                         {"code_verifier", pkce.verifier},
                         {"grant_type", "authorization_code"},
                         {"redirect_uri", settings.redirect_uri}};
    // Without a secret the field is left out altogether, not sent empty.
    if (!settings.client_secret.empty()) form.emplace_back("client_secret", settings.client_secret);
    const auto token = sign_in::json_reply(sign_in::http_request(
        control, endpoint(settings.endpoints.token_url, kTokenPath),
        {{"Content-Type", "application/x-www-form-urlencoded"}, {"User-Agent", GoogleAuth::UA}},
        http::form_encode(form), settings.timings.token_timeout));
    if (!token.value) return Result::from(token);
    const auto access_token = sign_in::text_member(*token.value, "access_token");
    if (!access_token || access_token->empty()) return Result::fail("No access token from Google");

    const auto info = sign_in::json_reply(sign_in::http_request(
        control, endpoint(settings.endpoints.api_url, "/oauth2/v3/userinfo"),
        {{"Authorization", QByteArray::fromStdString("Bearer " + *access_token)},
         {"User-Agent", GoogleAuth::UA}},
        std::nullopt, settings.timings.user_timeout));
    if (!info.value) return Result::from(info);

    GoogleUser user;
    user.id = sign_in::text_member(*info.value, "sub").value_or("");
    const std::string email = sign_in::text_member(*info.value, "email").value_or("");
    // The name is the part before "@": "x@y" gives "x". Without an "@" find returns npos and the
    // whole text is kept; a missing or empty address gives "user".
    user.username = email.empty() ? "user" : email.substr(0, email.find('@'));
    user.discriminator = "0";
    user.global_name = sign_in::text_member(*info.value, "name");
    user.avatar = sign_in::text_member(*info.value, "picture");
    user.access_token = *access_token;
    return Result::ok(std::move(user));
}

}  // namespace

GoogleAuth::GoogleAuth(std::string client_id, std::string client_secret, GoogleEndpoints endpoints)
    : client_id_(sign_in::trimmed_setting(client_id)),
      client_secret_(sign_in::trimmed_setting(client_secret)),
      endpoints_(std::move(endpoints)),
      worker_(std::make_unique<sign_in::FlowWorker>(google_flow_running)) {}

// Defined here because the header only declares FlowWorker, and unique_ptr needs the complete type
// to delete it.
GoogleAuth::~GoogleAuth() = default;

void GoogleAuth::login(SuccessCallback on_ok, ErrorCallback on_err) {
    sign_in::LoginChecks checks;
    checks.provider = "Google";
    checks.configured = is_configured();
    checks.not_configured = std::string(
                                "Google Client ID not set.\n"
                                "Add google_client_id (and google_client_secret) to "
                                "config/settings.json\nRedirect URI: ") +
                            REDIRECT;
    checks.addresses = {endpoints_.accounts_url, endpoints_.token_url, endpoints_.api_url};
    checks.port = redirect_port;
    checks.has_secret = !client_secret_.empty();
    // Both addresses go through endpoint(), so a trailing slash on just one of them does not make
    // the secret look as if it belonged elsewhere.
    checks.token_url = endpoint(endpoints_.token_url, kTokenPath);
    checks.secret_token_url = endpoint(endpoints_.secret_url, kTokenPath);

    // The redirect address is built from the same port the listener gets. Changing redirect_port
    // or timings after this point affects only the next login.
    FlowSettings settings{client_id_,
                          client_secret_,
                          static_cast<quint16>(redirect_port),
                          "http://127.0.0.1:" + std::to_string(redirect_port) + "/callback",
                          endpoints_,
                          timings};
    sign_in::login<GoogleUser>(
        *worker_, checks, "GoogleAuth",
        [settings = std::move(settings)](FlowControl& control) { return _run(control, settings); },
        std::move(on_ok), std::move(on_err));
}

}  // namespace keldo
