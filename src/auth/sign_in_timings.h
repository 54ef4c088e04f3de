#pragma once

#include <chrono>

namespace keldo {

// How long a sign-in flow waits for each of its steps.
struct SignInTimings {
    // From the moment the browser is opened until the redirect arrives. A deadline, however
    // many other requests (icons, preconnects) reach the listener meanwhile.
    std::chrono::milliseconds callback_deadline{std::chrono::minutes(3)};
    // A connection to the listener must deliver its whole request header within this, and
    // then take the answer within it again; otherwise it is dropped.
    std::chrono::milliseconds connection_timeout{std::chrono::seconds(5)};
    std::chrono::milliseconds token_timeout{std::chrono::seconds(20)};
    std::chrono::milliseconds user_timeout{std::chrono::seconds(15)};
};

}  // namespace keldo
