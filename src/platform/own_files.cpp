// The parts of the own-file access that are the same on every system.

#include "platform/own_files.h"

namespace keldo::platform {

FileStatus list_own_folder(const std::filesystem::path& folder,
                           const std::function<void(std::string_view name)>& take,
                           std::string* error) {
    return list_own_folder(folder, {}, take, error);
}

std::vector<FileContent> read_own_files(const std::filesystem::path& folder,
                                        std::span<const std::string> names, std::size_t max_bytes) {
    std::vector<FileContent> results(names.size());
    visit_own_files(folder, names, max_bytes,
                    [&](std::size_t i, const FileContent& file) { results[i] = file; });
    return results;
}

}  // namespace keldo::platform
