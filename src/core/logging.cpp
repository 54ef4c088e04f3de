#include "core/logging.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <vector>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>

#include "core/text.h"
#include "platform/own_files.h"
#include "platform/program_folder.h"
#include "platform/text_encoding.h"

namespace keldo {

namespace {

// The level names of the file format, left-aligned in eight characters.
class LevelFlag : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&,
                spdlog::memory_buf_t& dest) override {
        const char* name = "DEBUG   ";
        switch (msg.level) {
            case spdlog::level::trace: name = "TRACE   "; break;
            case spdlog::level::debug: name = "DEBUG   "; break;
            case spdlog::level::info: name = "INFO    "; break;
            case spdlog::level::warn: name = "WARNING "; break;
            case spdlog::level::err: name = "ERROR   "; break;
            case spdlog::level::critical: name = "CRITICAL"; break;
            default: break;
        }
        dest.append(name, name + 8);
    }

    std::unique_ptr<custom_flag_formatter> clone() const override {
        return std::make_unique<LevelFlag>();
    }
};

// The message with its control characters escaped: logged text often comes from outside (a
// backup's value keys, a tool's output, a file's parse error), and a line break in it would
// otherwise write whole lines that look like the program's own.
// It is also cut at kMaxLogMessageBytes: a name, a setting or a tool's output of megabytes would
// otherwise become a line of megabytes.
class EscapedMessageFlag : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&,
                spdlog::memory_buf_t& dest) override {
        const std::string_view payload(msg.payload.data(), msg.payload.size());
        const std::string_view kept = utf8_prefix(payload, kMaxLogMessageBytes);
        std::string text = escape_control_characters(kept);
        if (kept.size() < payload.size()) {
            text += " [" + std::to_string(payload.size() - kept.size()) + " more bytes not logged]";
        }
        dest.append(text.data(), text.data() + text.size());
    }

    std::unique_ptr<custom_flag_formatter> clone() const override {
        return std::make_unique<EscapedMessageFlag>();
    }
};

std::unique_ptr<spdlog::formatter> make_formatter(
    const std::string& eol = spdlog::details::os::default_eol) {
    auto formatter =
        std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::local, eol);
    formatter->add_flag<LevelFlag>('*').add_flag<EscapedMessageFlag>('~').set_pattern(
        "%Y-%m-%d %H:%M:%S | %* | %n | %~");
    return formatter;
}

// Standard output through the C stream, so that whatever stdout is at the time of the record
// (a console, a pipe, a test's capture) receives it.
class StdoutSink : public spdlog::sinks::base_sink<std::mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    void flush_() override { std::fflush(stdout); }
};

// The day's log file, opened without following a link planted in the log folder (the
// program may run elevated, and the folder is the user's).
class LogFileSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit LogFileSink(std::unique_ptr<platform::AppendFile> file) : file_(std::move(file)) {}

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        file_->write(std::string_view(line.data(), line.size()));
    }
    void flush_() override {}  // every line is handed to the system as it is written

private:
    std::unique_ptr<platform::AppendFile> file_;
};

std::string today_yyyymmdd() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[16];
    std::strftime(text, sizeof(text), "%Y%m%d", &local);
    return text;
}

class LogState {
public:
    static LogState& instance() {
        static LogState state;
        return state;
    }

    std::shared_ptr<spdlog::logger> get(const std::string& name) {
        std::lock_guard lock(mutex_);
        set_up();
        auto it = loggers_.find(name);
        if (it != loggers_.end()) return it->second;
        std::vector<spdlog::sink_ptr> sinks;
        if (file_sink_) sinks.push_back(file_sink_);
        sinks.push_back(stdout_sink_);
        auto logger = std::make_shared<spdlog::logger>(name, sinks.begin(), sinks.end());
        logger->set_level(spdlog::level::debug);
        // Every record reaches the file at once: the log is what is left after a crash.
        logger->flush_on(spdlog::level::debug);
        loggers_.emplace(name, logger);
        return logger;
    }

    std::filesystem::path folder() {
        std::lock_guard lock(mutex_);
        set_up();
        return folder_;
    }

    std::filesystem::path file() {
        std::lock_guard lock(mutex_);
        set_up();
        return file_;
    }

    void set_standard_output(bool on) {
        std::lock_guard lock(mutex_);
        set_up();
        stdout_sink_->set_level(on ? spdlog::level::info : spdlog::level::off);
    }

    void shutdown() {
        std::lock_guard lock(mutex_);
        if (!file_sink_) return;
        file_sink_->flush();
        for (auto& [name, logger] : loggers_) {
            auto& sinks = logger->sinks();
            std::erase(sinks, file_sink_);
        }
        file_sink_.reset();
    }

private:
    // Fixed at the first use: the folder, and the file named after the day of start.
    void set_up() {
        if (ready_) return;
        ready_ = true;
        folder_ = platform::program_folder() / "logs";
        file_ = folder_ / ("keldos_optimizer_" + today_yyyymmdd() + ".log");
        stdout_sink_ = std::make_shared<StdoutSink>();
        stdout_sink_->set_level(spdlog::level::info);
        // The C stream adds the carriage return itself where the system wants one.
        stdout_sink_->set_formatter(make_formatter("\n"));
        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
        std::string why;
        auto file = platform::open_own_file_for_append(file_, &why);
        if (file) {
            file_sink_ = std::make_shared<LogFileSink>(std::move(file));
            file_sink_->set_level(spdlog::level::debug);
            file_sink_->set_formatter(make_formatter());
        } else {
            // Logging never fails its caller; without a file the records still reach stdout.
            std::fprintf(stderr, "Cannot open the log file %s: %s\n",
                         escape_control_characters(platform::path_to_utf8(file_)).c_str(),
                         escape_control_characters(why).c_str());
        }
    }

    std::mutex mutex_;
    bool ready_ = false;
    std::filesystem::path folder_;
    std::filesystem::path file_;
    spdlog::sink_ptr file_sink_;
    spdlog::sink_ptr stdout_sink_;
    std::map<std::string, std::shared_ptr<spdlog::logger>> loggers_;
};

}  // namespace

std::shared_ptr<spdlog::logger> get_logger(const std::string& name) {
    return LogState::instance().get(name);
}

ClearedLogs clear_log_files() {
    ClearedLogs cleared;
    std::error_code ec;
    const auto folder = LogState::instance().folder();
    const auto current = LogState::instance().file();
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const auto& path = it->path();
        if (path.extension() != ".log") continue;
        std::error_code file_ec;
        if (!it->is_regular_file(file_ec)) continue;
#ifndef _WIN32
        // Windows refuses to delete the file the process holds open; elsewhere the open file
        // could be unlinked and the day's records would go nowhere, so keep it the same way.
        if (std::filesystem::equivalent(path, current, file_ec)) {
            ++cleared.kept;
            continue;
        }
#endif
        if (std::filesystem::remove(path, file_ec)) {
            ++cleared.deleted;
        } else {
            ++cleared.kept;
        }
    }
    return cleared;
}

int clear_logs() {
    return clear_log_files().deleted;
}

std::filesystem::path get_log_path() {
    return LogState::instance().file();
}

void set_standard_output_logging(bool on) {
    LogState::instance().set_standard_output(on);
}

void shutdown_logging() {
    LogState::instance().shutdown();
}

}  // namespace keldo
