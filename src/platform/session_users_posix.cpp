/*
 * Supplies the session's users on POSIX systems from the password database. The process's user ID
 * is written as a SID with a fixed prefix, and a name lookup strips that prefix to get the ID
 * back.
 */
#include <pwd.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/session_users.h"

namespace keldo::platform {

namespace {

// The form Windows itself gives a Unix account it maps ("Unix User\name").
constexpr const char* kUnixUserSidPrefix = "S-1-22-1-";

std::string user_name(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // An unknown user also returns 0 but leaves found null, so both are tested. The name points
    // into the buffer and is copied on return.
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name) {
        return found->pw_name;
    }
    return {};
}

// There is no elevation prompt here: whoever runs the program owns its session.
class PosixSessionUsers : public SessionUsersBackend {
public:
    SessionUsers session_users() override {
        const uid_t uid = ::getuid();
        UserAccount self{kUnixUserSidPrefix + std::to_string(uid), user_name(uid)};
        if (self.name.empty()) self.name = self.sid;
        return {self, self, {}};
    }

    std::string account_name(const std::string& sid) override {
        const std::string prefix = kUnixUserSidPrefix;
        if (sid.rfind(prefix, 0) != 0 || !is_well_formed_sid(sid)) return {};
        const std::string number = sid.substr(prefix.size());
        // "S-1-22-1-1000" gives user 1000; "S-1-22-1-1000-5" is well formed but has a further
        // part, which stoul would silently ignore.
        if (number.find('-') != std::string::npos) return {};
        try {
            return user_name(static_cast<uid_t>(std::stoul(number)));
        } catch (...) {
            return {};
        }
    }
};

}  // namespace

std::shared_ptr<SessionUsersBackend> make_system_session_users_backend() {
    return std::make_shared<PosixSessionUsers>();
}

}  // namespace keldo::platform
