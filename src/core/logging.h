#pragma once

// Named loggers that share one file per day of start (logs/keldos_optimizer_YYYYMMDD.log,
// debug and up) and standard output (information and up). Control characters in a message are
// escaped in both (see escape_control_characters), so one record is always one line, and a
// message is cut at kMaxLogMessageBytes; the log
// file is never opened through a link planted in the log folder.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include <spdlog/logger.h>

namespace keldo {

inline constexpr const char* kDefaultLoggerName = "VudavoReravuzid";

// The most of a message's bytes that one record carries; the rest is counted, not written.
inline constexpr std::size_t kMaxLogMessageBytes = 4096;

// Returns the logger of that name, creating it on first use with both outputs attached.
std::shared_ptr<spdlog::logger> get_logger(const std::string& name = kDefaultLoggerName);

// What clearing the log folder did.
struct ClearedLogs {
    int deleted = 0;
    // Log files that could not be deleted: the file this run writes to, and any file the
    // system refused to remove.
    int kept = 0;
};

// Deletes every *.log file in the log folder that can be deleted.
ClearedLogs clear_log_files();

// Deletes every *.log file in the log folder; returns how many were deleted. Files that
// cannot be deleted (the open file of today on Windows) are skipped and not counted.
int clear_logs();

// The path of the current log file.
std::filesystem::path get_log_path();

// With `on` false, records still go to the log file but no longer to standard output (for a
// tool whose standard output is its result); true brings them back.
void set_standard_output_logging(bool on);

// Flushes and closes the log file; loggers obtained afterwards write to standard output only.
// For the very end of the process (the tests remove their temporary folder after it).
void shutdown_logging();

}  // namespace keldo
