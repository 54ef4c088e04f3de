#pragma once

// The arguments of one command, split into options and positional words.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace keldo::cli {

struct OptionDef {
    std::string name;  // with the leading dashes: "--json"
    bool takes_value = false;
};

class ParsedArguments {
public:
    // Throws UsageError for an option the command does not know, an option given twice or an
    // option that needs a value and has none. "--help" and "-h" are known to every command.
    // "--name=value" and "--name value" are the same; after "--" every word is positional.
    static ParsedArguments parse(const std::string& command, const std::vector<std::string>& args,
                                 const std::vector<OptionDef>& options);

    bool flag(const std::string& name) const { return flags_.count(name) != 0; }
    std::optional<std::string> value(const std::string& name) const;
    bool help() const { return flag("--help"); }
    const std::vector<std::string>& positionals() const { return positionals_; }

private:
    std::set<std::string> flags_;
    std::map<std::string, std::string> values_;
    std::vector<std::string> positionals_;
};

}  // namespace keldo::cli
