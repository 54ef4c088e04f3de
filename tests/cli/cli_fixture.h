#pragma once

// Runs the tool's commands in this process against a small catalog of one tweak of each kind,
// an in-memory registry, a fake process runner, a fixed administrator answer, one user who
// both runs the tool and owns the desktop, and a program folder of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "core/json.h"
#include "platform/admin.h"
#include "platform/process_runner.h"
#include "platform/registry.h"
#include "support/fake_admin.h"
#include "support/fake_process_runner.h"
#include "support/fake_session_users.h"

namespace keldo::testing {

// test_reg (HKCU, two writes, one default), test_admin (HKLM, admin and restart),
// test_ps (PowerShell), test_svc (service).
TweakList make_cli_test_catalog();

inline constexpr const char* kAlphaKey = "Software\\KeldoTest\\Alpha";

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

class CliTest : public ::testing::Test {
protected:
    CliTest();
    ~CliTest() override;

    // With the small catalog unless `env` says otherwise.
    CliRun run(const std::vector<std::string>& args);
    CliRun run(const std::vector<std::string>& args, const cli::CliEnvironment& env);
    Json run_json(const std::vector<std::string>& args);

    // The value as read_registry gives it: null when absent.
    static Json read(const std::string& hive, const std::string& path, const std::string& name);
    std::vector<std::filesystem::path> backup_files() const;

    std::filesystem::path folder_;
    std::shared_ptr<FakeProcessRunner> runner_ = std::make_shared<FakeProcessRunner>();
    std::shared_ptr<FakeAdmin> admin_ = std::make_shared<FakeAdmin>(false);
    // One account runs the tool and owns the desktop unless a test says otherwise.
    std::shared_ptr<FakeSessionUsers> users_ = std::make_shared<FakeSessionUsers>();

private:
    std::filesystem::path previous_folder_;
    platform::ScopedRegistryBackend registry_{platform::make_memory_registry()};
    platform::ScopedProcessRunner runner_guard_{runner_};
    platform::ScopedAdminBackend admin_guard_{admin_};
    platform::ScopedSessionUsersBackend users_guard_{users_};
};

}  // namespace keldo::testing
