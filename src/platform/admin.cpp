#include "platform/admin.h"

#include <mutex>

namespace keldo::platform {

namespace {

std::mutex& backend_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<AdminBackend>& backend_slot() {
    static std::shared_ptr<AdminBackend> backend = make_system_admin_backend();
    return backend;
}

}  // namespace

AdminBackend& admin_backend() {
    std::lock_guard lock(backend_mutex());
    return *backend_slot();
}

std::shared_ptr<AdminBackend> install_admin_backend(std::shared_ptr<AdminBackend> backend) {
    std::lock_guard lock(backend_mutex());
    if (!backend) backend = make_system_admin_backend();
    std::swap(backend_slot(), backend);
    return backend;
}

}  // namespace keldo::platform
