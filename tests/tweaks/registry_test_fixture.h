#pragma once

// Registry tests run against a fresh in-memory registry natively and against the real
// registry on Windows (under Wine). Every test works below a key path no earlier run used,
// so the real registry needs no cleaning between runs.

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/registry.h"

namespace keldo::testing {

inline std::shared_ptr<platform::RegistryBackend> make_test_registry() {
#ifdef _WIN32
    return platform::make_win32_registry();
#else
    return platform::make_memory_registry();
#endif
}

// Refuses every write below the given roots, as Windows does for a user without rights.
class DenyingRegistry : public platform::RegistryBackend {
public:
    DenyingRegistry(std::shared_ptr<platform::RegistryBackend> inner,
                    std::set<platform::RootKey> denied)
        : inner_(std::move(inner)), denied_(std::move(denied)) {}

    platform::RegStatus open_key(platform::RootKey root, std::string_view path) override {
        return inner_->open_key(root, path);
    }
    platform::RegStatus create_key(platform::RootKey root, std::string_view path) override {
        if (denied_.count(root)) return platform::RegStatus::AccessDenied;
        return inner_->create_key(root, path);
    }
    platform::RegQuery query_value(platform::RootKey root, std::string_view path,
                                   std::string_view name) override {
        return inner_->query_value(root, path, name);
    }
    platform::RegError set_value(platform::RootKey root, std::string_view path,
                                 std::string_view name, const platform::RegData& data) override {
        if (denied_.count(root)) {
            return {platform::RegStatus::AccessDenied, 5, "Access is denied."};
        }
        return inner_->set_value(root, path, name, data);
    }
    platform::RegError delete_value(platform::RootKey root, std::string_view path,
                                    std::string_view name) override {
        if (denied_.count(root)) {
            return {platform::RegStatus::AccessDenied, 5, "Access is denied."};
        }
        return inner_->delete_value(root, path, name);
    }

private:
    std::shared_ptr<platform::RegistryBackend> inner_;
    std::set<platform::RootKey> denied_;
};

class RegistryTest : public ::testing::Test {
protected:
    RegistryTest() : backend_(make_test_registry()), guard_(backend_) {}

    // A key path of this test alone, e.g. "Software\KeldoEngineTests\ApplyWrites_1734712345_3".
    std::string fresh_path(const std::string& leaf = {}) const {
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? info->name() : "test";
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
        std::string path = "Software\\KeldoEngineTests\\" + name + "_" + std::to_string(stamp) +
                           "_" + std::to_string(++counter);
        return leaf.empty() ? path : path + "\\" + leaf;
    }

    // A SID no earlier run used, of a user whose hive is not loaded.
    std::string fresh_sid() const {
        static std::atomic<int> counter{0};
        auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
        return "S-1-5-21-" + std::to_string(static_cast<unsigned long long>(stamp) % 4000000000u) +
               "-" + std::to_string(++counter) + "-7-1001";
    }

    // The hive of a signed-in user made for the test: a key of a fresh SID under HKEY_USERS.
    std::string fresh_user_hive() {
        std::string sid = fresh_sid();
        EXPECT_EQ(backend_->create_key(platform::RootKey::Users, sid), platform::RegStatus::Ok);
        return sid;
    }

    platform::RegistryBackend& backend() { return *backend_; }
    std::shared_ptr<platform::RegistryBackend> shared_backend() { return backend_; }

private:
    std::shared_ptr<platform::RegistryBackend> backend_;
    platform::ScopedRegistryBackend guard_;
};

}  // namespace keldo::testing
