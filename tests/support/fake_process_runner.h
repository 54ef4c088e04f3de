#pragma once

// A process runner that starts nothing: it records every call and answers from a handler, so
// tests can play sc and powershell.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/process_runner.h"

namespace keldo::testing {

class FakeProcessRunner : public platform::ProcessRunner {
public:
    struct Call {
        platform::Tool tool;
        std::vector<std::string> args;
        std::chrono::milliseconds timeout;
    };
    using Handler = std::function<platform::ProcessResult(const Call&)>;

    // Without a handler every tool "cannot be started".
    explicit FakeProcessRunner(Handler handler = {});

    platform::ProcessResult run(platform::Tool tool, const std::vector<std::string>& args,
                                std::chrono::milliseconds timeout) override;

    void set_handler(Handler handler);
    std::vector<Call> calls() const;

    static platform::ProcessResult exited(int exit_code, std::string out, std::string err = {});
    static platform::ProcessResult not_started(std::string failure = "cannot be started");
    static platform::ProcessResult timed_out(std::string failure = "timed out");

private:
    mutable std::mutex mutex_;
    Handler handler_;
    std::vector<Call> calls_;
};

}  // namespace keldo::testing
