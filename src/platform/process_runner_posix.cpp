// The process runner on Linux. The Windows tools do not exist here, so without a tool folder
// every run reports that the tool cannot be started; with one (tests), the tool of that name
// in the folder is run with the same contract as on Windows.

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process_runner.h"
#include "platform/runner_messages.h"
#include "platform/text_encoding.h"

// The program has to declare this itself; it is handed to posix_spawn so that the tool gets this
// process's environment.
extern char** environ;

namespace keldo::platform {

namespace {

// Owns one descriptor and closes it when destroyed or replaced; -1 means none. It cannot be
// copied, so two owners never close the same descriptor.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// Both ends close on exec. Only the read end is made non-blocking, so that drain returns when the
// pipe is empty; the write end stays blocking, so the tool sees ordinary writes. On failure the
// arguments are untouched and errno is the one from pipe2.
bool make_pipe(FileDescriptor& read_end, FileDescriptor& write_end) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    read_end.reset(fds[0]);
    write_end.reset(fds[1]);
    ::fcntl(read_end.get(), F_SETFL, ::fcntl(read_end.get(), F_GETFL) | O_NONBLOCK);
    return true;
}

// Reads what is available; returns false at end of stream or on a read error.
bool drain(int fd, BoundedOutput& into) {
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            into.append(buffer.data(), static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        // An empty pipe that still has a writer ends up here with EAGAIN, which means the stream
        // is open and worth polling again.
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

// Spawns the tool, then watches its exit, its output and the deadline in one loop on the calling
// thread. Runs of the same runner share only the folder and the ended_ flag; the rest is local to
// each run.
class PosixProcessRunner : public ProcessRunner {
public:
    explicit PosixProcessRunner(std::filesystem::path tool_folder)
        : tool_folder_(std::move(tool_folder)) {}

    ProcessResult run(Tool tool, const std::vector<std::string>& args,
                      std::chrono::milliseconds timeout) override {
        ProcessResult result;
        if (ended_) {
            result.failure = closing_message(tool);
            return result;
        }
        if (tool_folder_.empty()) {
            result.failure = cannot_start_message(tool, "it is not available on this system");
            return result;
        }
        const std::filesystem::path path = tool_path(tool, tool_folder_);
        std::error_code ec;
        // With the error code passed, a path that cannot be examined counts as not found instead
        // of throwing.
        if (!std::filesystem::is_regular_file(path, ec)) {
            result.failure = cannot_start_message(tool, path.string() + " was not found");
            return result;
        }

        FileDescriptor out_read, out_write, err_read, err_write;
        if (!make_pipe(out_read, out_write) || !make_pipe(err_read, err_write)) {
            result.failure = cannot_start_message(tool, std::strerror(errno));
            return result;
        }

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // A tool that reads its input gets end of file at once instead of waiting on the program's
        // own input.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // The copies at 1 and 2 do not carry close-on-exec, so they stay open in the tool while
        // the original pipe ends close.
        posix_spawn_file_actions_adddup2(&actions, out_write.get(), 1);
        posix_spawn_file_actions_adddup2(&actions, err_write.get(), 2);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        // Only the three standard streams reach the tool, also descriptors that other code
        // (the log file, for one) opened without close-on-exec.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif

        // Its own process group, so that a time-out also stops whatever the tool started.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Blocked and ignored signals are inherited through exec. The tool therefore starts with
        // nothing blocked and SIGPIPE at its default action, whatever this process has set.
        sigset_t no_signals;
        sigemptyset(&no_signals);
        sigset_t default_signals;
        sigemptyset(&default_signals);
        sigaddset(&default_signals, SIGPIPE);
        posix_spawnattr_setsigmask(&attributes, &no_signals);
        posix_spawnattr_setsigdefault(&attributes, &default_signals);
        // Zero makes the tool's pid the id of its new group, which the kill of -pid at the
        // time-out relies on.
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(
            &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        const std::string program = path.string();
        // Holds pointers into program and args, so both must outlive the spawn. No shell is
        // involved: each element reaches the tool as one argument, without quoting.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);

        pid_t pid = 0;
        // The error comes back as the return value, not in errno, so rc is what the message is
        // made from.
        const int rc =
            ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        // While this process held a write end, the pipes would never report end of stream, even
        // after the tool had closed its own.
        out_write.reset();
        err_write.reset();
        if (rc != 0) {
            result.failure = cannot_start_message(tool, std::strerror(rc));
            return result;
        }
        result.started = true;

        BoundedOutput out_bytes, err_bytes;
        bool out_open = true, err_open = true;
        bool exited = false;
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (!exited) {
                // Checked before reading, so that once the exit is seen a last drain still
                // collects what the tool wrote just before it.
                const pid_t w = ::waitpid(pid, &status, WNOHANG);
                if (w == pid) exited = true;
            }
            if (exited) {
                // Whatever the tool wrote is in the pipes now; a process it left behind may
                // hold them open, so take what is there and stop.
                if (out_open) drain(out_read.get(), out_bytes);
                if (err_open) drain(err_read.get(), err_bytes);
                break;
            }
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline || ended_) break;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
            // Exit and ended_ are noticed only between waits, so each is kept to 20 ms or less:
            // with 500 ms left it waits 20, with 7 left it waits 7.
            const int wait_ms = static_cast<int>(std::min<long long>(left, 20));
            if (out_open || err_open) {
                // poll skips an entry whose descriptor is -1, so a stream that has ended no longer
                // wakes the loop.
                std::array<pollfd, 2> fds{pollfd{out_open ? out_read.get() : -1, POLLIN, 0},
                                          pollfd{err_open ? err_read.get() : -1, POLLIN, 0}};
                const int n = ::poll(fds.data(), fds.size(), wait_ms);
                if (n > 0) {
                    // Tests for any event, not just POLLIN: a hang-up without data must also reach
                    // drain, which then reports the end of the stream.
                    if (out_open && fds[0].revents) out_open = drain(out_read.get(), out_bytes);
                    if (err_open && fds[1].revents) err_open = drain(err_read.get(), err_bytes);
                }
            } else {
                // A tool can close both streams and go on running, so the loop still has to pace
                // itself until the exit or the deadline.
                std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
            }
        }

        // Reached at the deadline or after end_all; both set timed_out, and only the message
        // differs. The tool is reaped after the kill so that no zombie remains, and the output it
        // had already written is kept.
        if (!exited) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            drain(out_read.get(), out_bytes);
            drain(err_read.get(), err_bytes);
            result.timed_out = true;
            result.failure = ended_ ? ended_message(tool) : timeout_message(tool, timeout);
        } else if (WIFEXITED(status)) {
            result.exit_code = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            // Follows the shells' convention, so a tool ended by SIGKILL (9) gives 137 and ok() is
            // false.
            result.exit_code = 128 + WTERMSIG(status);
        }
        // Decoded only once complete, because a character of several bytes may be split between
        // two reads.
        result.out = decode_utf8_lossy(out_bytes.bytes);
        result.err = decode_utf8_lossy(err_bytes.bytes);
        result.out_dropped = out_bytes.dropped;
        result.err_dropped = err_bytes.dropped;
        return result;
    }

    void end_all() override {
        // Only raises the flag: each run in progress sees it in its loop and kills its own tool.
        // Nothing lowers it again, so later runs are refused at their start.
        ended_ = true;
    }

private:
    std::filesystem::path tool_folder_;
    std::atomic<bool> ended_{false};
};

}  // namespace

std::filesystem::path tool_path(Tool tool, const std::filesystem::path& tool_folder) {
    if (tool_folder.empty()) return {};
    // The bare name without an extension: Tool::Netsh in /tmp/tools gives /tmp/tools/netsh.
    return tool_folder / tool_name(tool);
}

std::shared_ptr<ProcessRunner> make_system_process_runner(std::filesystem::path tool_folder) {
    return std::make_shared<PosixProcessRunner>(std::move(tool_folder));
}

}  // namespace keldo::platform
