#include "platform/registry.h"

#include <mutex>

#include "platform/memory_registry.h"

namespace keldo::platform {

namespace {

std::shared_ptr<RegistryBackend> default_backend() {
#ifdef _WIN32
    return make_win32_registry();
#else
    return make_memory_registry();
#endif
}

std::mutex& backend_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<RegistryBackend>& backend_slot() {
    static std::shared_ptr<RegistryBackend> backend = default_backend();
    return backend;
}

}  // namespace

RegistryBackend& registry() {
    std::lock_guard lock(backend_mutex());
    return *backend_slot();
}

std::shared_ptr<RegistryBackend> install_registry_backend(
    std::shared_ptr<RegistryBackend> backend) {
    std::lock_guard lock(backend_mutex());
    if (!backend) backend = default_backend();
    std::swap(backend_slot(), backend);
    return backend;
}

std::shared_ptr<RegistryBackend> make_memory_registry() {
    return std::make_shared<MemoryRegistry>();
}

}  // namespace keldo::platform
