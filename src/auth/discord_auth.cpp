/*
 * Runs the Discord sign-in from the login call to a user with an access token. The caller's thread
 * only gathers the checks and a copy of the settings, then hands both to the shared login helper
 * with the flow as a function. That flow sends the browser to Discord, waits for the callback,
 * trades the code for a token and asks who the user is, stopping at the first step that gives no
 * value. Each step returns an Outcome, so a cancelled flow stays distinct from a failed one. One
 * process-wide flag is shared by all instances.
 */
#include "auth/discord_auth.h"

#include <QString>

#include "auth/callback_pages.h"
#include "auth/sign_in_flow.h"
#include "core/logging.h"

namespace keldo {

namespace {

using sign_in::FlowControl;
using sign_in::Outcome;

// Lives at namespace scope because every DiscordAuth gives this same flag to its worker; a member
// would only guard one instance against itself.
std::atomic<bool> discord_flow_running{false};

constexpr const char* kTokenPath = "/api/oauth2/token";

std::shared_ptr<spdlog::logger> log() {
    return get_logger("DiscordAuth");
}

// Everything a flow needs, copied when it starts: the worker never reads the DiscordAuth.
struct FlowSettings {
    std::string client_id;
    std::string client_secret;
    quint16 port = 0;
    std::string redirect_uri;
    DiscordEndpoints endpoints;
    SignInTimings timings;
};

// The redirect address must equal the one sent in the authorization request, and the verifier must
// be the one behind that request's challenge, or the OAuth server refuses the code.
Outcome<Json> _exchange_code(FlowControl& control, const FlowSettings& settings,
                             const std::string& code, const std::string& verifier) {
    http::Fields form = {{"client_id", settings.client_id},
                         {"grant_type", "authorization_code"},
                         {"code", code},
                         {"redirect_uri", settings.redirect_uri},
                         {"code_verifier", verifier}};
    // The secret travels in this body only, and only when there is one.
    if (!settings.client_secret.empty()) form.emplace_back("client_secret", settings.client_secret);

    const sign_in::HttpReply reply =
        sign_in::http_request(control, endpoint(settings.endpoints.web_url, kTokenPath),
                              {{"Content-Type", "application/x-www-form-urlencoded"},
                               {"User-Agent", DiscordAuth::USER_AGENT}},
                              http::form_encode(form), settings.timings.token_timeout);
    // Cancellation is tested first so that a flow abandoned by its owner ends as stopped and not
    // as an error. Next come requests that failed outright, and the HTTP status is looked at last.
    if (reply.cancelled) return Outcome<Json>::stopped();
    if (!reply.failure.empty()) return Outcome<Json>::fail(reply.failure);
    if (!reply.http_ok()) {
        const std::string body = sign_in::utf8_text(
            std::string_view(reply.body.constData(), static_cast<std::size_t>(reply.body.size())));
        log()->error("Token exchange failed {}: {}", reply.status, sign_in::one_line(body));
        // An empty body would leave the message without details, so the reply's reason text stands
        // in for it.
        const std::string details = body.empty() ? reply.reason.toStdString() : body;
        // These two statuses get advice about the secret and the redirect. The blank line after
        // the status keeps the first line short enough to show alone, such as "Discord rejected
        // the token request (HTTP 401).".
        if (reply.status == 401 || reply.status == 403) {
            return Outcome<Json>::fail(
                "Discord rejected the token request (HTTP " + std::to_string(reply.status) +
                ").\n\nMost common fix: paste your Client Secret in Settings (Discord Developer "
                "Portal → OAuth2 → Client Secret).\n\nAlso verify redirect is exactly:\n" +
                settings.redirect_uri + "\n\nDetails: " + details);
        }
        return Outcome<Json>::fail("Token exchange failed (" + std::to_string(reply.status) +
                                   "): " + details);
    }
    return sign_in::json_object(reply);
}

// Passes no body, unlike the token request, and sends the token in a header, so it does not appear
// in the address.
Outcome<Json> _fetch_user(FlowControl& control, const FlowSettings& settings,
                          const std::string& access_token) {
    const sign_in::HttpReply reply = sign_in::http_request(
        control, endpoint(settings.endpoints.web_url, "/api/users/@me"),
        {{"Authorization", QByteArray::fromStdString("Bearer " + access_token)},
         {"User-Agent", DiscordAuth::USER_AGENT}},
        std::nullopt, settings.timings.user_timeout);
    return sign_in::json_reply(reply);
}

Outcome<DiscordUser> _run_oauth(FlowControl& control, const FlowSettings& settings) {
    using Result = Outcome<DiscordUser>;
    // Only the challenge goes into the browser's address; the verifier stays in this function
    // until the code is exchanged.
    const Pkce pkce = make_pkce();
    const std::string state = random_base64url(16);
    const std::string authorization_url =
        endpoint(settings.endpoints.web_url, "/api/oauth2/authorize") + "?" +
        http::form_encode({{"client_id", settings.client_id},
                           {"response_type", "code"},
                           {"redirect_uri", settings.redirect_uri},
                           {"scope", DiscordAuth::SCOPES},
                           {"state", state},
                           {"code_challenge", pkce.challenge},
                           {"code_challenge_method", "S256"},
                           {"prompt", "consent"}});

    sign_in::CallbackRules rules;
    // The same value went into the authorization address, which ties the callback to this very
    // attempt.
    rules.expected_state = state;
    rules.missing_marker = "missing_code";
    rules.prefer_description = true;
    rules.success_page = QByteArray::fromStdString(SUCCESS_HTML);

    const auto callback = sign_in::receive_callback(
        control, settings.timings, settings.port, authorization_url, rules, [](bool opened) {
            if (opened) {
                log()->info("Opened Discord auth in browser");
            } else {
                // Only logged: the callback returns nothing, so it can't end the flow itself.
                log()->warn("Could not open the web browser");
            }
        });
    // The order matters. Without a value there is nothing to dereference; with one, Discord may
    // have reported an error, and even without an error the code can be absent.
    if (!callback.value) return Result::from(callback);
    if (callback.value->error)
        return Result::fail("Discord login error: " + *callback.value->error);
    if (!callback.value->code) return Result::fail("Login timed out or was cancelled.");

    const auto token = _exchange_code(control, settings, *callback.value->code, pkce.verifier);
    if (!token.value) return Result::from(token);
    const auto access_token = sign_in::text_member(*token.value, "access_token");
    if (!access_token || access_token->empty()) {
        return Result::fail("No access token received from Discord.");
    }

    const auto me = _fetch_user(control, settings, *access_token);
    if (!me.value) return Result::from(me);
    // Checked before the conversion, so an answer without a text id never becomes a signed-in
    // user.
    if (!sign_in::text_member(*me.value, "id")) {
        return Result::fail("Discord's answer for the current user has no id.");
    }
    DiscordUser user = DiscordUser::from_dict(*me.value);
    // The token comes from the earlier exchange, not from the user answer, so it is added by hand.
    user.access_token = *access_token;
    return Result::ok(std::move(user));
}

}  // namespace

DiscordAuth::DiscordAuth(std::string client_id, std::string client_secret, int port,
                         DiscordEndpoints endpoints)
    : client_id_(sign_in::trimmed_setting(client_id)),
      client_secret_(sign_in::trimmed_setting(client_secret)),
      port_(port),
      endpoints_(std::move(endpoints)),
      worker_(std::make_unique<sign_in::FlowWorker>(discord_flow_running)) {}

// Defined here because the header only declares FlowWorker, and unique_ptr needs the complete type
// to delete it.
DiscordAuth::~DiscordAuth() = default;

bool DiscordAuth::is_configured() const {
    return !client_id_.empty() && client_id_ != PLACEHOLDER_CLIENT_ID;
}

std::string DiscordAuth::redirect_uri() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/callback";
}

void DiscordAuth::login(SuccessCallback on_success, ErrorCallback on_error) {
    sign_in::LoginChecks checks;
    checks.provider = "Discord";
    checks.configured = is_configured();
    checks.not_configured =
        "Discord Client ID is not configured.\n\n1. Open " +
        endpoint(endpoints_.web_url, "/developers/applications") +
        "\n2. Create an application\n3. OAuth2 → Redirects → Add: " + redirect_uri() +
        "\n4. Copy Client ID (and Client Secret) into Settings";
    checks.addresses = {endpoints_.web_url};
    checks.port = port_;
    checks.has_secret = !client_secret_.empty();
    // Both token addresses use the same path, so they differ only when the secret was stored for
    // another base address.
    checks.token_url = endpoint(endpoints_.web_url, kTokenPath);
    checks.secret_token_url = endpoint(endpoints_.secret_url, kTokenPath);

    // Filled by position, so the values must keep the field order of FlowSettings. The timings are
    // copied here too: changing them later affects the next login, not this one.
    FlowSettings settings{client_id_,     client_secret_, static_cast<quint16>(port_),
                          redirect_uri(), endpoints_,     timings};
    sign_in::login<DiscordUser>(
        *worker_, checks, "DiscordAuth",
        [settings = std::move(settings)](FlowControl& control) {
            return _run_oauth(control, settings);
        },
        std::move(on_success), std::move(on_error));
}

}  // namespace keldo
