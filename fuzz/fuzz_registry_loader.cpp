// The registry stand-in's file: loading, reading, one change set and writing it back.

#include <string>

#include "fuzz_support.h"
#include "platform/memory_registry.h"
#include "platform/registry.h"
#include "platform/registry_change_set.h"
#include "platform/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace keldo::platform;
    const auto file = keldo::fuzz::program_folder() / "registry.json";
    std::error_code ec;
    // Earlier inputs share the folder, so a file of this name left by one of them goes first; with
    // the error code, nothing is thrown if it can't be removed.
    std::filesystem::remove(file.string() + ".broken", ec);
    keldo::fuzz::write_input(file, data, size);
    std::string error;
    auto registry = make_file_registry(path_to_utf8(file), &error);
    (void)registry->open_key(RootKey::CurrentUser, "Software");
    (void)registry->query_value(RootKey::LocalMachine, "SOFTWARE\\Microsoft", "");
    {
        // Declared before the change set and therefore destroyed after it. The pointer is passed
        // without a move, so the registry stays usable below the block.
        ScopedRegistryBackend installed(registry);
        RegistryChangeSet changes;
        registry->set_value(RootKey::CurrentUser, "Software\\Fuzz", "V", RegData::dword(1));
        registry->delete_value(RootKey::CurrentUser, "Software\\Fuzz", "W");
        (void)changes.commit();
    }
    // The cast gives null for any other kind of registry, and serialising is then skipped.
    if (auto* memory = dynamic_cast<MemoryRegistry*>(registry.get())) {
        (void)memory->serialize();
    }
    return 0;
}
