/*
 * Opens a change set on the current backend if it can batch and closes it exactly once, by commit
 * or by the destructor. With any other backend each method is a successful no-op.
 */
#include "platform/registry_change_set.h"

namespace keldo::platform {

RegistryChangeSet::RegistryChangeSet()
    : held_(registry()), backend_(dynamic_cast<BatchingRegistry*>(held_.get())) {
    if (backend_) {
        backend_->begin_changes();
        open_ = true;
    }
}

RegistryChangeSet::~RegistryChangeSet() {
    if (open_) backend_->commit_changes();
}

RegError RegistryChangeSet::commit() {
    if (!open_) return {RegStatus::Ok, 0, {}};
    // Cleared first, so the destructor does not commit a second time.
    open_ = false;
    return backend_->commit_changes();
}

std::size_t RegistryChangeSet::mark() const {
    return open_ ? backend_->change_count() : 0;
}

std::vector<std::string> RegistryChangeSet::changed_since(std::size_t mark) const {
    return open_ ? backend_->changes_since(mark) : std::vector<std::string>{};
}

}  // namespace keldo::platform
