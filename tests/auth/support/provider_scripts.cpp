/*
 * Plays the provider's side of an OAuth sign-in with PKCE, so that tests can run the flow without
 * a real service. A script factory fills in the paths and prepared replies, and install() turns
 * them into three handlers on the fake provider. The handlers share the script by reference: the
 * authorization request leaves its challenge there and the token request is checked against it, so
 * the authorization must come first.
 */
#include "support/provider_scripts.h"

#include <QByteArray>
#include <QCryptographicHash>

#include "auth/http_request.h"

namespace keldo::testing {

namespace {

// S256 computed here on its own, not by the code under test.
std::string s256(const std::string& verifier) {
    // A 32-byte digest becomes 43 characters of URL-safe Base64 without "=". The result is
    // compared as text, so both the alphabet and the dropped padding matter.
    return QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

std::string field(const std::string& form, const char* key) {
    return http::first_value(http::parse_query(form), key).value_or("");
}

}  // namespace

FakeProvider::Reply json_reply(const std::string& body, int status) {
    FakeProvider::Reply reply;
    reply.status = status;
    reply.body = body;
    reply.headers = {{"Content-Type", "application/json"}};
    return reply;
}

ProviderScript discord_script() {
    ProviderScript script;
    script.authorize_path = "/api/oauth2/authorize";
    script.token_path = "/api/oauth2/token";
    script.user_path = "/api/users/@me";
    // The token is copied into the reply text here. A test that changes issued_token later must
    // rebuild token_reply too, or the user endpoint will refuse the token handed out.
    script.token_reply = json_reply(R"({"access_token": ")" + script.issued_token +
                                    R"(", "token_type": "Bearer", "expires_in": 604800})");
    script.user_reply =
        json_reply(R"({"id": "80351110224678912", "username": "nelly", "discriminator": "0",)"
                   R"( "global_name": "Nelly", "avatar": "a_8342729096ea3675442027381ff50dfe"})");
    return script;
}

ProviderScript google_script() {
    ProviderScript script;
    script.authorize_path = "/o/oauth2/v2/auth";
    script.token_path = "/token";
    script.user_path = "/oauth2/v3/userinfo";
    script.token_reply = json_reply(R"({"access_token": ")" + script.issued_token +
                                    R"(", "token_type": "Bearer", "expires_in": 3599})");
    script.user_reply = json_reply(
        R"({"sub": "110169484474386276334", "email": "ada.l@example.com", "name": "Ada L",)"
        R"( "picture": "https://lh3.example.com/a/pic"})");
    return script;
}

void install(FakeProvider& provider, ProviderScript& script) {
    provider.route(script.authorize_path, [&script](const FakeProvider::Request& request) {
        script.challenge = field(request.query, "code_challenge");
        const std::string state = field(request.query, "state");
        // An empty redirect_query means the default answer. It is looked up per request, so a test
        // may set it after install().
        const std::string query = script.redirect_query
                                      ? script.redirect_query(state)
                                      : "code=" + script.issued_code + "&state=" + state;
        FakeProvider::Reply reply;
        reply.status = 302;
        reply.headers = {{"Location", field(request.query, "redirect_uri") + "?" + query}};
        return reply;
    });
    provider.route(script.token_path, [&script](const FakeProvider::Request& request) {
        // Before any authorization request the challenge is empty, which no S256 result equals, so
        // the exchange is refused.
        if (field(request.body, "code") != script.issued_code ||
            s256(field(request.body, "code_verifier")) != script.challenge) {
            return json_reply(R"({"error": "invalid_grant"})", 400);
        }
        return script.token_reply;
    });
    provider.route(script.user_path, [&script](const FakeProvider::Request& request) {
        if (request.header("Authorization") != "Bearer " + script.issued_token) {
            return json_reply(R"({"message": "401: Unauthorized"})", 401);
        }
        return script.user_reply;
    });
}

}  // namespace keldo::testing
