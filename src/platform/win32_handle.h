/*
 * Closes kernel handles and registry keys when their holder goes out of scope. Handle uses null as
 * its empty state, so its constructor and reset turn INVALID_HANDLE_VALUE, which CreateFile
 * returns on failure, into null. It can be moved but not copied, so ownership stays with one
 * holder.
 */
#pragma once

// RAII holders for Win32 handles. Internal to the platform layer; Windows only.

#include <windows.h>

namespace keldo::platform {

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    ~Handle() { reset(); }
    Handle(Handle&& other) noexcept : h_(other.release()) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return h_; }
    HANDLE* out() {
        reset();
        return &h_;
    }
    HANDLE release() {
        HANDLE h = h_;
        h_ = nullptr;
        return h;
    }
    void reset(HANDLE h = nullptr) {
        if (h_) CloseHandle(h_);
        h_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
    }
    explicit operator bool() const { return h_ != nullptr; }

private:
    HANDLE h_ = nullptr;
};

class RegKey {
public:
    RegKey() = default;
    ~RegKey() {
        if (key_) RegCloseKey(key_);
    }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    HKEY get() const { return key_; }
    // Unlike Handle::out, this closes nothing first, so use it once per object.
    HKEY* out() { return &key_; }

private:
    HKEY key_ = nullptr;
};

}  // namespace keldo::platform
