#pragma once

// The Windows registry as the program sees it: the native 64-bit view, typed values, keys
// created along a path. Errors are values; nothing here throws.
//
// Key paths and value names are UTF-8. Hive names and key paths compare as Windows compares
// them (case-insensitively); value names too.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/replaceable.h"

namespace keldo::platform {

enum class RootKey { LocalMachine, CurrentUser, ClassesRoot, Users };

// The registry value type codes, as Windows numbers them. Named with a k-prefix because
// <windows.h> defines REG_DWORD and friends as macros.
enum RegType : std::uint32_t {
    kRegNone = 0,
    kRegSz = 1,
    kRegExpandSz = 2,
    kRegBinary = 3,
    kRegDword = 4,
    kRegMultiSz = 7,
    kRegQword = 11,
};

// Every value type the program knows, by its Windows name.
struct RegTypeName {
    std::uint32_t type;
    std::string_view name;
};
inline constexpr RegTypeName REG_TYPE_NAMES[] = {
    {kRegNone, "REG_NONE"},     {kRegSz, "REG_SZ"},       {kRegExpandSz, "REG_EXPAND_SZ"},
    {kRegBinary, "REG_BINARY"}, {kRegDword, "REG_DWORD"}, {kRegMultiSz, "REG_MULTI_SZ"},
    {kRegQword, "REG_QWORD"},
};

// "REG_DWORD" for kRegDword; empty for a type the program does not know.
constexpr std::string_view reg_type_name(std::uint32_t type) {
    for (const RegTypeName& entry : REG_TYPE_NAMES) {
        if (entry.type == type) return entry.name;
    }
    return {};
}

enum class RegStatus {
    Ok,
    NotFound,      // the key or the value does not exist
    AccessDenied,  // the caller lacks the rights for this key
    Error,         // any other failure of the system call
};

struct RegError {
    RegStatus status = RegStatus::Error;
    std::uint32_t code = 0;  // the system's error code, 0 where there is none
    std::string message;     // readable description, for logs
};

// One typed registry value. `number` holds REG_DWORD (0..4294967295) and REG_QWORD; `text`
// holds REG_SZ and REG_EXPAND_SZ (never expanded); `strings` holds REG_MULTI_SZ; `bytes`
// holds every other type as stored.
struct RegData {
    std::uint32_t type = kRegNone;
    std::uint64_t number = 0;
    std::string text;
    std::vector<std::string> strings;
    std::vector<std::uint8_t> bytes;

    static RegData dword(std::uint32_t v) { return {kRegDword, v, {}, {}, {}}; }
    static RegData qword(std::uint64_t v) { return {kRegQword, v, {}, {}, {}}; }
    static RegData sz(std::string v) { return {kRegSz, 0, std::move(v), {}, {}}; }
    static RegData expand_sz(std::string v) { return {kRegExpandSz, 0, std::move(v), {}, {}}; }

    friend bool operator==(const RegData&, const RegData&) = default;
};

// Either the data or the reason it could not be read.
using RegQuery = std::variant<RegData, RegError>;

// One replaceable backend per process. The program installs the real one at start (the Win32
// registry on Windows, the JSON-file stand-in elsewhere); tests install an in-memory one with
// ScopedRegistryBackend. Every implementation is safe to call from several threads at once.
class RegistryBackend {
public:
    virtual ~RegistryBackend() = default;

    // Does the key exist and can it be opened for reading?
    virtual RegStatus open_key(RootKey root, std::string_view path) = 0;
    // Creates the key and every missing key on its path.
    virtual RegStatus create_key(RootKey root, std::string_view path) = 0;
    // The empty name is the key's default value.
    virtual RegQuery query_value(RootKey root, std::string_view path, std::string_view name) = 0;
    // Creates the key path when missing, then sets the value.
    virtual RegError set_value(RootKey root, std::string_view path, std::string_view name,
                               const RegData& data) = 0;
    // Deletes one value; the key stays.
    virtual RegError delete_value(RootKey root, std::string_view path, std::string_view name) = 0;
};

// The backends in use. Before anything is installed this is the system's default backend:
// the Win32 registry on Windows, an in-memory stand-in elsewhere.
Replaceable<RegistryBackend>& registry_slot();

// The backend in use, shared: a caller holding it keeps it alive even if another is
// installed meanwhile.
std::shared_ptr<RegistryBackend> registry();

// Installs `backend` (nullptr: the default) as the process-wide backend and returns the
// previous one.
std::shared_ptr<RegistryBackend> install_registry_backend(std::shared_ptr<RegistryBackend> backend);

// Replaces the backend for the lifetime of the guard (tests, the program's start).
using ScopedRegistryBackend = ScopedBackend<RegistryBackend, &registry_slot>;

// An in-memory registry with the real one's semantics (keys created along a path, typed
// values, case-insensitive names). Used by tests and as the base of the file stand-in.
std::shared_ptr<RegistryBackend> make_memory_registry();

// The Linux stand-in: the in-memory registry persisted to one JSON file, rewritten atomically
// once per change set (see registry_change_set.h; a change outside one is written at once),
// safe to share between processes. A missing file is an empty registry; a broken one is
// reported by `error` and the registry starts empty, and the file is moved aside before the
// first change is written; one that cannot be read is reported and never replaced (every
// change is refused).
std::shared_ptr<RegistryBackend> make_file_registry(const std::string& json_path,
                                                    std::string* error = nullptr);

#ifdef _WIN32
// The Win32 registry, native 64-bit view.
std::shared_ptr<RegistryBackend> make_win32_registry();
#endif

}  // namespace keldo::platform
