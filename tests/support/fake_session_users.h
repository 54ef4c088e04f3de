#pragma once

// The users of the session as a test sets them: by default one account, "ana", who both runs
// the program and owns the desktop. `elevated_by` makes another account run it.

#include <map>
#include <mutex>
#include <string>

#include "platform/session_users.h"

namespace keldo::testing {

inline const platform::UserAccount kAna{"S-1-5-21-3623811015-3361044348-30300820-1001", "ana"};
inline const platform::UserAccount kAdmin{"S-1-5-21-3623811015-3361044348-30300820-500", "Admin"};

class FakeSessionUsers : public platform::SessionUsersBackend {
public:
    FakeSessionUsers() { users_ = {kAna, kAna, {}}; }

    platform::SessionUsers session_users() override {
        std::lock_guard lock(mutex_);
        return users_;
    }
    std::string account_name(const std::string& sid) override {
        std::lock_guard lock(mutex_);
        const auto it = names_.find(sid);
        return it == names_.end() ? std::string() : it->second;
    }

    // `process` runs the program while `interactive` owns the desktop.
    void elevated_by(const platform::UserAccount& process,
                     const platform::UserAccount& interactive) {
        std::lock_guard lock(mutex_);
        users_ = {process, interactive, {}};
        names_[process.sid] = process.name;
        names_[interactive.sid] = interactive.name;
    }
    // No desktop owner can be found, for this reason.
    void without_interactive(const platform::UserAccount& process, std::string reason) {
        std::lock_guard lock(mutex_);
        users_ = {process, std::nullopt, std::move(reason)};
    }
    void name(const std::string& sid, std::string account) {
        std::lock_guard lock(mutex_);
        names_[sid] = std::move(account);
    }

private:
    std::mutex mutex_;
    platform::SessionUsers users_;
    std::map<std::string, std::string> names_;
};

}  // namespace keldo::testing
