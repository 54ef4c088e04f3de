/*
 * Keeps one program folder behind a mutex. Unless set_program_folder has stored one, the first
 * program_folder call derives it from the executable's path, or failing that takes the current
 * folder.
 */
#include "platform/program_folder.h"

#include <mutex>

namespace keldo::platform {

namespace {

std::mutex& folder_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::filesystem::path& folder_slot() {
    static std::filesystem::path folder;
    return folder;
}

}  // namespace

std::filesystem::path program_folder() {
    std::lock_guard lock(folder_mutex());
    auto& folder = folder_slot();
    if (folder.empty()) {
        folder = executable_path().parent_path();
        if (folder.empty()) {
            std::error_code ec;
            folder = std::filesystem::current_path(ec);
        }
    }
    return folder;
}

void set_program_folder(std::filesystem::path folder) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(folder, ec);
    std::lock_guard lock(folder_mutex());
    // When no absolute form can be made, the path is kept as given.
    folder_slot() = ec ? std::move(folder) : std::move(absolute);
}

}  // namespace keldo::platform
