#include "cli/command_context.h"

#include <set>

#include "cli/text_table.h"
#include "cli/usage_error.h"
#include "tweaks/catalog.h"

namespace keldo::cli {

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

std::vector<std::string> CommandContext::require_tweaks(const std::vector<std::string>& ids) {
    std::vector<std::string> unique;
    std::set<std::string> seen;
    std::vector<std::string> unknown;
    for (const auto& id : ids) {
        if (!seen.insert(id).second) {
            continue;
        }
        if (engine().get(id) == nullptr) {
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

bool CommandContext::connect_system() {
    if (!env_.connect_system) {
        return true;
    }
    const std::string failure = env_.connect_system();
    if (failure.empty()) {
        return true;
    }
    print_error(failure);
    return false;
}

void CommandContext::print_json(const Json& value) {
    out << value.dump(2, ' ', true, Json::error_handler_t::replace) << '\n';
}

void CommandContext::print_error(const std::string& message) {
    err << kProgramName << ": " << printable(message) << '\n';
}

}  // namespace keldo::cli
