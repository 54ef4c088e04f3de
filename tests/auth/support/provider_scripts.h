#pragma once

// The providers' endpoints as the fake provider plays them. The authorization endpoint
// answers the browser with a redirect to the flow's redirect address (with a code and the
// flow's state unless the test says otherwise); the token endpoint checks the code and the
// PKCE verifier against the challenge it saw; the user endpoint checks the bearer token.

#include <functional>
#include <string>

#include "support/fake_provider.h"

namespace keldo::testing {

struct ProviderScript {
    std::string authorize_path;
    std::string token_path;
    std::string user_path;

    std::string issued_code = "c0de-Q7x_4";
    std::string issued_token = "t0ken-Zr9-secret";
    // The query of the redirect, given the state of the authorization request. Default: the
    // issued code and that state.
    std::function<std::string(const std::string& state)> redirect_query;
    FakeProvider::Reply token_reply;
    FakeProvider::Reply user_reply;

    // What the provider saw of the last authorization request.
    std::string challenge;
};

ProviderScript discord_script();
ProviderScript google_script();

// Installs the three routes on `provider`; `script` must outlive it.
void install(FakeProvider& provider, ProviderScript& script);

// A JSON reply of status 200.
FakeProvider::Reply json_reply(const std::string& body, int status = 200);

}  // namespace keldo::testing
