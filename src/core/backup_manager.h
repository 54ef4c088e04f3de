#pragma once

// One small JSON file per apply of a tweak in backups/, holding the values the system had
// before the apply.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace keldo {

class BackupManager {
public:
    BackupManager();  // uses <program folder>/backups
    explicit BackupManager(std::filesystem::path folder);

    std::optional<std::filesystem::path> create_backup(const std::string& tweak_id,
                                                       const Json& original_values,
                                                       const std::string& description = {});
    std::optional<Json> load_backup(const std::filesystem::path& path) const;
    std::vector<std::filesystem::path> list_backups(const std::string& tweak_id = {}) const;
    std::optional<std::filesystem::path> get_latest_backup(const std::string& tweak_id) const;
    std::optional<Json> restore_from_backup(const std::filesystem::path& path) const;
    int clear_old_backups(int keep_last = 20);
    bool export_all(const std::filesystem::path& dest) const;

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

}  // namespace keldo
