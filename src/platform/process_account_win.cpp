/*
 * Reads the user's SID from the process's own access token and returns it as text, or an empty
 * string when any step fails.
 */
#include "platform/process_account.h"

#include <windows.h>

#include <sddl.h>

#include <vector>

#include "platform/text_encoding.h"

namespace keldo::platform {

std::string process_account_sid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    std::string sid;
    DWORD size = 0;
    // Called without a buffer, this is expected to fail; it is here to report the size needed,
    // since SIDs vary in length.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size > 0) {
        std::vector<unsigned char> buffer(size);
        if (GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
            const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
            LPWSTR text = nullptr;
            if (ConvertSidToStringSidW(user->User.Sid, &text)) {
                sid = narrow(text);
                LocalFree(text);
            }
        }
    }
    CloseHandle(token);
    return sid;
}

}  // namespace keldo::platform
