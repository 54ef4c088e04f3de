// The test program's entry point: every test runs against a fresh, empty program folder and an
// in-memory registry, so no test touches the developer's own files or registry.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "core/logging.h"
#include "platform/program_folder.h"
#include "platform/registry.h"

namespace {

std::filesystem::path make_temporary_folder() {
    std::random_device device;
    std::mt19937_64 random(
        device() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto folder = base / ("keldo-tests-" + std::to_string(random()));
        std::error_code ec;
        if (std::filesystem::create_directory(folder, ec)) return folder;
    }
    return {};
}

void set_environment(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);

    const auto folder = make_temporary_folder();
    if (folder.empty()) {
        std::fprintf(stderr, "cannot create a temporary folder for the tests\n");
        return 2;
    }
    keldo::platform::set_program_folder(folder / "program");
    std::filesystem::create_directories(folder / "program");
    // The per-user data protection key goes to the user's configuration folder; keep it in
    // the temporary folder too.
    std::filesystem::create_directories(folder / "user-config");
    set_environment("XDG_CONFIG_HOME", (folder / "user-config").string());

    int result = 0;
    {
        keldo::platform::ScopedRegistryBackend registry(keldo::platform::make_memory_registry());
        result = RUN_ALL_TESTS();
    }

    keldo::shutdown_logging();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return result;
}
