#pragma once

// Sign-in with a Discord account: the OAuth 2.0 authorization-code flow with PKCE in the
// user's browser, redirected to a listener on 127.0.0.1 (the native-app pattern). The flow
// runs on a worker thread of its own and reports through one of two callbacks.
//
// Receiving the result safely. The callbacks run on the worker thread (except the immediate
// refusals described at login, which run on the calling thread), so they must not touch
// widgets or the session store themselves. Keep the DiscordAuth as a member of the receiving
// QObject and post the result to it:
//
//     auth_ = std::make_unique<DiscordAuth>(id, secret, DiscordAuth::DEFAULT_PORT,
//                                           DiscordEndpoints::from_settings(config));
//     auth_->login(
//         [this](const DiscordUser& user) {
//             QMetaObject::invokeMethod(this, [this, user] { _on_discord_ok(user); });
//         },
//         [this](const std::string& message) {
//             QMetaObject::invokeMethod(this, [this, message] { _on_discord_err(message); });
//         });
//
// invokeMethod queues the call when it comes from another thread and makes it at once on the
// receiver's own thread; a queued call still pending when the receiver is destroyed is
// dropped. Because the receiver owns the DiscordAuth, whose destructor waits for the worker
// thread, no callback can run after the receiver is gone. A callback must not wait for the
// receiver's thread (no BlockingQueuedConnection): that thread may be in the destructor, waiting
// for the worker.
//
// Lifetime. Destroying the DiscordAuth abandons a running flow: the listener closes, open
// requests are aborted, the destructor waits (briefly) for the worker thread, and neither
// callback is called afterwards. Create, use and destroy it on one thread (the interface
// thread), and not from inside its own callbacks.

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

class DiscordAuth {
public:
    static constexpr int DEFAULT_PORT = 8765;
    static constexpr const char* SCOPES = "identify";
    static constexpr const char* USER_AGENT = "VudavoReravuzid/1.1 (Discord OAuth; desktop)";
    static constexpr const char* PLACEHOLDER_CLIENT_ID = "YOUR_DISCORD_CLIENT_ID";

    using SuccessCallback = std::function<void(const DiscordUser& user)>;
    using ErrorCallback = std::function<void(const std::string& message)>;

    // The id and the secret are trimmed; the secret may be empty (a public client).
    explicit DiscordAuth(std::string client_id, std::string client_secret = {},
                         int port = DEFAULT_PORT, DiscordEndpoints endpoints = {});
    ~DiscordAuth();
    DiscordAuth(const DiscordAuth&) = delete;
    DiscordAuth& operator=(const DiscordAuth&) = delete;

    // The id is set and is not the placeholder.
    bool is_configured() const;

    // Returns at once; exactly one callback is called per call. `on_error` is called at once,
    // on the calling thread, when the client is not configured, when an endpoint address is
    // not https://, when there is a secret and it was stored for another address than
    // `endpoints.web_url` (DiscordEndpoints::secret_url), or when a Discord sign-in is already
    // running in this process. Otherwise
    // the flow starts and one of the two is called later on the worker thread: `on_success`
    // with the user (carrying the access token), or `on_error` with a message whose first line
    // is fit to show.
    void login(SuccessCallback on_success, ErrorCallback on_error);

    const std::string& client_id() const { return client_id_; }
    const std::string& client_secret() const { return client_secret_; }
    int port() const { return port_; }
    std::string redirect_uri() const;  // http://127.0.0.1:{port}/callback

    static Pkce _pkce() { return make_pkce(); }

    // Taken by each login when it starts; the tests shorten them.
    SignInTimings timings;

private:
    std::string client_id_;
    std::string client_secret_;
    int port_;
    DiscordEndpoints endpoints_;
    std::unique_ptr<sign_in::FlowWorker> worker_;
};

}  // namespace keldo
