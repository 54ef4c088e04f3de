/*
 * Gathers progress lines in a buffer and writes them to the error stream in batches, from a
 * background thread that wakes when the oldest held line has waited long enough. Callers and that
 * thread share the buffer, its start time and the stop flag under one mutex. The destructor stops
 * and joins the thread before it writes the rest.
 */
#include "cli/progress_writer.h"

#include <system_error>

#include "cli/text_table.h"

namespace keldo::cli {

ProgressWriter::ProgressWriter(std::ostream& err, std::chrono::milliseconds delay)
    : err_(err), delay_(delay) {
    try {
        writer_ = std::thread([this] { _wait_and_write(); });
    } catch (const std::system_error&) {
        // No thread to spare: add() then writes each line at once.
    }
}

ProgressWriter::~ProgressWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable()) writer_.join();
    const std::lock_guard lock(mutex_);
    _write_held();
}

ProgressWriter::Attached::Attached(TweakEngine& engine, ProgressWriter& writer) : engine_(engine) {
    // The callback keeps a reference to writer, so writer must outlive this object.
    engine_.set_progress_callback([&writer](const std::string& message, int current, int total) {
        writer.add(progress_line(current, total, message));
    });
}

ProgressWriter::Attached::~Attached() {
    engine_.set_progress_callback(nullptr);
}

void ProgressWriter::add(const std::string& line) {
    const std::lock_guard lock(mutex_);
    // The clock starts with the first line of a batch, so later lines do not push the write back.
    if (held_.empty()) held_since_ = std::chrono::steady_clock::now();
    held_ += line;
    if (!writer_.joinable() || std::chrono::steady_clock::now() - held_since_ >= delay_) {
        _write_held();
        return;
    }
    wake_.notify_all();
}

void ProgressWriter::flush() {
    const std::lock_guard lock(mutex_);
    _write_held();
}

void ProgressWriter::_write_held() {
    if (held_.empty()) return;
    err_ << held_;
    err_.flush();
    held_.clear();
}

void ProgressWriter::_wait_and_write() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (held_.empty()) {
            wake_.wait(lock, [this] { return stopping_ || !held_.empty(); });
            continue;
        }
        // A true result means stopping_, and the destructor writes what is left. With a 100 ms
        // delay, a line added at 0, flushed at 50 and followed by another at 60 ends this wait at
        // 100; the new line is then 40 ms old, so the loop waits again until 160.
        if (wake_.wait_until(lock, held_since_ + delay_, [this] { return stopping_; })) break;
        // What is held now may have come after the lines this wait was for.
        if (!held_.empty() && std::chrono::steady_clock::now() - held_since_ >= delay_) {
            _write_held();
        }
    }
}

}  // namespace keldo::cli
