/*
 * Chooses the registry backend at compile time and installs it together with the system process
 * runner. Outside Windows both installs come after the check of the registry file, so an error
 * return leaves the platform layer as it was.
 */
#include "core/system_connection.h"

#include "platform/process_runner.h"
#include "platform/registry.h"

namespace keldo {

std::string connect_to_system(const std::filesystem::path& program_folder) {
#ifdef _WIN32
    (void)program_folder;
    platform::install_registry_backend(platform::make_win32_registry());
#else
    const std::filesystem::path file = program_folder / "registry.json";
    std::string error;
    auto registry = platform::make_file_registry(file.string(), &error);
    if (!error.empty() || !registry) {
        // An empty return means success, so a missing backend without a reason still needs a text.
        if (error.empty()) error = "it cannot be opened";
        // The stand-in's reasons usually begin with the file's path already.
        return error.find(file.string()) != std::string::npos
                   ? "cannot use the registry file: " + error
                   : "cannot use the registry file " + file.string() + ": " + error;
    }
    platform::install_registry_backend(std::move(registry));
#endif
    platform::install_process_runner(platform::make_system_process_runner());
    return {};
}

}  // namespace keldo
