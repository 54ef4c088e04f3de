// Starts a windowed program, waits for its top-level window to be shown, then closes it the way
// a user does, with WM_CLOSE, and waits for the process to end by itself. Prints what it saw as
// "key=value" lines:
//
//   window=<title of the first visible top-level window of the process>
//   size=<width>x<height>
//   exit=<exit code>          once the process has ended
//
//   keldo_window_probe PATH\TO\program.exe SECONDS_SHOWN [SECONDS_TO_WAIT]
//
// The window stays up SECONDS_SHOWN seconds before it is closed, so that the program gets to
// its first screen. The exit status is 0 only when the window appeared and the process then
// ended on its own with exit code 0; a process still running SECONDS_TO_WAIT (default 60)
// seconds after the close is ended by the probe and counts as a failure.

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::string utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

struct Search {
    DWORD process_id;
    HWND found;
};

BOOL CALLBACK match_window(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // The first visible, unowned window with a title: the program's main window, not a tool
    // window or Qt's hidden helper windows.
    if (owner == search->process_id && IsWindowVisible(window) &&
        GetWindow(window, GW_OWNER) == nullptr && GetWindowTextLengthW(window) > 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND find_window(DWORD process_id) {
    Search search{process_id, nullptr};
    EnumWindows(match_window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 3 || argc > 4) {
        if (argv != nullptr) LocalFree(argv);
        std::fprintf(stderr,
                     "usage: keldo_window_probe PATH\\TO\\program.exe SECONDS_SHOWN "
                     "[SECONDS_TO_WAIT]\n");
        return 2;
    }
    const std::wstring program = argv[1];
    const DWORD shown_ms = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)) * 1000;
    const DWORD wait_ms =
        (argc == 4 ? static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)) : 60) * 1000;
    LocalFree(argv);

    std::wstring command_line = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        std::fprintf(stderr, "cannot start %s (error %lu)\n", utf8(program).c_str(),
                     GetLastError());
        return 1;
    }
    CloseHandle(process.hThread);

    int status = 1;
    HWND window = nullptr;
    const ULONGLONG deadline = GetTickCount64() + wait_ms;
    while (window == nullptr && GetTickCount64() < deadline) {
        if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) break;
        window = find_window(process.dwProcessId);
    }
    if (window == nullptr) {
        std::fprintf(stderr, "the program showed no window\n");
    } else {
        wchar_t title[256] = {};
        GetWindowTextW(window, title, 256);
        RECT rect{};
        GetWindowRect(window, &rect);
        std::printf("window=%s\nsize=%ldx%ld\n", utf8(title).c_str(), rect.right - rect.left,
                    rect.bottom - rect.top);
        std::fflush(stdout);

        if (WaitForSingleObject(process.hProcess, shown_ms) == WAIT_OBJECT_0) {
            std::fprintf(stderr, "the program ended while its window was up\n");
        } else {
            PostMessageW(window, WM_CLOSE, 0, 0);
            if (WaitForSingleObject(process.hProcess, wait_ms) == WAIT_OBJECT_0) {
                status = 0;
            } else {
                std::fprintf(stderr, "the program was still running %lu s after WM_CLOSE\n",
                             wait_ms / 1000);
            }
        }
    }

    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process.hProcess, &code);
    if (code == STILL_ACTIVE) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 5000);
        status = 1;
    } else {
        std::printf("exit=%lu\n", code);
        if (code != 0) status = 1;
    }
    CloseHandle(process.hProcess);
    return status;
}
