#pragma once

namespace keldo::cli {

// The engine's log records still go to the log file, but no longer to the console: the tool's
// standard output is its result (often JSON read by a script) and its progress has its own
// lines on standard error.
void keep_log_records_off_console();

}  // namespace keldo::cli
