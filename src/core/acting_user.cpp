/*
 * Decides whose per-user registry values are changed and words the notices about it. The choice
 * starts as the process's own account and is switched to another user only after that user's hive
 * has proved reachable, so an error never comes with a half-changed result. The window's variant
 * tries the desktop's owner first and turns an error into a notice on a fallback to the process's
 * account. The sign-in check relies on the desktop owner stored during that choice.
 */
#include "core/acting_user.h"

namespace keldo {

std::string elevation_notice(const std::string& approved_by, const std::string& applied_to) {
    return "Elevated by " + approved_by + " \u2014 per-user tweaks are applied to " + applied_to;
}

std::variant<ActingUser, std::string> choose_acting_user(std::string_view choice,
                                                         bool explicit_choice) {
    const auto backend = platform::session_users_backend();
    const platform::SessionUsers users = backend->session_users();

    // Filled in completely before any branch, so the early returns below hand back a usable
    // result. The desktop's owner is stored even when the choice is "self", because
    // sign_in_refusal depends on it.
    ActingUser acting;
    if (users.differ()) acting.other_desktop_owner = users.interactive;
    acting.process = users.process;
    acting.account = users.process;
    acting.hive = platform::UserHive::current_user(users.process.sid);

    if (choice == "self") {
        if (users.differ())
            acting.notice = elevation_notice(users.process.name, users.process.name);
        return acting;
    }

    platform::UserAccount target;
    if (choice == "interactive") {
        if (!users.interactive) {
            // A general reason stands in when the platform gives none, so the message never ends
            // in empty brackets.
            const std::string reason = users.no_interactive_reason.empty()
                                           ? std::string("the session has no desktop user")
                                           : users.no_interactive_reason;
            if (explicit_choice) return "no interactive user was found: " + reason;
            acting.notice = "No interactive user was found (" + reason +
                            "): per-user tweaks are applied to " + users.process.name;
            return acting;
        }
        target = *users.interactive;
    } else {
        // Anything but the two words is taken as a SID, so a misspelt "Self" ends in the error
        // below.
        target.sid = std::string(choice);
        if (!platform::is_well_formed_sid(target.sid)) {
            return "'" + target.sid + "' is not a well-formed SID (S-1-5-21-…)";
        }
        target.name = users.interactive && users.interactive->sid == target.sid
                          ? users.interactive->name
                          : backend->account_name(target.sid);
        // An account without a known name is shown by its SID, so the notice always names someone.
        if (target.name.empty()) target.name = target.sid;
    }

    // Two unknown (empty) SIDs must not count as the same user, hence the first test.
    if (!users.process.sid.empty() && target.sid == users.process.sid) {
        return acting;  // the process's own HKEY_CURRENT_USER is that user's
    }
    std::optional<platform::UserHive> hive = platform::UserHive::of_user(target.sid);
    if (!hive) return "'" + target.sid + "' is not a well-formed SID (S-1-5-21-…)";
    // Checked before `acting` is touched: a hive that cannot be reached is an error here, not a
    // silent switch to the process's own values.
    if (std::string reason = hive->unavailable_reason(); !reason.empty()) return reason;
    acting.account = target;
    acting.hive = std::move(*hive);
    acting.notice = elevation_notice(users.process.name, target.name);
    return acting;
}

std::string sign_in_refusal(const ActingUser& acting) {
    if (!acting.other_desktop_owner) return {};
    const std::string& owner = acting.other_desktop_owner->name;
    return "Sign-in is not possible here: this copy runs as " + acting.process.name +
           ", who approved the elevation, and what " + owner + " signs in with is protected for " +
           owner + ".";
}

ActingUser choose_window_acting_user() {
    // With false, a missing desktop user comes back as an ActingUser with a notice. What remains
    // as an error is a malformed SID or a hive that cannot be reached.
    auto chosen = choose_acting_user("interactive", false);
    if (auto* acting = std::get_if<ActingUser>(&chosen)) return std::move(*acting);
    // The desktop's owner was found but cannot be acted for: the notice names whose settings
    // change instead, and why.
    auto self = std::get<ActingUser>(choose_acting_user("self", true));
    // The std::get above cannot throw, because "self" returns before the first error. The notice
    // is replaced so that it also carries the error text in brackets.
    self.notice = elevation_notice(self.process.name, self.process.name) + " (" +
                  std::get<std::string>(chosen) + ")";
    return self;
}

}  // namespace keldo
