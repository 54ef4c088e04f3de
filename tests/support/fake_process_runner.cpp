/*
 * Plays the process runner for tests: run() logs the call, then lets the current handler make the
 * result. The static builders give handlers ready-made results for a tool that exited, never
 * started or timed out. One mutex guards both the log and the handler.
 */
#include "support/fake_process_runner.h"

namespace keldo::testing {

FakeProcessRunner::FakeProcessRunner(Handler handler) : handler_(std::move(handler)) {}

platform::ProcessResult FakeProcessRunner::run(platform::Tool tool,
                                               const std::vector<std::string>& args,
                                               std::chrono::milliseconds timeout) {
    // The handler is copied under the lock and called outside it, so it may itself use calls() or
    // set_handler() without a deadlock. It can therefore run on several threads at once.
    Handler handler;
    Call call{tool, args, timeout};
    {
        std::lock_guard lock(mutex_);
        // Logged before the handler runs, so a call whose handler throws is still on record.
        calls_.push_back(call);
        handler = handler_;
    }
    return handler ? handler(call) : not_started();
}

void FakeProcessRunner::set_handler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

// Returns a snapshot; later calls do not change it.
std::vector<FakeProcessRunner::Call> FakeProcessRunner::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

platform::ProcessResult FakeProcessRunner::exited(int exit_code, std::string out, std::string err) {
    platform::ProcessResult result;
    result.started = true;
    result.exit_code = exit_code;
    result.out = std::move(out);
    result.err = std::move(err);
    return result;
}

platform::ProcessResult FakeProcessRunner::not_started(std::string failure) {
    platform::ProcessResult result;
    result.failure = std::move(failure);
    return result;
}

platform::ProcessResult FakeProcessRunner::timed_out(std::string failure) {
    platform::ProcessResult result;
    result.started = true;
    result.timed_out = true;
    result.failure = std::move(failure);
    return result;
}

}  // namespace keldo::testing
