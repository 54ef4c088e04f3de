// The Linux stand-in for the registry: the in-memory registry, persisted to one JSON file.
//
// Several processes may use one file at once (the window and the command-line tool, or two
// runs of the tool). Each change set takes an exclusive lock on "<file>.lock" beside the file
// and first re-reads the file when another process replaced it since this one last read it,
// so no process writes over the changes of another. The file is written once per change set,
// straight from the tree, and a write that does not reach the file leaves the registry in
// memory as it was before the change set began. A file that cannot be read is never replaced;
// a broken one is moved aside before the first change is written.

#include <functional>

#include "platform/file_registry.h"

#include "platform/atomic_file.h"
#include "platform/file_lock.h"
#include "platform/json_document.h"
#include "platform/memory_registry.h"
#include "platform/registry_change_set.h"
#include "platform/text_encoding.h"

namespace keldo::platform {

namespace {

namespace fs = std::filesystem;

// Each key level takes two levels of the file (the key and its "keys"), and a value three more
// (its "values", its entry and a list of strings).
constexpr JsonLimits kRegistryFileLimits{64u << 20, 2 * MemoryRegistry::kMaxKeyDepth + 8};

const RegError kOk{RegStatus::Ok, 0, {}};

RegError write_fault(std::string message) {
    return {RegStatus::Error, 29 /* ERROR_WRITE_FAULT */, std::move(message)};
}

class FileRegistry final : public MemoryRegistry, public BatchingRegistry {
public:
    FileRegistry(fs::path path, RegistryFileWriter writer)
        : path_(std::move(path)), lock_path_(path_), writer_(std::move(writer)) {
        lock_path_ += ".lock";
    }

    bool load(std::string* error) {
        std::lock_guard lock(state_mutex_);
        return reload(error);
    }

    RegStatus open_key(RootKey root, std::string_view path) override {
        refresh();
        return MemoryRegistry::open_key(root, path);
    }

    RegQuery query_value(RootKey root, std::string_view path, std::string_view name) override {
        refresh();
        return MemoryRegistry::query_value(root, path, name);
    }

    RegStatus create_key(RootKey root, std::string_view path) override {
        return change(
                   [&]() -> RegError {
                       if (MemoryRegistry::create_key(root, path) == RegStatus::Ok) return kOk;
                       return {RegStatus::Error, 87 /* ERROR_INVALID_PARAMETER */,
                               "the key path is too deep"};
                   },
                   short_root_name(root) + "\\" + std::string(path))
            .status;
    }

    RegError set_value(RootKey root, std::string_view path, std::string_view name,
                       const RegData& data) override {
        return change([&] { return MemoryRegistry::set_value(root, path, name, data); },
                      value_key(root, path, name));
    }

    RegError delete_value(RootKey root, std::string_view path, std::string_view name) override {
        return change([&] { return MemoryRegistry::delete_value(root, path, name); },
                      value_key(root, path, name));
    }

    void begin_changes() override {
        std::lock_guard lock(state_mutex_);
        if (depth_++ > 0) return;
        refused_ = kOk;
        changes_.clear();
        std::string why;
        // Waits while another process has a change set open on the file.
        if (!file_lock_.lock(lock_path_, &why)) {
            refused_ = write_fault("cannot lock the registry file: " + why);
            return;
        }
        // An unreadable file is tried again: its access may have been mended meanwhile.
        if (file_stamp(path_) != stamp_ || !unreadable_.empty()) reload(nullptr);
        if (!unreadable_.empty()) {
            refused_ = write_fault("cannot change the registry: " + unreadable_ +
                                   "; the file is left as it is");
            return;
        }
        before_ = snapshot();
    }

    RegError commit_changes() override {
        std::lock_guard lock(state_mutex_);
        if (depth_ == 0 || --depth_ > 0) return kOk;
        RegError result = refused_;
        if (result.status == RegStatus::Ok && !changes_.empty()) {
            result = persist();
            if (result.status != RegStatus::Ok) restore(std::move(before_));
        }
        before_.clear();
        changes_.clear();
        refused_ = kOk;
        file_lock_.unlock();
        return result;
    }

    std::size_t change_count() const override {
        std::lock_guard lock(state_mutex_);
        return changes_.size();
    }

    std::vector<std::string> changes_since(std::size_t first) const override {
        std::lock_guard lock(state_mutex_);
        if (first >= changes_.size()) return {};
        return {changes_.begin() + static_cast<std::ptrdiff_t>(first), changes_.end()};
    }

private:
    static std::string value_key(RootKey root, std::string_view path, std::string_view name) {
        return short_root_name(root) + "\\" + std::string(path) + "\\" + std::string(name);
    }

    // One change outside a change set is a change set of its own.
    RegError change(const std::function<RegError()>& apply, std::string what) {
        begin_changes();
        RegError result = kOk;
        {
            std::lock_guard lock(state_mutex_);
            result = refused_;
        }
        if (result.status == RegStatus::Ok) {
            result = apply();
            if (result.status == RegStatus::Ok) {
                std::lock_guard lock(state_mutex_);
                changes_.push_back(std::move(what));
            }
        }
        const RegError saved = commit_changes();
        if (result.status == RegStatus::Ok && saved.status != RegStatus::Ok) return saved;
        return result;
    }

    // Before a read: take in what another process wrote meanwhile. Skipped while a change set
    // is open (the file is locked, and memory holds changes not yet written) and while
    // another thread is busy with the file.
    void refresh() {
        std::unique_lock lock(state_mutex_, std::try_to_lock);
        if (!lock.owns_lock() || depth_ > 0) return;
        if (file_stamp(path_) != stamp_) reload(nullptr);
    }

    // Replaces the registry in memory by the file's content. Called with state_mutex_ held.
    bool reload(std::string* error) {
        // The stamp is taken first: a file replaced during the read is read again next time.
        stamp_ = file_stamp(path_);
        keep_aside_ = false;
        unreadable_.clear();
        JsonFile file = load_json_file(path_, kRegistryFileLimits);
        std::string reason;
        switch (file.status) {
            case JsonFileStatus::Missing: clear(); return true;
            case JsonFileStatus::Unreadable:
                clear();
                unreadable_ = file.error;
                reason = file.error;
                break;
            case JsonFileStatus::Broken:
                clear();
                keep_aside_ = true;
                reason = file.error;
                break;
            case JsonFileStatus::Ok:
                if (from_json(file.document, &reason)) return true;
                clear();
                keep_aside_ = true;
                reason = path_to_utf8(path_) + ": " + reason;
                break;
        }
        if (error) *error = reason;
        return false;
    }

    // Writes the whole registry once. Called with state_mutex_ and the file lock held.
    RegError persist() {
        if (keep_aside_) {
            // The broken file may still hold values a user wants back: move it aside instead
            // of writing over it.
            std::error_code ec;
            fs::path aside = path_;
            aside += ".broken";
            for (int n = 1; fs::exists(fs::symlink_status(aside, ec)); ++n) {
                aside = path_;
                aside += ".broken-" + std::to_string(n);
            }
            fs::rename(path_, aside, ec);
            if (ec) {
                return write_fault("cannot move the unreadable " + path_to_utf8(path_) +
                                   " aside: " + ec.message());
            }
            keep_aside_ = false;
        }
        const std::string text = serialize();
        if (text.size() > kRegistryFileLimits.max_bytes) {
            return write_fault("cannot write " + path_to_utf8(path_) +
                               ": it would be larger than " +
                               std::to_string(kRegistryFileLimits.max_bytes) + " bytes");
        }
        std::string reason;
        if (!writer_(path_, text, &reason)) {
            return write_fault("cannot write " + path_to_utf8(path_) + ": " + reason);
        }
        stamp_ = file_stamp(path_);
        return kOk;
    }

    const fs::path path_;
    fs::path lock_path_;
    const RegistryFileWriter writer_;

    // Guards everything below. Never held while waiting for another process, except by
    // begin_changes, and readers do not wait for it.
    mutable std::mutex state_mutex_;
    FileLock file_lock_;
    FileStamp stamp_;                   // of the file as last read or written
    bool keep_aside_ = false;           // the file on disk is broken: move it aside before writing
    std::string unreadable_;            // why the file on disk cannot be read; never replaced then
    int depth_ = 0;                     // open change sets
    RegError refused_ = kOk;            // why the open change set accepts no change
    std::vector<std::string> changes_;  // value keys changed in the open change set
    Tree before_;                       // the registry when the change set began
};

}  // namespace

std::shared_ptr<RegistryBackend> make_file_registry(const std::string& json_path,
                                                    std::string* error, RegistryFileWriter writer) {
    auto registry = std::make_shared<FileRegistry>(path_from_utf8(json_path), std::move(writer));
    registry->load(error);
    return registry;
}

std::shared_ptr<RegistryBackend> make_file_registry(const std::string& json_path,
                                                    std::string* error) {
    // One flush to disk: a power loss may bring back the previous file, never a torn one.
    return make_file_registry(
        json_path, error, [](const fs::path& path, std::string_view content, std::string* why) {
            return write_file_atomically(path, content, why, {.flush_folder = false});
        });
}

}  // namespace keldo::platform
