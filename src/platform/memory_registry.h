#pragma once

// The in-memory registry behind make_memory_registry and the file stand-in. Internal to the
// platform layer.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/registry.h"

namespace keldo::platform {

class MemoryRegistry : public RegistryBackend {
public:
    // A registry tree may be this many keys deep, as in Windows; a deeper path is refused.
    static constexpr std::size_t kMaxKeyDepth = 512;

    MemoryRegistry();

    RegStatus open_key(RootKey root, std::string_view path) override;
    RegStatus create_key(RootKey root, std::string_view path) override;
    RegQuery query_value(RootKey root, std::string_view path, std::string_view name) override;
    RegError set_value(RootKey root, std::string_view path, std::string_view name,
                       const RegData& data) override;
    RegError delete_value(RootKey root, std::string_view path, std::string_view name) override;

    // The whole registry as JSON (hive → keys → values, names as first written) and back.
    // from_json replaces the content; on a malformed document it keeps what it had and returns
    // false with a reason in `error`.
    nlohmann::ordered_json to_json() const;
    bool from_json(const nlohmann::ordered_json& doc, std::string* error);
    // to_json() as the file holds it (indented by 2), written straight from the tree.
    std::string serialize() const;

    static std::string root_name(RootKey root);
    // "HKLM", "HKCU", "HKCR", "HKU".
    static std::string short_root_name(RootKey root);

protected:
    struct Value {
        std::string name;
        RegData data;
    };
    struct Key {
        std::string name;
        // Keyed by the folded name, so lookups compare as Windows does.
        std::map<std::string, std::unique_ptr<Key>> children;
        std::map<std::string, Value> values;
        std::vector<std::string> value_order;  // folded names in the order first set
    };
    using Tree = std::map<RootKey, Key>;

    // A deep copy of the whole registry, and the way back to it.
    Tree snapshot() const;
    void restore(Tree tree);
    void clear();

private:
    Key* find(RootKey root, std::string_view path);
    // Null when the path is deeper than kMaxKeyDepth.
    Key* find_or_create(RootKey root, std::string_view path);

    static nlohmann::ordered_json key_to_json(const Key& key);
    static bool key_from_json(const nlohmann::ordered_json& doc, Key& key, std::size_t depth,
                              std::string* error);
    static void write_key(std::string& out, const Key& key, std::size_t indent);
    static Key clone(const Key& key);

    mutable std::mutex mutex_;
    std::map<RootKey, Key> roots_;
};

// Folds a name for case-insensitive comparison.
std::string fold_registry_name(std::string_view name);

// Splits a key path at backslashes, ignoring empty parts (a leading or trailing backslash).
std::vector<std::string_view> split_registry_path(std::string_view path);

// Keeps only the field that belongs to the data's type, as a read of the real registry would
// return it; fails when the number does not fit the type.
bool normalize_registry_data(const RegData& in, RegData& out, std::string* error);

}  // namespace keldo::platform
