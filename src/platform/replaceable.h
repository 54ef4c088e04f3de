#pragma once

// One process-wide, replaceable backend of a facility (the registry, the process runner, the
// administrator probe, ...). The program installs the real backend at start; a test installs a
// fake for its length with a guard.
//
// The slot hands out shared ownership: a caller keeps the backend it was given alive for as
// long as it holds it, so a backend swapped while another thread is still inside one of its
// calls is released only once that call is over.
//
// Header-only and free of any framework, so the interface's own backends use it as well.

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace keldo::platform {

template <class T>
class Replaceable {
public:
    using Factory = std::function<std::shared_ptr<T>()>;

    // `make_default` gives the backend in use before anything is installed, and the one
    // installing nullptr restores.
    explicit Replaceable(Factory make_default)
        : make_default_(std::move(make_default)), current_(make_default_()) {}
    Replaceable(const Replaceable&) = delete;
    Replaceable& operator=(const Replaceable&) = delete;

    // The backend in use, shared: valid for as long as the copy is held.
    std::shared_ptr<T> current() const {
        std::lock_guard lock(mutex_);
        return current_;
    }

    // Installs `next` (nullptr: the default) and returns the previous backend. The previous
    // one is released by the caller, outside the lock, so its destructor may use the slot.
    std::shared_ptr<T> install(std::shared_ptr<T> next) {
        if (!next) next = make_default_();
        std::lock_guard lock(mutex_);
        std::swap(current_, next);
        return next;
    }

    // Installs a backend for the guard's lifetime and puts the previous one back after.
    class Scoped {
    public:
        Scoped(Replaceable& slot, std::shared_ptr<T> backend)
            : slot_(slot), previous_(slot.install(std::move(backend))) {}
        ~Scoped() { slot_.install(std::move(previous_)); }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        Replaceable& slot_;
        std::shared_ptr<T> previous_;
    };

private:
    const Factory make_default_;
    mutable std::mutex mutex_;
    std::shared_ptr<T> current_;
};

// The guard of a facility whose slot is reached through a function, so that the guard needs
// only the backend: `using ScopedX = ScopedBackend<X, &x_slot>;` then `ScopedX guard(fake);`.
template <class T, Replaceable<T>& (*Slot)()>
class ScopedBackend : public Replaceable<T>::Scoped {
public:
    explicit ScopedBackend(std::shared_ptr<T> backend)
        : Replaceable<T>::Scoped(Slot(), std::move(backend)) {}
};

}  // namespace keldo::platform
