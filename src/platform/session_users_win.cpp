// The interactive user is found without any right an elevated administrator lacks: the
// session's shell is opened for limited query only, its token for query only, and the
// session's user name comes from the Terminal Services query of the caller's own session.
// WTSQueryUserToken would be simpler but is reserved to the system account.

#include <windows.h>

#include <sddl.h>
#include <tlhelp32.h>
#include <wtsapi32.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/session_users.h"
#include "platform/text_encoding.h"
#include "platform/win32_handle.h"

namespace keldo::platform {

namespace {

std::string sid_text(PSID sid) {
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text) || text == nullptr) return {};
    std::string out = narrow(text);
    LocalFree(text);
    return out;
}

std::string name_of(PSID sid) {
    wchar_t name[256];
    wchar_t domain[256];
    DWORD name_size = 256;
    DWORD domain_size = 256;
    SID_NAME_USE use{};
    if (!LookupAccountSidW(nullptr, sid, name, &name_size, domain, &domain_size, &use)) return {};
    return narrow(std::wstring_view(name, name_size));
}

std::optional<UserAccount> token_user(HANDLE token) {
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0) return std::nullopt;
    std::vector<std::uint8_t> buffer(size);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return std::nullopt;
    const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
    UserAccount account{sid_text(user->User.Sid), name_of(user->User.Sid)};
    if (account.sid.empty()) return std::nullopt;
    if (account.name.empty()) account.name = account.sid;
    return account;
}

std::optional<UserAccount> owner_of(HANDLE process) {
    Handle token;
    if (!OpenProcessToken(process, TOKEN_QUERY, token.out())) return std::nullopt;
    return token_user(token.get());
}

std::optional<UserAccount> owner_in_session(DWORD pid, DWORD session) {
    DWORD its_session = 0;
    if (pid == 0 || !ProcessIdToSessionId(pid, &its_session) || its_session != session) {
        return std::nullopt;
    }
    Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return std::nullopt;
    return owner_of(process.get());
}

// The shell of the session: the desktop's shell window, or else (no window station, as for
// a console without a desktop) an explorer.exe that runs in the session. The process list is
// read only when the window gives no answer.
std::optional<UserAccount> shell_owner(DWORD session) {
    if (HWND shell = GetShellWindow()) {
        DWORD pid = 0;
        GetWindowThreadProcessId(shell, &pid);
        if (auto owner = owner_in_session(pid, session)) return owner;
    }
    Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return std::nullopt;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        if (_wcsicmp(entry.szExeFile, L"explorer.exe") != 0) continue;
        if (auto owner = owner_in_session(entry.th32ProcessID, session)) return owner;
    }
    return std::nullopt;
}

std::string session_text(DWORD session, WTS_INFO_CLASS what) {
    LPWSTR buffer = nullptr;
    DWORD bytes = 0;
    if (!WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, session, what, &buffer, &bytes) ||
        buffer == nullptr) {
        return {};
    }
    std::string text = narrow(buffer);
    WTSFreeMemory(buffer);
    return text;
}

// The user signed in to the session, by name, then its SID by that name. Used when the
// shell's token cannot be opened (another account's shell, without the debug privilege).
std::optional<UserAccount> session_user(DWORD session) {
    const std::string user = session_text(session, WTSUserName);
    if (user.empty()) return std::nullopt;
    const std::string domain = session_text(session, WTSDomainName);
    const std::wstring qualified = widen(domain.empty() ? user : domain + "\\" + user);
    DWORD sid_size = 0;
    DWORD domain_size = 0;
    SID_NAME_USE use{};
    LookupAccountNameW(nullptr, qualified.c_str(), nullptr, &sid_size, nullptr, &domain_size, &use);
    if (sid_size == 0) return std::nullopt;
    std::vector<std::uint8_t> sid(sid_size);
    std::vector<wchar_t> found_domain(domain_size + 1);
    if (!LookupAccountNameW(nullptr, qualified.c_str(), sid.data(), &sid_size, found_domain.data(),
                            &domain_size, &use)) {
        return std::nullopt;
    }
    UserAccount account{sid_text(sid.data()), user};
    if (account.sid.empty()) return std::nullopt;
    return account;
}

class Win32SessionUsers : public SessionUsersBackend {
public:
    SessionUsers session_users() override {
        SessionUsers users;
        Handle token;
        std::optional<UserAccount> self;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.out())) {
            self = token_user(token.get());
        }
        if (!self) {
            users.no_interactive_reason = "the program's own account cannot be read";
            return users;
        }
        users.process = *self;

        DWORD session = 0;
        if (!ProcessIdToSessionId(GetCurrentProcessId(), &session)) {
            users.no_interactive_reason = "the program's session cannot be read";
            return users;
        }
        if (session == 0) {
            users.no_interactive_reason =
                "the program runs in session 0, which has no desktop (a service or a scheduled "
                "task)";
            return users;
        }
        users.interactive = shell_owner(session);
        if (!users.interactive) users.interactive = session_user(session);
        if (!users.interactive) {
            users.no_interactive_reason = "no shell and no signed-in user were found in session " +
                                          std::to_string(session) + " (a remote shell?)";
        }
        return users;
    }

    std::string account_name(const std::string& sid) override {
        PSID binary = nullptr;
        if (!ConvertStringSidToSidW(widen(sid).c_str(), &binary) || binary == nullptr) return {};
        std::string name = name_of(binary);
        LocalFree(binary);
        return name;
    }
};

}  // namespace

std::shared_ptr<SessionUsersBackend> make_system_session_users_backend() {
    return std::make_shared<Win32SessionUsers>();
}

}  // namespace keldo::platform
