/*
 * Sorts a command's words, read once from left to right, into flags, option values and positional
 * words, which the command then queries by name. Option spellings are looked up in the list the
 * command passes in, so a new option is added there and not here. Input that breaks the rules ends
 * in a UsageError, and no partial result comes back.
 */
#include "cli/parsed_arguments.h"

#include <algorithm>

#include "cli/usage_error.h"

namespace keldo::cli {

ParsedArguments ParsedArguments::parse(const std::string& command,
                                       const std::vector<std::string>& args,
                                       const std::vector<OptionDef>& options) {
    ParsedArguments parsed;
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (options_ended || word.size() < 2 || word[0] != '-') {
            // A lone "-" is a word, not an option.
            parsed.positionals_.push_back(word);
            continue;
        }
        if (word == "--") {
            options_ended = true;
            continue;
        }
        // Handled before the lookup and the duplicate test, so help may be repeated and needs no
        // entry in options. "-h" is stored as "--help", the one name help() asks for.
        if (word == "--help" || word == "-h") {
            parsed.flags_.insert("--help");
            continue;
        }

        std::string name = word;
        std::optional<std::string> inline_value;
        // Only a double-dash word is split, at its first '=': "--name=a=b" gives the value "a=b",
        // and "--name=" gives an empty value that still counts as given.
        if (const auto eq = word.find('='); eq != std::string::npos && word.rfind("--", 0) == 0) {
            name = word.substr(0, eq);
            inline_value = word.substr(eq + 1);
        }
        const auto known = std::find_if(options.begin(), options.end(),
                                        [&](const OptionDef& o) { return o.name == name; });
        if (known == options.end()) {
            throw UsageError("unknown option '" + name + "' for '" + command + "'");
        }
        if (parsed.flags_.count(name) != 0 || parsed.values_.count(name) != 0) {
            throw UsageError("option '" + name + "' given twice");
        }
        if (!known->takes_value) {
            if (inline_value) {
                throw UsageError("option '" + name + "' takes no value");
            }
            parsed.flags_.insert(name);
            continue;
        }
        if (!inline_value) {
            if (i + 1 >= args.size()) {
                throw UsageError("option '" + name + "' needs a value");
            }
            // The next word is taken whatever it looks like, even with a leading dash; ++i keeps
            // the loop from reading it again.
            inline_value = args[++i];
        }
        parsed.values_[name] = *inline_value;
    }
    return parsed;
}

std::optional<std::string> ParsedArguments::value(const std::string& name) const {
    const auto it = values_.find(name);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second;
}

}  // namespace keldo::cli
