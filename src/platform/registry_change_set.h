#pragma once

// Groups the registry changes of one run (an apply or a restore) so that a backend that keeps
// the registry in a file writes that file once, at the end of the run, instead of once per
// value. Backends that hand each change to the system at once (the Win32 registry, the
// in-memory one) are unaffected: their change set is empty and its commit always succeeds.
//
// Inside a change set of the file stand-in, a change is made in memory and its write reports
// success provisionally; commit() then tells whether the changes reached the file. When they
// did not, the registry in memory is back where it was when the change set began, and the
// caller turns the results that depended on those changes into failures (changed_since tells
// which values a step changed). Change sets nest; only the outermost commit writes.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace keldo::platform {

// What a backend that batches its writes offers. Implemented by the file stand-in.
class BatchingRegistry {
public:
    virtual ~BatchingRegistry() = default;
    virtual void begin_changes() = 0;
    virtual RegError commit_changes() = 0;
    // The changes made so far in the open change set, as value keys: the hive's short name,
    // the key path and the value name joined by backslashes.
    virtual std::size_t change_count() const = 0;
    virtual std::vector<std::string> changes_since(std::size_t first) const = 0;
};

// Begins a change set on the backend in use, and keeps that backend while it is open.
class RegistryChangeSet {
public:
    RegistryChangeSet();
    // Commits if commit() was not called (its outcome is then lost: call commit()).
    ~RegistryChangeSet();
    RegistryChangeSet(const RegistryChangeSet&) = delete;
    RegistryChangeSet& operator=(const RegistryChangeSet&) = delete;

    RegError commit();

    std::size_t mark() const;
    std::vector<std::string> changed_since(std::size_t mark) const;

private:
    std::shared_ptr<RegistryBackend> held_;
    BatchingRegistry* backend_ = nullptr;
    bool open_ = false;
};

}  // namespace keldo::platform
