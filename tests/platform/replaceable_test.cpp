#include "platform/replaceable.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

#include "platform/registry.h"

namespace keldo::platform {
namespace {

struct Backend {
    explicit Backend(int id) : id(id) {}
    int id;
};

TEST(Replaceable, InstallReturnsThePreviousAndNullRestoresTheDefault) {
    Replaceable<Backend> slot([] { return std::make_shared<Backend>(0); });
    EXPECT_EQ(slot.current()->id, 0);
    auto first = std::make_shared<Backend>(1);
    EXPECT_EQ(slot.install(first)->id, 0);
    EXPECT_EQ(slot.current(), first);
    EXPECT_EQ(slot.install(nullptr), first);
    EXPECT_EQ(slot.current()->id, 0);
    {
        Replaceable<Backend>::Scoped guard(slot, std::make_shared<Backend>(2));
        EXPECT_EQ(slot.current()->id, 2);
        {
            Replaceable<Backend>::Scoped inner(slot, std::make_shared<Backend>(3));
            EXPECT_EQ(slot.current()->id, 3);
        }
        EXPECT_EQ(slot.current()->id, 2);
    }
    EXPECT_EQ(slot.current()->id, 0);
}

// A thread still working with the backend it was given keeps it, although the registry's
// backend is swapped and every other owner lets go of it meanwhile.
TEST(Replaceable, ABackendSwappedWhileInUseStaysAliveForItsHolder) {
    auto old_backend = make_memory_registry();
    std::weak_ptr<RegistryBackend> watch = old_backend;
    std::promise<void> holding;
    std::promise<void> swapped;
    std::future<RegStatus> used;
    {
        ScopedRegistryBackend outer(std::move(old_backend));
        used = std::async(std::launch::async, [&holding, done = swapped.get_future()] {
            const auto held = registry();
            holding.set_value();
            done.wait();
            return held
                ->set_value(RootKey::CurrentUser, "Software\\KeldoSwap", "v", RegData::dword(7))
                .status;
        });
        holding.get_future().wait();
        // The guard's end swaps the backend back and drops its own share of the old one.
    }
    EXPECT_FALSE(watch.expired());
    EXPECT_NE(registry(), watch.lock());
    swapped.set_value();
    EXPECT_EQ(used.get(), RegStatus::Ok);
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace keldo::platform
