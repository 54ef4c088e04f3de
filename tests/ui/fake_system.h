#pragma once

// Everything a window test replaces of the system, installed for the life of the fixture:
// an in-memory registry, an administrator probe, the tool runner and the message boxes.
// Work a test left running in the background ends before the fakes go, so none of it reaches
// the next test's fakes.

#include <memory>

#include "fake_message_boxes.h"
#include "platform/admin.h"
#include "platform/process_runner.h"
#include "platform/registry.h"
#include "support/fake_admin.h"
#include "support/fake_process_runner.h"
#include "ui/support/background.h"

namespace keldo::testing {

struct FakeSystem {
    FakeSystem() = default;
    ~FakeSystem() { wait_for_background_work(30000); }
    FakeSystem(const FakeSystem&) = delete;
    FakeSystem& operator=(const FakeSystem&) = delete;

    platform::ScopedRegistryBackend registry{platform::make_memory_registry()};
    std::shared_ptr<FakeAdmin> admin = std::make_shared<FakeAdmin>(true);
    platform::ScopedAdminBackend admin_guard{admin};
    std::shared_ptr<FakeProcessRunner> runner = std::make_shared<FakeProcessRunner>();
    platform::ScopedProcessRunner runner_guard{runner};
    std::shared_ptr<FakeMessageBoxes> boxes = std::make_shared<FakeMessageBoxes>();
    ScopedMessageBoxBackend boxes_guard{boxes};
};

}  // namespace keldo::testing
