#pragma once

// An administrator probe with a fixed answer, and a count of how often it was asked.

#include <atomic>
#include <string>

#include "platform/admin.h"

namespace keldo::testing {

class FakeAdmin : public platform::AdminBackend {
public:
    explicit FakeAdmin(bool admin) : admin_(admin) {}

    bool is_user_an_admin() override {
        ++probes_;
        return admin_;
    }
    // Every elevation request is declined, as a user pressing "No" would.
    long long shell_execute_runas(const std::string&, const std::string&) override {
        ++elevation_requests_;
        return 5;
    }

    bool can_request_elevation() override { return can_elevate_; }

    void set_admin(bool admin) { admin_ = admin; }
    void set_can_elevate(bool can) { can_elevate_ = can; }
    int probes() const { return probes_; }
    int elevation_requests() const { return elevation_requests_; }

private:
    std::atomic<bool> admin_;
    std::atomic<bool> can_elevate_{true};
    std::atomic<int> probes_{0};
    std::atomic<int> elevation_requests_{0};
};

}  // namespace keldo::testing
