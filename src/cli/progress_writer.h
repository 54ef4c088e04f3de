#pragma once

// The progress lines of a run on the error stream: whole lines only, gathered for at most a
// short while and written together. A run of 150 tweaks reports about 450 steps, most of them
// within a millisecond of the last; one write each would be 450 system calls (and as many
// console repaints). A line waits no longer than `delay`, so a slow step still shows at once.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "core/tweak_engine.h"

namespace keldo::cli {

class ProgressWriter {
public:
    explicit ProgressWriter(std::ostream& err,
                            std::chrono::milliseconds delay = std::chrono::milliseconds(100));
    // Writes what is still held.
    ~ProgressWriter();

    // Reports the engine's steps here until the end of the scope.
    class Attached {
    public:
        Attached(TweakEngine& engine, ProgressWriter& writer);
        ~Attached();
        Attached(const Attached&) = delete;
        Attached& operator=(const Attached&) = delete;

    private:
        TweakEngine& engine_;
    };
    ProgressWriter(const ProgressWriter&) = delete;
    ProgressWriter& operator=(const ProgressWriter&) = delete;

    // `line` ends with its line feed.
    void add(const std::string& line);
    // Writes what is held now.
    void flush();

private:
    void _write_held();  // with mutex_ held
    void _wait_and_write();

    std::ostream& err_;
    const std::chrono::milliseconds delay_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string held_;
    std::chrono::steady_clock::time_point held_since_;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace keldo::cli
