#pragma once

// Sign-in with a Google account: the same authorization-code flow with PKCE and a loopback
// redirect as DiscordAuth (see discord_auth.h for how to receive the callbacks safely and for
// the lifetime rules, which are the same). No page starts it yet; the session store restores
// Google users all the same.

#include <functional>
#include <memory>
#include <string>

#include "auth/endpoints.h"
#include "auth/pkce.h"
#include "auth/sign_in_timings.h"
#include "auth/user.h"

namespace keldo {

namespace sign_in {
class FlowWorker;
}

class GoogleAuth {
public:
    static constexpr int PORT = 8766;
    static constexpr const char* REDIRECT = "http://127.0.0.1:8766/callback";
    static constexpr const char* SCOPES = "openid email profile";
    static constexpr const char* UA = "VudavoReravuzid/1.1";

    using SuccessCallback = std::function<void(const GoogleUser& user)>;
    using ErrorCallback = std::function<void(const std::string& message)>;

    // The id and the secret are trimmed; the secret may be empty.
    explicit GoogleAuth(std::string client_id, std::string client_secret = {},
                        GoogleEndpoints endpoints = {});
    ~GoogleAuth();
    GoogleAuth(const GoogleAuth&) = delete;
    GoogleAuth& operator=(const GoogleAuth&) = delete;

    bool is_configured() const { return !client_id_.empty(); }

    // As DiscordAuth::login: exactly one callback per call; `on_err` at once on the calling
    // thread when the client is not configured, an endpoint is not https://, the secret was
    // stored for another token address (GoogleEndpoints::secret_url) or a Google sign-in is
    // already running, otherwise one of them later on the worker thread.
    void login(SuccessCallback on_ok, ErrorCallback on_err);

    const std::string& client_id() const { return client_id_; }
    const std::string& client_secret() const { return client_secret_; }

    static Pkce _pkce() { return make_pkce(); }

    // Taken by each login when it starts; the tests shorten them.
    SignInTimings timings;
    // Google accepts only the registered redirect (REDIRECT), so only tests change this, to
    // run beside whatever holds the real port.
    int redirect_port = PORT;

private:
    std::string client_id_;
    std::string client_secret_;
    GoogleEndpoints endpoints_;
    std::unique_ptr<sign_in::FlowWorker> worker_;
};

}  // namespace keldo
