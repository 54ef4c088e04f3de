/*
 * Builds the tweak engine on demand and runs the checks that come before a command touches the
 * system. engine() fills the engine with the whole catalog and use_tweaks() with just the chosen
 * tweaks; both set the same engine_, so whichever runs first decides what later lookups can find.
 * Bad words on the command line leave as UsageError, while system failures are printed and
 * returned as false. act_for_user() keeps its choice in acting_for_, which lasts until the next
 * successful choice or the end of the context.
 */
#include "cli/command_context.h"

#include <set>
#include <unordered_map>
#include <variant>

#include "cli/text_table.h"
#include "cli/usage_error.h"
#include "core/acting_user.h"
#include "platform/session_users.h"
#include "tweaks/catalog.h"

namespace keldo::cli {

// Both streams and env are held by reference, so they must outlive the context.
CommandContext::CommandContext(std::ostream& out_stream, std::ostream& err_stream,
                               const CliEnvironment& env)
    : out(out_stream), err(err_stream), env_(env) {}

TweakEngine& CommandContext::engine() {
    if (!engine_) {
        engine_ = std::make_unique<TweakEngine>();
        engine_->register_many(env_.make_catalog ? env_.make_catalog() : get_all_tweaks());
    }
    return *engine_;
}

const BaseTweak& CommandContext::require_tweak(const std::string& id) {
    const BaseTweak* tweak = engine().get(id);
    if (tweak == nullptr) {
        throw UsageError("unknown tweak id '" + id + "'");
    }
    return *tweak;
}

namespace {

// Each id once, in the order first given; throws UsageError naming every unknown id.
template <typename Known>
std::vector<std::string> checked_ids(const std::vector<std::string>& ids, const Known& known) {
    std::vector<std::string> unique;
    std::set<std::string> seen;
    std::vector<std::string> unknown;
    for (const auto& id : ids) {
        // A repeat is dropped before the lookup, so an unknown id given twice is reported once: a,
        // x, a, x with a known yields a and names x.
        if (!seen.insert(id).second) {
            continue;
        }
        if (!known(id)) {
            unknown.push_back(id);
        } else {
            unique.push_back(id);
        }
    }
    if (unknown.size() == 1) {
        throw UsageError("unknown tweak id '" + unknown.front() + "'");
    }
    if (!unknown.empty()) {
        std::string list;
        for (const auto& id : unknown) {
            list += (list.empty() ? "'" : ", '") + id + "'";
        }
        throw UsageError("unknown tweak ids " + list);
    }
    return unique;
}

}  // namespace

std::vector<std::string> CommandContext::require_tweaks(const std::vector<std::string>& ids) {
    return checked_ids(ids, [this](const std::string& id) { return engine().get(id) != nullptr; });
}

std::vector<std::string> CommandContext::use_tweaks(const std::vector<std::string>& ids) {
    // An engine that exists already is kept as it is, and the ids are checked against what it
    // holds.
    if (engine_) {
        return require_tweaks(ids);
    }
    TweakList catalog = env_.make_catalog ? env_.make_catalog() : get_all_tweaks();
    // As the engine registers them: a later definition of an id replaces an earlier one.
    std::unordered_map<std::string, std::size_t> by_id;
    for (std::size_t i = 0; i < catalog.size(); ++i) {
        if (catalog[i]) by_id.insert_or_assign(catalog[i]->meta.id, i);
    }
    // Checked before engine_ is set: after a UsageError a later engine() call still builds the
    // full catalog.
    std::vector<std::string> unique =
        checked_ids(ids, [&by_id](const std::string& id) { return by_id.contains(id); });
    engine_ = std::make_unique<TweakEngine>();
    for (const auto& id : unique) {
        // Moves the entry out of the catalog, which works because unique holds no id twice; a
        // second move would hand over an emptied entry.
        engine_->register_tweak(std::move(catalog[by_id.at(id)]));
    }
    return unique;
}

bool CommandContext::connect_system() {
    if (!env_.connect_system) {
        return true;
    }
    const std::string failure = env_.connect_system();
    // The callback reports success as an empty string.
    if (failure.empty()) {
        return true;
    }
    print_error(failure);
    return false;
}

bool CommandContext::act_for_user(const ParsedArguments& parsed) {
    const std::optional<std::string> given = parsed.value(kForUserOption.name);
    const std::string choice = given.value_or("interactive");
    if (choice != "interactive" && choice != "self" && !platform::is_well_formed_sid(choice)) {
        throw UsageError("'--for-user' takes 'interactive', 'self' or a SID, not '" + choice + "'");
    }
    // Whether the option was given goes along separately, since choice alone can't tell a typed
    // 'interactive' from the default.
    auto chosen = choose_acting_user(choice, given.has_value());
    if (const auto* failure = std::get_if<std::string>(&chosen)) {
        print_error(*failure);
        return false;
    }
    const ActingUser& acting = std::get<ActingUser>(chosen);
    if (!acting.notice.empty()) {
        err << (printable(acting.notice) + '\n');
        err.flush();
    }
    // Ends an earlier user's scope before the next one starts.
    acting_for_.reset();
    acting_for_.emplace(std::make_shared<platform::UserHive>(acting.hive));
    return true;
}

void CommandContext::print_json(const Json& value) {
    // Invalid UTF-8 in a value is replaced; the default handler would throw instead.
    out << value.dump(2, ' ', true, Json::error_handler_t::replace) << '\n';
}

void CommandContext::print_error(const std::string& message) {
    // Whole, in one write: the error stream is unbuffered.
    err << (std::string(kProgramName) + ": " + printable(message) + '\n');
}

}  // namespace keldo::cli
