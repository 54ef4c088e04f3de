#pragma once

#include <stdexcept>

namespace keldo::cli {

// A command line the tool cannot act on: an unknown command, option or tweak id, a missing
// argument. The message names the offending word; the tool exits with status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace keldo::cli
