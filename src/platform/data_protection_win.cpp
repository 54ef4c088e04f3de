#include <windows.h>

#include <dpapi.h>

#include <cstring>

#include "platform/data_protection.h"

namespace keldo::platform {

namespace {

// A DPAPI blob begins with its version (1), the provider's identifier, the master key's
// version (1) and identifier, the flags and the length of the description that follows. The
// identifiers differ between implementations, so the shape is what is checked.
constexpr std::size_t kMinimumBlob = 64;

std::uint32_t dword_at(const Bytes& blob, std::size_t offset) {
    std::uint32_t v = 0;
    std::memcpy(&v, blob.data() + offset, sizeof(v));
    return v;
}

std::optional<Bytes> copy_and_free(DATA_BLOB& out) {
    Bytes result(out.pbData, out.pbData + out.cbData);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return result;
}

}  // namespace

std::optional<Bytes> protect_data(const Bytes& plain) {
    DATA_BLOB in{static_cast<DWORD>(plain.size()), const_cast<BYTE*>(plain.data())};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out)) {
        return std::nullopt;
    }
    return copy_and_free(out);
}

std::optional<Bytes> unprotect_data(const Bytes& blob) {
    if (!looks_protected(blob)) return std::nullopt;
    DATA_BLOB in{static_cast<DWORD>(blob.size()), const_cast<BYTE*>(blob.data())};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out)) {
        return std::nullopt;
    }
    return copy_and_free(out);
}

bool looks_protected(const Bytes& blob) {
    return blob.size() >= kMinimumBlob && dword_at(blob, 0) == 1 && dword_at(blob, 20) == 1 &&
           dword_at(blob, 44) < blob.size() - 48;
}

}  // namespace keldo::platform
