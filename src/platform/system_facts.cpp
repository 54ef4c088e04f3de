/*
 * Keeps the process-wide backend in a function-local static, built on first use, and reaches it
 * under one mutex. The lock ends when system_facts() returns, so its reference holds only while
 * something still owns that backend.
 */
#include "platform/system_facts.h"

#include <mutex>

namespace keldo::platform {

namespace {

std::mutex& backend_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<SystemFactsBackend>& backend_slot() {
    static std::shared_ptr<SystemFactsBackend> backend = make_system_facts();
    return backend;
}

}  // namespace

SystemFactsBackend& system_facts() {
    std::lock_guard lock(backend_mutex());
    return *backend_slot();
}

std::shared_ptr<SystemFactsBackend> install_system_facts(
    std::shared_ptr<SystemFactsBackend> backend) {
    std::lock_guard lock(backend_mutex());
    if (!backend) backend = make_system_facts();
    std::swap(backend_slot(), backend);
    return backend;
}

}  // namespace keldo::platform
