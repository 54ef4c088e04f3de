#pragma once

// The rights backend the window benchmarks run with: an administrator, so the window opens
// without the rights dialog, and an elevation request that reports success without starting
// anything.

#include <string>

#include "platform/admin.h"

namespace keldo::bench {

class Administrator final : public platform::AdminBackend {
public:
    bool is_user_an_admin() override { return true; }
    long long shell_execute_runas(const std::string&, const std::string&) override { return 5; }
};

}  // namespace keldo::bench
