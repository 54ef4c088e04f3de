#pragma once

// One small JSON file per apply of a tweak in backups/, holding the values the system had
// before the apply.
//
// A tweak's backups are found by their file names alone, `<safe id>_<date>_<time>.json`, and
// ordered by the time stamp in the name: no file is opened or stat-ed to find them, so a
// folder of many thousand backups is as quick to search as a small one. The folder is read
// once per run (a BackupListing) rather than once per tweak.
//
// Every method may be called from any thread; the manager holds no state but its folder.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/json.h"
#include "core/settings_keys.h"

namespace keldo {

// The backup files of the folder at one moment, by their names.
class BackupListing {
public:
    BackupListing() = default;
    explicit BackupListing(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // The files that belong to this tweak, newest first.
    std::vector<std::filesystem::path> of(const std::string& tweak_id) const;
    // Every .json file: the backups newest first, then other .json files by name.
    std::vector<std::filesystem::path> all() const;
    // The same as names in the folder (UTF-8), for callers that handle many.
    std::vector<std::string> names_of(const std::string& tweak_id) const;
    std::vector<std::string> all_names() const;
    // Takes in a backup written after the listing was made.
    void add(const std::filesystem::path& path);

    // The safe ids that have backups.
    std::vector<std::string> safe_ids() const;
    // The stamps ("YYYYMMDD_HHMMSS") of one safe id, oldest first.
    std::vector<std::string> stamps(const std::string& safe_id) const;
    std::filesystem::path file(const std::string& safe_id, const std::string& stamp) const;

private:
    friend class BackupManager;

    // Finds texts by a string_view without making a string of it.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };

    // Takes in one name of the folder (a backup's or another .json file's).
    void take(std::string_view name, bool keep_others);
    std::size_t group_of(std::string_view safe_id) const;  // npos when it has no backups

    std::filesystem::path folder_;
    // The stamps are kept as the number their digits make (YYYYMMDDHHMMSS), which orders
    // them as their text does; per safe id, in the order found.
    std::vector<std::string> safe_ids_;
    std::vector<std::vector<std::uint64_t>> stamps_;  // by position in safe_ids_
    std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> groups_;
    std::vector<std::string> others_;  // .json files whose names carry no stamp
};

class BackupManager {
public:
    BackupManager();  // uses <program folder>/backups
    explicit BackupManager(std::filesystem::path folder);

    // `value_types`, when an object, is written beside the values as `value_types` (each
    // value key's registry type by name), so a restore can give each value its own type back.
    std::optional<std::filesystem::path> create_backup(const std::string& tweak_id,
                                                       const Json& original_values,
                                                       const std::string& description = {},
                                                       const Json& value_types = nullptr);
    std::optional<Json> load_backup(const std::filesystem::path& path) const;
    // load_backup of each file of the backup folder named (UTF-8), in their order; many
    // files are read on a few threads.
    std::vector<std::optional<Json>> load_backups(const std::vector<std::string>& names) const;
    // For showing many backups: of each file named, the text of each of `fields` (empty when
    // the field is missing or not a text), or absent when load_backup would give nothing
    // (logged the same way). No document is built, so this is much cheaper.
    std::vector<std::optional<std::vector<std::string>>> load_backup_fields(
        const std::vector<std::string>& names, const std::vector<std::string>& fields) const;
    std::vector<std::filesystem::path> list_backups(const std::string& tweak_id = {}) const;
    std::optional<std::filesystem::path> get_latest_backup(const std::string& tweak_id) const;
    std::optional<Json> restore_from_backup(const std::filesystem::path& path) const;

    // Reads the folder's names once (symbolic links are left out). With `tweak_ids`, only
    // the backups of these tweaks are kept (and no other .json file).
    BackupListing list_folder(const std::vector<std::string>& tweak_ids = {}) const;

    // Keeps, for each tweak, its oldest backup and its `keep_newest` newest ones (at least
    // one) and deletes the others; the backups of other tweaks are never touched. Limited to
    // the given tweaks when `tweak_ids` is not empty. Returns how many files were deleted.
    // Meant to run after an apply run, off the interface thread, with the setting
    // settings::backups_kept_per_tweak.
    // Files named in `keep_names` (names in the folder) are kept whatever their age.
    int clear_old_backups(int keep_newest = settings::backups_kept_per_tweak.fallback,
                          const std::vector<std::string>& tweak_ids = {},
                          const std::vector<std::string>& keep_names = {});
    bool export_all(const std::filesystem::path& dest) const;

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

// The file-name form of a tweak id: every character that is neither a letter, a digit, '-'
// nor '_' replaced by '_'.
std::string backup_safe_id(const std::string& tweak_id);

}  // namespace keldo
