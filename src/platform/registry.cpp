/*
 * Holds the process-wide registry slot and picks the backend it starts with, by platform. Callers
 * reach that backend through the slot, so installing another one redirects later lookups but not
 * the pointers already handed out.
 */
#include "platform/registry.h"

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

}  // namespace

Replaceable<RegistryBackend>& registry_slot() {
    // Built on the first call, so code running during static initialization can use it too.
    static Replaceable<RegistryBackend> slot(default_backend);
    return slot;
}

std::shared_ptr<RegistryBackend> registry() {
    return registry_slot().current();
}

std::shared_ptr<RegistryBackend> install_registry_backend(
    std::shared_ptr<RegistryBackend> backend) {
    return registry_slot().install(std::move(backend));
}

std::shared_ptr<RegistryBackend> make_memory_registry() {
    return std::make_shared<MemoryRegistry>();
}

}  // namespace keldo::platform
