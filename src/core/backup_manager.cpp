#include "core/backup_manager.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <map>
#include <span>
#include <system_error>
#include <thread>

#include "core/logging.h"
#include "platform/atomic_file.h"
#include "platform/json_document.h"
#include "platform/own_files.h"
#include "platform/program_folder.h"
#include "platform/text_encoding.h"

namespace keldo {

namespace fs = std::filesystem;

namespace {

auto logger() {
    return get_logger("Backup");
}

// Decodes one UTF-8 sequence at `i`; returns the code point, or -1 for an invalid sequence
// (advancing by one byte).
long next_code_point(const std::string& text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xe  ? 3
                 : (lead >> 3) == 0x1e ? 4
                                       : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return -1;
    }
    long cp = length == 1 ? lead : lead & (0x7f >> length);
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) {
            ++i;
            return -1;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3f);
    }
    i += length;
    return cp;
}

// Letters and digits of any script are kept. Outside ASCII this is decided by block: the
// punctuation, symbol and control ranges are replaced, everything else counts as a letter.
bool is_letter_or_digit(long cp) {
    if (cp < 0x80) {
        return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    }
    if (cp < 0xc0) {
        // Latin-1: only the feminine/masculine ordinals, micro sign, superscripts, fractions.
        return cp == 0xaa || cp == 0xb5 || cp == 0xba || cp == 0xb2 || cp == 0xb3 || cp == 0xb9 ||
               (cp >= 0xbc && cp <= 0xbe);
    }
    if (cp == 0xd7 || cp == 0xf7) return false;      // multiplication, division
    if (cp >= 0x2000 && cp <= 0x2bff) return false;  // punctuation, symbols, arrows
    if (cp >= 0x3000 && cp <= 0x3004) return false;  // ideographic space, marks
    if (cp >= 0xd800 && cp <= 0xf8ff) return false;  // surrogates, private use
    if (cp >= 0xfe30 && cp <= 0xfe4f) return false;  // compatibility forms
    if ((cp >= 0xff00 && cp <= 0xff0f) || (cp >= 0xff1a && cp <= 0xff20)) return false;
    if (cp >= 0xfff0 && cp < 0x10000) return false;    // specials
    if (cp >= 0x1f000 && cp <= 0x1faff) return false;  // emoji and pictographs
    if (cp >= 0xe0000) return false;                   // tags, private use planes
    return true;
}

}  // namespace

std::string backup_safe_id(const std::string& tweak_id) {
    std::string safe;
    std::size_t i = 0;
    while (i < tweak_id.size()) {
        std::size_t start = i;
        long cp = next_code_point(tweak_id, i);
        if (cp == '-' || cp == '_' || (cp >= 0 && is_letter_or_digit(cp))) {
            safe.append(tweak_id, start, i - start);
        } else {
            safe.push_back('_');
        }
    }
    return safe;
}

namespace {

constexpr std::size_t kStampLength = 15;                       // YYYYMMDD_HHMMSS
constexpr std::size_t kNameTailLength = 1 + kStampLength + 5;  // _stamp.json

// `<safe id>_YYYYMMDD_HHMMSS.json`, nothing more and nothing less: splits the name into the
// safe id and the stamp. The stamp has a fixed length, so ids that share a beginning (`a` and
// `a_b`) stay apart.
bool split_backup_name(std::string_view file_name, std::string_view& safe,
                       std::string_view& stamp) {
    if (file_name.size() < kNameTailLength) return false;
    const std::size_t at = file_name.size() - kNameTailLength;
    const char* rest = file_name.data() + at;
    auto digits = [](const char* p, int n) {
        for (int k = 0; k < n; ++k) {
            if (p[k] < '0' || p[k] > '9') return false;
        }
        return true;
    };
    if (!(rest[0] == '_' && digits(rest + 1, 8) && rest[9] == '_' && digits(rest + 10, 6) &&
          std::string_view(rest + 16, 5) == ".json")) {
        return false;
    }
    safe = file_name.substr(0, at);
    stamp = file_name.substr(at + 1, kStampLength);
    return true;
}

std::tm local_time(std::time_t t) {
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    return tm;
}

struct Stamp {
    std::string file_part;  // YYYYMMDD_HHMMSS
    std::string iso;        // YYYY-MM-DDTHH:MM:SS[.ffffff]
};

Stamp now_stamp() {
    auto now = std::chrono::system_clock::now();
    auto seconds = std::chrono::floor<std::chrono::seconds>(now);
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - seconds).count();
    std::tm tm = local_time(std::chrono::system_clock::to_time_t(seconds));
    char file_part[32];
    char iso[48];
    std::strftime(file_part, sizeof file_part, "%Y%m%d_%H%M%S", &tm);
    std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%S", &tm);
    std::string iso_text = iso;
    if (micros != 0) {
        char fraction[16];
        std::snprintf(fraction, sizeof fraction, ".%06d", static_cast<int>(micros));
        iso_text += fraction;
    }
    return {file_part, iso_text};
}

bool is_within(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;  // trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

// Throws unless `folder` is missing or a folder of backup files only: the export replaces such
// folders, and replacing one that holds anything else would delete the user's files.
void require_backups_only(const fs::path& folder, const char* what) {
    std::error_code ec;
    if (!fs::exists(folder, ec)) return;
    if (!fs::is_directory(folder, ec)) {
        throw std::runtime_error(std::string(what) + " is not a folder: " + platform::path_to_utf8(folder));
    }
    for (const auto& item : fs::directory_iterator(folder)) {
        if (item.is_symlink() || !item.is_regular_file() || item.path().extension() != ".json") {
            throw std::runtime_error(std::string(what) + " holds files other than backups: " +
                                     platform::path_to_utf8(item.path().filename()));
        }
    }
}

}  // namespace

BackupManager::BackupManager() : BackupManager(platform::program_folder() / "backups") {}

BackupManager::BackupManager(fs::path folder) : folder_(std::move(folder)) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
}

namespace {

std::optional<Json> backup_from(platform::JsonFile file, const std::string& shown) {
    if (file.status != platform::JsonFileStatus::Ok) {
        logger()->error("Failed to load backup {}: {}", shown, file.error);
        return std::nullopt;
    }
    if (!file.document.is_object()) {
        logger()->error("Failed to load backup {}: not a JSON object", shown);
        return std::nullopt;
    }
    return std::move(file.document);
}

}  // namespace

namespace {

// "YYYYMMDD_HHMMSS" (checked by split_backup_name) as the number YYYYMMDDHHMMSS.
std::uint64_t stamp_number(std::string_view stamp) {
    std::uint64_t number = 0;
    for (char c : stamp) {
        if (c != '_') number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return number;
}

// The name of a backup: `<safe id>_YYYYMMDD_HHMMSS.json`.
void append_name(std::string& out, std::string_view safe, std::uint64_t stamp) {
    char tail[kNameTailLength];
    tail[0] = '_';
    for (int k = 15; k >= 1; --k) {
        if (k == 9) {
            tail[k] = '_';
            continue;
        }
        tail[k] = static_cast<char>('0' + stamp % 10);
        stamp /= 10;
    }
    std::memcpy(tail + 16, ".json", 5);
    out.reserve(out.size() + safe.size() + kNameTailLength);
    out.append(safe);
    out.append(tail, kNameTailLength);
}

std::string name_of(std::string_view safe, std::uint64_t stamp) {
    std::string name;
    append_name(name, safe, stamp);
    return name;
}

}  // namespace

std::size_t BackupListing::group_of(std::string_view safe_id) const {
    auto it = groups_.find(safe_id);
    return it == groups_.end() ? std::string::npos : it->second;
}

void BackupListing::take(std::string_view name, bool keep_others) {
    std::string_view safe;
    std::string_view stamp;
    if (!split_backup_name(name, safe, stamp)) {
        if (keep_others) others_.emplace_back(name);
        return;
    }
    std::size_t group = group_of(safe);
    if (group == std::string::npos) {
        group = safe_ids_.size();
        safe_ids_.emplace_back(safe);
        stamps_.emplace_back();
        groups_.emplace(safe_ids_.back(), group);
    }
    stamps_[group].push_back(stamp_number(stamp));
}

std::vector<std::string> BackupListing::names_of(const std::string& tweak_id) const {
    std::vector<std::string> names;
    const std::string safe = backup_safe_id(tweak_id);
    const std::size_t group = group_of(safe);
    if (group == std::string::npos) return names;
    std::vector<std::uint64_t> stamps = stamps_[group];
    std::sort(stamps.begin(), stamps.end(), std::greater<>());
    names.reserve(stamps.size());
    for (const std::uint64_t stamp : stamps) names.push_back(name_of(safe, stamp));
    return names;
}

std::vector<std::string> BackupListing::all_names() const {
    // Newest first; within one second, by name (the later name first), so the order is stable.
    // The safe ids are ranked by name once, so the many comparisons compare numbers.
    std::vector<std::size_t> by_name(safe_ids_.size());
    for (std::size_t i = 0; i < by_name.size(); ++i) by_name[i] = i;
    std::sort(by_name.begin(), by_name.end(),
              [this](std::size_t a, std::size_t b) { return safe_ids_[a] < safe_ids_[b]; });
    std::vector<std::size_t> rank(safe_ids_.size());
    for (std::size_t r = 0; r < by_name.size(); ++r) rank[by_name[r]] = r;

    struct Named {
        std::uint64_t stamp;
        std::size_t rank;
        std::size_t group;
    };
    std::vector<Named> named;
    std::size_t count = 0;
    for (const auto& stamps : stamps_) count += stamps.size();
    named.reserve(count);
    for (std::size_t group = 0; group < stamps_.size(); ++group) {
        for (const std::uint64_t stamp : stamps_[group]) {
            named.push_back({stamp, rank[group], group});
        }
    }
    std::sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
        if (a.stamp != b.stamp) return a.stamp > b.stamp;
        return a.rank > b.rank;
    });
    std::vector<std::string> names;
    names.reserve(named.size() + others_.size());
    for (const auto& n : named) names.push_back(name_of(safe_ids_[n.group], n.stamp));
    std::vector<std::string> others = others_;
    std::sort(others.begin(), others.end());
    names.insert(names.end(), std::make_move_iterator(others.begin()),
                 std::make_move_iterator(others.end()));
    return names;
}

std::vector<fs::path> BackupListing::of(const std::string& tweak_id) const {
    std::vector<fs::path> paths;
    for (const auto& name : names_of(tweak_id)) paths.push_back(folder_ / platform::path_from_utf8(name));
    return paths;
}

std::vector<fs::path> BackupListing::all() const {
    std::vector<fs::path> paths;
    for (const auto& name : all_names()) paths.push_back(folder_ / platform::path_from_utf8(name));
    return paths;
}

void BackupListing::add(const fs::path& path) {
    const std::string name = platform::path_to_utf8(path.filename());
    std::string_view safe;
    std::string_view stamp;
    if (!split_backup_name(name, safe, stamp)) return;
    const std::size_t group = group_of(safe);
    if (group != std::string::npos) {
        const auto& known = stamps_[group];
        if (std::find(known.begin(), known.end(), stamp_number(stamp)) != known.end()) return;
    }
    take(name, false);
}

std::vector<std::string> BackupListing::safe_ids() const {
    return safe_ids_;
}

std::vector<std::string> BackupListing::stamps(const std::string& safe_id) const {
    const std::size_t group = group_of(safe_id);
    if (group == std::string::npos) return {};
    std::vector<std::uint64_t> numbers = stamps_[group];
    std::sort(numbers.begin(), numbers.end());
    std::vector<std::string> stamps;
    stamps.reserve(numbers.size());
    for (const std::uint64_t number : numbers) {
        // The name without the safe id, the leading '_' and ".json".
        stamps.push_back(name_of({}, number).substr(1, kStampLength));
    }
    return stamps;
}

fs::path BackupListing::file(const std::string& safe_id, const std::string& stamp) const {
    return folder_ / platform::path_from_utf8(safe_id + "_" + stamp + ".json");
}

BackupListing BackupManager::list_folder(const std::vector<std::string>& tweak_ids) const {
    BackupListing listing(folder_);
    try {
        std::vector<std::string> wanted;
        for (const auto& id : tweak_ids) wanted.push_back(backup_safe_id(id));
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        // Every wanted name begins with what the wanted safe ids have in common (and, for one
        // tweak, with its safe id and '_'): the other names are passed over by the listing
        // itself, on their raw bytes.
        std::string prefix;
        if (wanted.size() == 1) {
            prefix = wanted.front() + "_";
        } else if (!wanted.empty()) {
            const std::string& first = wanted.front();
            const std::string& last = wanted.back();  // sorted: the two that differ soonest
            std::size_t common = 0;
            while (common < first.size() && common < last.size() && first[common] == last[common]) {
                ++common;
            }
            prefix = first.substr(0, common);
        }
        // Names only: no file is opened or stat-ed. Links are left out by the listing, and a
        // backup folder that is itself a link is not listed at all.
        std::string error;
        const platform::FileStatus status = platform::list_own_folder(
            folder_, prefix,
            [&](std::string_view name) {
                if (name.size() <= 5 || name.substr(name.size() - 5) != ".json") return;
                if (wanted.empty()) {
                    listing.take(name, true);
                    return;
                }
                std::string_view safe;
                std::string_view stamp;
                if (split_backup_name(name, safe, stamp) &&
                    std::binary_search(wanted.begin(), wanted.end(), safe, std::less<>())) {
                    listing.take(name, false);
                }
            },
            &error);
        if (status != platform::FileStatus::Ok && status != platform::FileStatus::Missing) {
            logger()->error("Failed to list backups: {}", error);
            return BackupListing(folder_);
        }
    } catch (const std::exception& e) {
        logger()->error("Failed to list backups: {}", e.what());
    }
    return listing;
}

namespace {

// Calls `work(first, end)` for consecutive parts of [0, count) on a few threads. Reading
// thousands of small files is mostly system calls, which the threads make side by side.
template <typename Work>
void in_parts(std::size_t count, const Work& work) {
    constexpr std::size_t kPart = 64;
    const std::size_t parts = (count + kPart - 1) / kPart;
    const std::size_t threads =
        std::min<std::size_t>({8, std::max(1u, std::thread::hardware_concurrency()), parts});
    std::atomic<std::size_t> next{0};
    auto run = [&] {
        for (std::size_t part = next++; part < parts; part = next++) {
            work(part * kPart, std::min(count, (part + 1) * kPart));
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(run);
    } catch (const std::exception&) {
        // No more threads to be had: the ones running (and this one) do the rest.
    }
    run();
    for (auto& helper : helpers) helper.join();
}

}  // namespace

std::vector<std::optional<Json>> BackupManager::load_backups(
    const std::vector<std::string>& names) const {
    std::vector<std::optional<Json>> loaded(names.size());
    in_parts(names.size(), [&](std::size_t first, std::size_t end) {
        auto files = platform::load_json_files(
            folder_, std::span(names).subspan(first, end - first), platform::kSmallJsonFileLimits);
        for (std::size_t i = first; i < end; ++i) {
            loaded[i] = backup_from(std::move(files[i - first]), names[i]);
        }
    });
    return loaded;
}

std::vector<std::optional<std::vector<std::string>>> BackupManager::load_backup_fields(
    const std::vector<std::string>& names, const std::vector<std::string>& fields) const {
    std::vector<std::optional<std::vector<std::string>>> loaded(names.size());
    const std::vector<std::string_view> keys(fields.begin(), fields.end());
    in_parts(names.size(), [&](std::size_t first, std::size_t end) {
        auto files =
            platform::load_json_object_texts(folder_, std::span(names).subspan(first, end - first),
                                             platform::kSmallJsonFileLimits, keys);
        for (std::size_t i = first; i < end; ++i) {
            auto& file = files[i - first];
            if (file.status != platform::JsonFileStatus::Ok) {
                logger()->error("Failed to load backup {}: {}", names[i], file.error);
            } else if (!file.content.object) {
                logger()->error("Failed to load backup {}: not a JSON object", names[i]);
            } else {
                loaded[i] = std::move(file.content.texts);
            }
        }
    });
    return loaded;
}

std::optional<fs::path> BackupManager::create_backup(const std::string& tweak_id,
                                                     const Json& original_values,
                                                     const std::string& description,
                                                     const Json& value_types) {
    try {
        Stamp stamp = now_stamp();
        std::string file_name = backup_safe_id(tweak_id) + "_" + stamp.file_part + ".json";
        fs::path path = folder_ / platform::path_from_utf8(file_name);

        // A backup holds the values from before an apply; a second apply within the same
        // second would only record what the first one set, so the older file is kept. A link
        // planted under the name is no backup: the write below refuses it.
        std::error_code ec;
        const auto existing = fs::symlink_status(path, ec);
        if (fs::is_regular_file(existing)) {
            logger()->info("Backup for '{}' already exists → {}", tweak_id, file_name);
            return path;
        }

        Json content = Json::object();
        content["tweak_id"] = tweak_id;
        content["timestamp"] = stamp.iso;
        content["description"] = description;
        content["original_values"] = original_values.is_null() ? Json::object() : original_values;
        if (value_types.is_object()) content["value_types"] = value_types;
        std::string text = content.dump(2, ' ', true, Json::error_handler_t::replace);
        if (text.size() > platform::kSmallJsonFileLimits.max_bytes) {
            // A backup that could never be read back would leave the tweak without a way back.
            logger()->error("Failed to create backup for '{}': it would be larger than {} bytes",
                            tweak_id, platform::kSmallJsonFileLimits.max_bytes);
            return std::nullopt;
        }

        std::string error;
        if (!platform::write_file_atomically(path, text, &error)) {
            logger()->error("Failed to create backup for '{}': {}", tweak_id, error);
            return std::nullopt;
        }
        logger()->info("Backup created for '{}' → {}", tweak_id, file_name);
        return path;
    } catch (const std::exception& e) {
        logger()->error("Failed to create backup for '{}': {}", tweak_id, e.what());
        return std::nullopt;
    }
}

std::optional<Json> BackupManager::load_backup(const fs::path& path) const {
    try {
        return backup_from(platform::load_json_file(path, platform::kSmallJsonFileLimits),
                           platform::path_to_utf8(path));
    } catch (const std::exception& e) {
        logger()->error("Failed to load backup {}: {}", platform::path_to_utf8(path), e.what());
        return std::nullopt;
    }
}

std::vector<fs::path> BackupManager::list_backups(const std::string& tweak_id) const {
    try {
        if (tweak_id.empty()) return list_folder().all();
        return list_folder({tweak_id}).of(tweak_id);
    } catch (const std::exception& e) {
        logger()->error("Failed to list backups: {}", e.what());
        return {};
    }
}

std::optional<fs::path> BackupManager::get_latest_backup(const std::string& tweak_id) const {
    auto paths = list_backups(tweak_id);
    if (paths.empty()) return std::nullopt;
    return paths.front();
}

std::optional<Json> BackupManager::restore_from_backup(const fs::path& path) const {
    auto content = load_backup(path);
    if (!content) return std::nullopt;
    auto it = content->find("original_values");
    if (it == content->end() || !it->is_object() || it->empty()) return std::nullopt;
    return *it;
}

int BackupManager::clear_old_backups(int keep_newest, const std::vector<std::string>& tweak_ids,
                                     const std::vector<std::string>& keep_names) {
    keep_newest = std::max(1, keep_newest);
    const auto keep = static_cast<std::size_t>(keep_newest);
    int deleted = 0;
    try {
        const BackupListing listing = list_folder(tweak_ids);
        std::vector<std::string> groups;
        if (tweak_ids.empty()) {
            groups = listing.safe_ids();
        } else {
            for (const auto& id : tweak_ids) groups.push_back(backup_safe_id(id));
            std::sort(groups.begin(), groups.end());
            groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
        }
        for (const auto& safe : groups) {
            const std::vector<std::string> stamps = listing.stamps(safe);  // oldest first
            if (stamps.size() <= keep + 1) continue;
            // Ids that differ only in characters a file name cannot hold share these names:
            // the id inside each file tells whose it is. A file that cannot be read belongs to
            // nobody known and is kept.
            std::map<std::string, std::vector<fs::path>> by_owner;
            for (const auto& stamp : stamps) {
                const fs::path path = listing.file(safe, stamp);
                auto content = load_backup(path);
                if (!content) continue;
                auto owner = content->find("tweak_id");
                if (owner == content->end() || !owner->is_string()) continue;
                by_owner[owner->get<std::string>()].push_back(path);
            }
            for (const auto& [owner, paths] : by_owner) {
                // The first one holds the values from before the program first changed them.
                for (std::size_t i = 1; i + keep < paths.size(); ++i) {
                    const std::string name = platform::path_to_utf8(paths[i].filename());
                    if (std::find(keep_names.begin(), keep_names.end(), name) != keep_names.end()) {
                        continue;
                    }
                    std::error_code ec;
                    if (fs::remove(paths[i], ec) && !ec) ++deleted;
                }
            }
        }
    } catch (const std::exception& e) {
        logger()->error("Failed to clear old backups: {}", e.what());
    }
    if (deleted > 0) logger()->info("Cleared {} old backup(s).", deleted);
    return deleted;
}

bool BackupManager::export_all(const fs::path& dest) const {
    try {
        std::error_code ec;
        if (!fs::is_directory(folder_, ec)) {
            throw std::runtime_error("the backup folder does not exist");
        }
        fs::path source = fs::weakly_canonical(folder_);
        fs::path target = fs::weakly_canonical(fs::absolute(dest));
        if (target.filename().empty()) target = target.parent_path();
        if (is_within(target, source) || is_within(source, target)) {
            throw std::runtime_error("the destination overlaps the backup folder");
        }
        require_backups_only(target, "the destination");

        // Copy beside the destination first, then swap, so a failed copy leaves the old
        // export untouched. The two working folders beside it are only ever removed when they
        // hold nothing but backups (what an interrupted export leaves behind).
        fs::path staging = target;
        staging += ".export-tmp";
        fs::path old = target;
        old += ".export-old";
        for (const fs::path& working : {staging, old}) {
            if (is_within(working, source) || is_within(source, working)) {
                throw std::runtime_error("the destination overlaps the backup folder");
            }
            require_backups_only(working, "the working folder");
        }
        fs::remove_all(staging);
        fs::create_directories(staging);
        for (const auto& item : fs::directory_iterator(folder_)) {
            if (!item.is_symlink() && item.is_regular_file() &&
                item.path().extension() == ".json") {
                fs::copy_file(item.path(), staging / item.path().filename(),
                              fs::copy_options::overwrite_existing);
            }
        }
        fs::remove_all(old);
        bool had_old = fs::exists(target);
        if (had_old) fs::rename(target, old);
        fs::rename(staging, target);
        if (had_old) fs::remove_all(old, ec);
        return true;
    } catch (const std::exception& e) {
        logger()->error("Export backups failed: {}", e.what());
        return false;
    }
}

}  // namespace keldo
