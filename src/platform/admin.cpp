/*
 * Owns the one backend slot: a function-local static, built on first use, that the other two
 * functions go through.
 */
#include "platform/admin.h"

namespace keldo::platform {

Replaceable<AdminBackend>& admin_backend_slot() {
    static Replaceable<AdminBackend> slot(make_system_admin_backend);
    return slot;
}

std::shared_ptr<AdminBackend> admin_backend() {
    return admin_backend_slot().current();
}

std::shared_ptr<AdminBackend> install_admin_backend(std::shared_ptr<AdminBackend> backend) {
    return admin_backend_slot().install(std::move(backend));
}

}  // namespace keldo::platform
