// The Win32 registry, always in the native 64-bit view.

#include <windows.h>

#include <cstring>
#include <limits>

#include "platform/registry.h"
#include "platform/text_encoding.h"
#include "platform/win32_error.h"
#include "platform/win32_handle.h"

namespace keldo::platform {

namespace {

HKEY root_handle(RootKey root) {
    switch (root) {
        case RootKey::LocalMachine: return HKEY_LOCAL_MACHINE;
        case RootKey::CurrentUser: return HKEY_CURRENT_USER;
        case RootKey::ClassesRoot: return HKEY_CLASSES_ROOT;
        case RootKey::Users: return HKEY_USERS;
    }
    return HKEY_CURRENT_USER;
}

// Folds system codes into the few outcomes callers tell apart. A missing key and a missing value
// both end up as NotFound.
RegStatus status_of(LONG code) {
    switch (code) {
        case ERROR_SUCCESS: return RegStatus::Ok;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return RegStatus::NotFound;
        case ERROR_ACCESS_DENIED: return RegStatus::AccessDenied;
        default: return RegStatus::Error;
    }
}

// Success is also returned as a RegError, with status Ok, so callers must test the status and not
// the mere presence of an error.
RegError error_of(LONG code) {
    if (code == ERROR_SUCCESS) return {RegStatus::Ok, 0, {}};
    return {status_of(code), static_cast<std::uint32_t>(code),
            win32_error_text(static_cast<DWORD>(code))};
}

// Reads raw registry bytes as UTF-16. The division drops an odd last byte, so 5 bytes give 2
// characters and the copy never runs past the data.
std::wstring text_from(const std::vector<BYTE>& data) {
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
    return text;
}

// The inverse of text_from. It adds no terminator: the caller must already have put the nulls into
// the text.
std::vector<BYTE> bytes_of(const std::wstring& text) {
    std::vector<BYTE> out(text.size() * sizeof(wchar_t));
    std::memcpy(out.data(), text.data(), out.size());
    return out;
}

// Keeps no state between calls: each method opens its own key, so there is nothing here to lock.
// It is not a BatchingRegistry, which is why a change set leaves it alone and every write goes
// straight to the system. Each open or create passes KEY_WOW64_64KEY; a method without it could
// see a different view in a 32-bit process.
class Win32Registry : public RegistryBackend {
public:
    RegStatus open_key(RootKey root, std::string_view path) override {
        RegKey key;
        return status_of(RegOpenKeyExW(root_handle(root), widen(path).c_str(), 0,
                                       KEY_READ | KEY_WOW64_64KEY, key.out()));
    }

    RegStatus create_key(RootKey root, std::string_view path) override {
        RegKey key;
        return status_of(RegCreateKeyExW(root_handle(root), widen(path).c_str(), 0, nullptr,
                                         REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_WOW64_64KEY,
                                         nullptr, key.out(), nullptr));
    }

    RegQuery query_value(RootKey root, std::string_view path, std::string_view name) override {
        RegKey key;
        LONG rc = RegOpenKeyExW(root_handle(root), widen(path).c_str(), 0,
                                KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.out());
        if (rc != ERROR_SUCCESS) return error_of(rc);
        const std::wstring wname = widen(name);
        DWORD type = 0;
        std::vector<BYTE> data(256);
        // Loops because the value may grow between two calls. A 300-byte value fails with the
        // 256-byte buffer, which reports 300; the buffer becomes 302 bytes, the second call
        // succeeds and the data is trimmed to 300.
        for (;;) {
            DWORD size = static_cast<DWORD>(data.size());
            rc = RegQueryValueExW(key.get(), wname.c_str(), nullptr, &type, data.data(), &size);
            if (rc == ERROR_MORE_DATA) {
                data.resize(size + sizeof(wchar_t));
                continue;
            }
            if (rc != ERROR_SUCCESS) return error_of(rc);
            data.resize(size);
            break;
        }
        RegData out;
        out.type = type;
        switch (type) {
            case REG_DWORD: {
                std::uint32_t v = 0;
                // The stored length need not match the type. Missing high bytes stay zero, so the
                // two bytes 34 12 read as 0x1234, and bytes beyond the fourth are ignored.
                std::memcpy(&v, data.data(), std::min<std::size_t>(data.size(), sizeof(v)));
                out.number = v;
                break;
            }
            case REG_QWORD: {
                std::uint64_t v = 0;
                std::memcpy(&v, data.data(), std::min<std::size_t>(data.size(), sizeof(v)));
                out.number = v;
                break;
            }
            case REG_SZ:
            case REG_EXPAND_SZ: {
                std::wstring text = text_from(data);
                // Stored strings normally end in one null; some writers add none or several.
                while (!text.empty() && text.back() == L'\0') text.pop_back();
                out.text = narrow(text);
                break;
            }
            case REG_MULTI_SZ: {
                const std::wstring all = text_from(data);
                std::size_t start = 0;
                while (start < all.size()) {
                    // Without a closing null, find gives npos and the minimum turns it into the
                    // end of the data, so an unterminated last string is still kept. For "a",
                    // null, "b", null, null the loop takes 0 to 1 and 2 to 3, then stops at 4,
                    // where start equals end.
                    const std::size_t end = std::min(all.find(L'\0', start), all.size());
                    if (end == start) break;  // the empty string ends the list
                    out.strings.push_back(
                        narrow(std::wstring_view(all).substr(start, end - start)));
                    start = end + 1;
                }
                break;
            }
            default: out.bytes.assign(data.begin(), data.end()); break;
        }
        return out;
    }

    RegError set_value(RootKey root, std::string_view path, std::string_view name,
                       const RegData& data) override {
        // The data is encoded before the key is touched, so a number that is refused leaves no
        // newly created key behind.
        std::vector<BYTE> bytes;
        switch (data.type) {
            case REG_DWORD: {
                // 4294967295 is the largest number accepted; the cast below would turn 4294967296
                // into 0.
                if (data.number > std::numeric_limits<std::uint32_t>::max()) {
                    return {RegStatus::Error, ERROR_INVALID_PARAMETER,
                            "number does not fit in REG_DWORD"};
                }
                const auto v = static_cast<std::uint32_t>(data.number);
                bytes.resize(sizeof(v));
                std::memcpy(bytes.data(), &v, sizeof(v));
                break;
            }
            case REG_QWORD: {
                const std::uint64_t v = data.number;
                bytes.resize(sizeof(v));
                std::memcpy(bytes.data(), &v, sizeof(v));
                break;
            }
            case REG_SZ:
            // The stored size of a string must count its terminating null, so the null is appended
            // as part of the text: "ab" is written as 6 bytes.
            case REG_EXPAND_SZ: bytes = bytes_of(widen(data.text) + L'\0'); break;
            case REG_MULTI_SZ: {
                std::wstring all;
                // Each string brings its own null and one more closes the list: "a" and "b" become
                // 5 characters, 10 bytes. An empty list is that single closing null.
                for (const auto& s : data.strings) all += widen(s) + L'\0';
                all += L'\0';
                bytes = bytes_of(all);
                break;
            }
            default: bytes.assign(data.bytes.begin(), data.bytes.end()); break;
        }
        RegKey key;
        // Opens the key if it exists and creates it otherwise, asking only for the right to set
        // values, so a key that grants no more than that can still be written.
        LONG rc = RegCreateKeyExW(root_handle(root), widen(path).c_str(), 0, nullptr,
                                  REG_OPTION_NON_VOLATILE, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr,
                                  key.out(), nullptr);
        if (rc != ERROR_SUCCESS) return error_of(rc);
        rc = RegSetValueExW(key.get(), widen(name).c_str(), 0, data.type,
                            bytes.empty() ? nullptr : bytes.data(),
                            static_cast<DWORD>(bytes.size()));
        return error_of(rc);
    }

    // Unlike set_value this never creates the key. A missing key and a missing value both return
    // NotFound, which a caller that only wants the value gone can treat as done.
    RegError delete_value(RootKey root, std::string_view path, std::string_view name) override {
        RegKey key;
        LONG rc = RegOpenKeyExW(root_handle(root), widen(path).c_str(), 0,
                                KEY_SET_VALUE | KEY_WOW64_64KEY, key.out());
        if (rc != ERROR_SUCCESS) return error_of(rc);
        return error_of(RegDeleteValueW(key.get(), widen(name).c_str()));
    }
};

}  // namespace

std::shared_ptr<RegistryBackend> make_win32_registry() {
    return std::make_shared<Win32Registry>();
}

}  // namespace keldo::platform
