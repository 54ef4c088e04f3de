#include <unistd.h>

#include "platform/admin.h"

namespace keldo::platform {

namespace {

class PosixAdminBackend : public AdminBackend {
public:
    bool is_user_an_admin() override { return ::geteuid() == 0; }

    // There is no elevation prompt here; answer as Windows does when the user declines it.
    long long shell_execute_runas(const std::string&, const std::string&) override {
        return 5;  // SE_ERR_ACCESSDENIED
    }
    bool can_request_elevation() override { return false; }
};

}  // namespace

std::shared_ptr<AdminBackend> make_system_admin_backend() {
    return std::make_shared<PosixAdminBackend>();
}

}  // namespace keldo::platform
