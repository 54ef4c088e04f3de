// The Linux stand-in for the registry: the in-memory registry, persisted to one JSON file that
// is rewritten atomically after every change.

#include <fstream>
#include <sstream>

#include "platform/atomic_file.h"
#include "platform/memory_registry.h"
#include "platform/text_encoding.h"

namespace keldo::platform {

namespace {

class FileRegistry : public MemoryRegistry {
public:
    explicit FileRegistry(std::filesystem::path path) : path_(std::move(path)) {}

    RegStatus create_key(RootKey root, std::string_view path) override {
        std::lock_guard lock(write_mutex_);
        const RegStatus status = MemoryRegistry::create_key(root, path);
        if (status != RegStatus::Ok) return status;
        return persist().status;
    }

    RegError set_value(RootKey root, std::string_view path, std::string_view name,
                       const RegData& data) override {
        std::lock_guard lock(write_mutex_);
        RegError result = MemoryRegistry::set_value(root, path, name, data);
        if (result.status != RegStatus::Ok) return result;
        return persist();
    }

    RegError delete_value(RootKey root, std::string_view path, std::string_view name) override {
        std::lock_guard lock(write_mutex_);
        RegError result = MemoryRegistry::delete_value(root, path, name);
        if (result.status != RegStatus::Ok) return result;
        return persist();
    }

    bool load(std::string* error) {
        std::error_code ec;
        if (!std::filesystem::exists(path_, ec)) return true;
        std::ifstream in(path_, std::ios::binary);
        if (!in) {
            if (error) *error = "cannot read " + path_to_utf8(path_);
            return false;
        }
        std::stringstream buffer;
        buffer << in.rdbuf();
        auto doc = nlohmann::ordered_json::parse(buffer.str(), nullptr, false);
        if (doc.is_discarded()) {
            keep_aside_ = true;
            if (error) *error = path_to_utf8(path_) + " is not valid JSON";
            return false;
        }
        std::string reason;
        if (!from_json(doc, &reason)) {
            keep_aside_ = true;
            if (error) *error = path_to_utf8(path_) + ": " + reason;
            return false;
        }
        return true;
    }

private:
    // Called with write_mutex_ held, so the file always reflects the changes in their order.
    RegError persist() {
        if (keep_aside_) {
            // The unreadable file may still hold values a user wants back: move it aside
            // instead of writing over it.
            std::error_code ec;
            std::filesystem::path aside = path_;
            aside += ".broken";
            for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
                aside = path_;
                aside += ".broken-" + std::to_string(n);
            }
            std::filesystem::rename(path_, aside, ec);
            if (ec) {
                return {RegStatus::Error, 29 /* ERROR_WRITE_FAULT */,
                        "cannot move the unreadable " + path_to_utf8(path_) + " aside: " +
                            ec.message()};
            }
            keep_aside_ = false;
        }
        std::string reason;
        if (!write_file_atomically(path_, to_json().dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace), &reason)) {
            return {RegStatus::Error, 29 /* ERROR_WRITE_FAULT */,
                    "cannot write " + path_to_utf8(path_) + ": " + reason};
        }
        return {RegStatus::Ok, 0, {}};
    }

    std::filesystem::path path_;
    std::mutex write_mutex_;
    bool keep_aside_ = false;  // the file on disk could not be read; guarded by write_mutex_
};

}  // namespace

std::shared_ptr<RegistryBackend> make_file_registry(const std::string& json_path,
                                                    std::string* error) {
    auto registry = std::make_shared<FileRegistry>(path_from_utf8(json_path));
    // A broken file leaves the registry empty; nothing is written until the first change, and
    // then the broken file is kept beside the new one as "<name>.broken".
    registry->load(error);
    return registry;
}

}  // namespace keldo::platform
