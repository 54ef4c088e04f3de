// The process runner on Windows: CreateProcessW with the tool's absolute path in the system
// folder (never a search: the program's own folder is user-writable and would be searched
// first), no console window, both streams read on their own threads so neither can fill up
// and stall the tool, and a job object so a time-out also ends whatever the tool started.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "platform/process_runner.h"
#include "platform/runner_messages.h"
#include "platform/text_encoding.h"
#include "platform/win32_error.h"
#include "platform/win32_handle.h"

namespace keldo::platform {

namespace {

const wchar_t* relative_tool_path(Tool tool) {
    switch (tool) {
        case Tool::Sc: return L"sc.exe";
        case Tool::PowerShell: return L"WindowsPowerShell\\v1.0\\powershell.exe";
        case Tool::Netsh: return L"netsh.exe";
        case Tool::Ipconfig: return L"ipconfig.exe";
    }
    return L"";
}

std::filesystem::path system_folder() {
    wchar_t buffer[MAX_PATH];
    const UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    return std::filesystem::path(std::wstring(buffer, n));
}

struct Reader {
    HANDLE pipe = nullptr;
    BoundedOutput output;
};

DWORD WINAPI read_until_end(LPVOID param) {
    auto* reader = static_cast<Reader*>(param);
    std::vector<char> buffer(65536);
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(reader->pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &n,
                      nullptr) ||
            n == 0) {
            break;
        }
        reader->output.append(buffer.data(), n);
    }
    return 0;
}

// Handles become inheritable only while one CreateProcessW runs, so two runs at the same time
// never hand each other's pipe ends to the wrong child (which would hold them open).
std::mutex& spawn_mutex() {
    static std::mutex mutex;
    return mutex;
}

class Win32ProcessRunner : public ProcessRunner {
public:
    explicit Win32ProcessRunner(std::filesystem::path tool_folder)
        : tool_folder_(std::move(tool_folder)) {}

    ProcessResult run(Tool tool, const std::vector<std::string>& args,
                      std::chrono::milliseconds timeout) override {
        ProcessResult result;
        if (ended_) {
            result.failure = closing_message(tool);
            return result;
        }
        const std::filesystem::path path = tool_path(tool, tool_folder_);
        if (path.empty()) {
            result.failure = cannot_start_message(tool, "the system folder is unknown");
            return result;
        }

        std::wstring command_line = widen(quote_windows_argument(path_to_utf8(path), true));
        for (const auto& arg : args) command_line += L" " + widen(quote_windows_argument(arg));

        SECURITY_ATTRIBUTES plain{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
        Handle out_read, out_write, err_read, err_write;
        if (!CreatePipe(out_read.out(), out_write.out(), &plain, 0) ||
            !CreatePipe(err_read.out(), err_write.out(), &plain, 0)) {
            result.failure = cannot_start_message(tool, win32_error_text(GetLastError()));
            return result;
        }
        Handle null_input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &plain, OPEN_EXISTING, 0, nullptr));

        Handle job(CreateJobObjectW(nullptr, nullptr));
        if (job) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                    sizeof(limits));
        }

        STARTUPINFOEXW startup_ex{};
        STARTUPINFOW& startup = startup_ex.StartupInfo;
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = null_input.get();
        startup.hStdOutput = out_write.get();
        startup.hStdError = err_write.get();

        // The tool inherits its three standard handles and nothing else: without the list it
        // would receive every inheritable handle of this process (files the C runtime opened,
        // such as the log, included).
        std::vector<HANDLE> inherited;
        for (HANDLE h : {null_input.get(), out_write.get(), err_write.get()}) {
            if (h) inherited.push_back(h);
        }
        std::vector<unsigned char> attribute_buffer;
        DWORD creation_flags = CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT;
        SIZE_T attribute_size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &attribute_size);
        if (attribute_size > 0) {
            attribute_buffer.resize(attribute_size);
            auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attribute_buffer.data());
            if (InitializeProcThreadAttributeList(list, 1, 0, &attribute_size)) {
                if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                              inherited.data(), inherited.size() * sizeof(HANDLE),
                                              nullptr, nullptr)) {
                    startup_ex.lpAttributeList = list;
                    startup.cb = sizeof(startup_ex);
                    creation_flags |= EXTENDED_STARTUPINFO_PRESENT;
                } else {
                    DeleteProcThreadAttributeList(list);
                }
            }
        }
        PROCESS_INFORMATION info{};
        BOOL created = FALSE;
        DWORD create_error = 0;
        {
            std::lock_guard lock(spawn_mutex());
            for (HANDLE h : {null_input.get(), out_write.get(), err_write.get()}) {
                if (h) SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
            }
            created = CreateProcessW(path.wstring().c_str(), command_line.data(), nullptr, nullptr,
                                     TRUE, creation_flags, nullptr, nullptr, &startup, &info);
            create_error = GetLastError();
            for (HANDLE h : {null_input.get(), out_write.get(), err_write.get()}) {
                if (h) SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
            }
        }
        if (startup_ex.lpAttributeList) DeleteProcThreadAttributeList(startup_ex.lpAttributeList);
        // Only the child holds the write ends now, so the pipes end when it does.
        out_write.reset();
        err_write.reset();
        null_input.reset();
        if (!created) {
            result.failure = cannot_start_message(
                tool, path_to_utf8(path) + ": " + win32_error_text(create_error));
            return result;
        }
        Handle process(info.hProcess);
        Handle thread(info.hThread);
        if (job) AssignProcessToJobObject(job.get(), process.get());
        ResumeThread(thread.get());
        result.started = true;

        Reader out{out_read.get(), {}};
        Reader err{err_read.get(), {}};
        Handle out_thread(CreateThread(nullptr, 0, read_until_end, &out, 0, nullptr));
        Handle err_thread(CreateThread(nullptr, 0, read_until_end, &err, 0, nullptr));
        if (!out_thread || !err_thread) {
            // Without both readers the tool could stall on a full pipe; stop it instead.
            const DWORD error = GetLastError();
            if (job) TerminateJobObject(job.get(), 1);
            TerminateProcess(process.get(), 1);
            WaitForSingleObject(process.get(), 5000);
            for (HANDLE r : {out_thread.get(), err_thread.get()}) {
                if (r) WaitForSingleObject(r, INFINITE);
            }
            result.started = false;
            result.failure = cannot_start_message(tool, win32_error_text(error));
            return result;
        }

        // In short steps, so that a closing program need not wait for the time-out.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        DWORD waited = WAIT_TIMEOUT;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            const DWORD step = static_cast<DWORD>(std::clamp<long long>(left, 0, 50));
            waited = WaitForSingleObject(process.get(), step);
            if (waited != WAIT_TIMEOUT || left <= 0 || ended_) break;
        }
        if (waited != WAIT_OBJECT_0) {
            if (job) TerminateJobObject(job.get(), 1);
            TerminateProcess(process.get(), 1);
            WaitForSingleObject(process.get(), 5000);
            result.timed_out = true;
            result.failure = ended_ ? ended_message(tool) : timeout_message(tool, timeout);
        } else {
            DWORD code = 0;
            GetExitCodeProcess(process.get(), &code);
            result.exit_code = static_cast<int>(code);
        }

        // A process the tool left behind may still hold the pipes; give the readers a moment
        // and then stop them rather than wait for it.
        HANDLE readers[2] = {out_thread.get(), err_thread.get()};
        if (WaitForMultipleObjects(2, readers, TRUE, 2000) != WAIT_OBJECT_0) {
            if (job) TerminateJobObject(job.get(), 1);
            // A cancel reaches only a read in progress: a reader caught between two reads would
            // block on the next one for as long as the pipe stays open. Cancel until both end.
            do {
                for (HANDLE r : readers) CancelSynchronousIo(r);
            } while (WaitForMultipleObjects(2, readers, TRUE, 50) == WAIT_TIMEOUT);
        }

        const UINT code_page = GetOEMCP();
        result.out = decode_code_page(out.output.bytes, code_page);
        result.err = decode_code_page(err.output.bytes, code_page);
        result.out_dropped = out.output.dropped;
        result.err_dropped = err.output.dropped;
        return result;
    }

    void end_all() override { ended_ = true; }

private:
    std::filesystem::path tool_folder_;
    std::atomic<bool> ended_{false};
};

}  // namespace

std::filesystem::path tool_path(Tool tool, const std::filesystem::path& tool_folder) {
    if (!tool_folder.empty()) {
        return tool_folder / std::filesystem::path(relative_tool_path(tool)).filename();
    }
    const auto folder = system_folder();
    if (folder.empty()) return {};
    return folder / relative_tool_path(tool);
}

std::shared_ptr<ProcessRunner> make_system_process_runner(std::filesystem::path tool_folder) {
    return std::make_shared<Win32ProcessRunner>(std::move(tool_folder));
}

}  // namespace keldo::platform
