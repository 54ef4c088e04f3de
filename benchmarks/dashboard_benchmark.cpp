// Whether showing the dashboard keeps the interface thread free. Each switch to the dashboard
// gathers the system information again; here the graphics name falls back to a PowerShell
// query that takes 300 ms, as starting PowerShell does on Windows (the other facts are this
// machine's own, with their 0.1 s processor sampling). A 1 ms timer on the interface thread
// measures the longest gap between its ticks: the longest time the interface could not react.
//
//   BM_IdleEventLoop            yardstick: the window shown, nothing happening
//   BM_SwitchToTweaks           yardstick: a page switch with its fade, no gathering
//   BM_DashboardSwitch          switching to the dashboard until its new facts are shown
//   BM_RefreshButton            the same gather and display without a fade
//   BM_GatherOnInterfaceThread  the same gather made on the interface thread, for comparison

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "administrator.h"
#include "core/config_manager.h"
#include "core/system_info.h"
#include "core/tweak_engine.h"
#include "platform/admin.h"
#include "platform/process_runner.h"
#include "platform/program_folder.h"
#include "platform/registry.h"
#include "platform/system_facts.h"
#include "ui/pages/dashboard_page.h"
#include "ui/shell/main_window.h"
#include "ui/style/theme_manager.h"
#include "ui/support/background.h"
#include "ui/widgets/modern_button.h"

namespace {

using namespace std::chrono_literals;

class SlowPowerShell final : public keldo::platform::ProcessRunner {
public:
    keldo::platform::ProcessResult run(keldo::platform::Tool tool, const std::vector<std::string>&,
                                       std::chrono::milliseconds) override {
        keldo::platform::ProcessResult result;
        if (tool != keldo::platform::Tool::PowerShell) {
            result.failure = "cannot be started";
            return result;
        }
        ++runs;
        std::this_thread::sleep_for(300ms);
        result.started = true;
        result.exit_code = 0;
        result.out = "Fake Graphics Adapter\r\n";
        return result;
    }

    std::atomic<int> runs{0};
};

// No graphics controller from WMI (as on Linux, where the query always fails), so every
// gather takes the PowerShell fallback.
class NoWmiFacts final : public keldo::platform::SystemFactsBackend {
public:
    NoWmiFacts() : real_(keldo::platform::make_system_facts()) {}

    std::string architecture() override { return real_->architecture(); }
    std::string host_name() override { return real_->host_name(); }
    keldo::platform::Fact<std::string> account_name() override { return real_->account_name(); }
    std::optional<std::string> environment_variable(const std::string& name) override {
        return real_->environment_variable(name);
    }
    keldo::platform::OsRelease os_release() override { return real_->os_release(); }
    std::string processor_identifier() override { return real_->processor_identifier(); }
    std::optional<unsigned> physical_core_count() override { return real_->physical_core_count(); }
    std::optional<unsigned> logical_processor_count() override {
        return real_->logical_processor_count();
    }
    std::optional<double> current_clock_mhz() override { return real_->current_clock_mhz(); }
    keldo::platform::Fact<double> processor_use_percent(
        std::chrono::milliseconds interval) override {
        return real_->processor_use_percent(interval);
    }
    keldo::platform::Fact<keldo::platform::MemoryFigures> memory() override {
        return real_->memory();
    }
    keldo::platform::Fact<std::vector<keldo::platform::VolumeFacts>> volumes() override {
        return real_->volumes();
    }
    keldo::platform::Fact<keldo::platform::VolumeUsage> volume_usage(
        const std::string& mountpoint) override {
        return real_->volume_usage(mountpoint);
    }
    keldo::platform::Fact<std::vector<keldo::platform::NetworkInterfaceFacts>> network_interfaces()
        override {
        return real_->network_interfaces();
    }
    keldo::platform::Fact<std::chrono::system_clock::time_point> boot_time() override {
        return real_->boot_time();
    }
    keldo::platform::Fact<std::vector<keldo::platform::VideoController>> video_controllers()
        override {
        return keldo::platform::Fact<std::vector<keldo::platform::VideoController>>::failed(
            "no WMI");
    }

private:
    std::shared_ptr<keldo::platform::SystemFactsBackend> real_;
};

// The longest time between two ticks of a 1 ms timer on the interface thread.
class StallMeter {
public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ns_ = std::max(longest_ns_, now - last_ns_);
            last_ns_ = now;
        });
    }
    void start() {
        longest_ns_ = 0;
        clock_.start();
        last_ns_ = 0;
        timer_.start();
    }
    // Milliseconds.
    double stop() {
        timer_.stop();
        // The time since the last tick counts as well.
        longest_ns_ = std::max(longest_ns_, clock_.nsecsElapsed() - last_ns_);
        return static_cast<double>(longest_ns_) / 1e6;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ns_ = 0;
    qint64 longest_ns_ = 0;
};

std::shared_ptr<SlowPowerShell> g_runner;
std::unique_ptr<keldo::ConfigManager> g_config;
std::unique_ptr<keldo::ThemeManager> g_theme;

std::unique_ptr<keldo::MainWindow> shown_window() {
    keldo::LoadedTweaks tweaks;
    tweaks.engine = std::make_unique<keldo::TweakEngine>();
    auto window = std::make_unique<keldo::MainWindow>(keldo::AppServices{*g_config, *g_theme},
                                                      std::move(tweaks));
    window->resize(1280, 800);
    window->show();
    auto* dashboard =
        qobject_cast<keldo::DashboardPage*>(window->page(QStringLiteral("dashboard")));
    // The refresh the page starts when it is built.
    while (dashboard->refreshing()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return window;
}

// The longest stall of each iteration, and the PowerShell runs while measuring.
struct Stalls {
    std::vector<double> longest_ms;
    int powershell_runs = 0;

    void add(double ms, int runs) {
        longest_ms.push_back(ms);
        powershell_runs += runs;
    }
};

void report(benchmark::State& state, Stalls stalls) {
    std::sort(stalls.longest_ms.begin(), stalls.longest_ms.end());
    if (stalls.longest_ms.empty()) return;
    state.counters["longest_stall_ms"] = stalls.longest_ms.back();
    state.counters["median_longest_stall_ms"] = stalls.longest_ms[stalls.longest_ms.size() / 2];
    state.counters["powershell_runs"] =
        benchmark::Counter(stalls.powershell_runs, benchmark::Counter::kAvgIterations);
}

void run_events_for(std::chrono::milliseconds span) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < span.count()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
}

void BM_IdleEventLoop(benchmark::State& state) {
    auto window = shown_window();
    StallMeter meter;
    Stalls stalls;
    for (auto _ : state) {
        const int runs = g_runner->runs;
        meter.start();
        run_events_for(450ms);  // about as long as a refresh takes
        stalls.add(meter.stop(), g_runner->runs - runs);
    }
    report(state, std::move(stalls));
}

// Until the fade has ended, as long as a refresh takes at least.
void BM_SwitchToTweaks(benchmark::State& state) {
    auto window = shown_window();
    StallMeter meter;
    Stalls stalls;
    for (auto _ : state) {
        state.PauseTiming();
        window->show_page(QStringLiteral("dashboard"));
        auto* dashboard =
            qobject_cast<keldo::DashboardPage*>(window->page(QStringLiteral("dashboard")));
        while (dashboard->refreshing()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        run_events_for(700ms);  // the dashboard's own fade
        state.ResumeTiming();

        const int runs = g_runner->runs;
        meter.start();
        window->show_page(QStringLiteral("tweaks"));
        run_events_for(700ms);
        stalls.add(meter.stop(), g_runner->runs - runs);
    }
    report(state, std::move(stalls));
}

void BM_DashboardSwitch(benchmark::State& state) {
    auto window = shown_window();
    auto* dashboard =
        qobject_cast<keldo::DashboardPage*>(window->page(QStringLiteral("dashboard")));
    StallMeter meter;
    Stalls stalls;
    for (auto _ : state) {
        state.PauseTiming();
        window->show_page(QStringLiteral("tweaks"));
        run_events_for(700ms);
        state.ResumeTiming();

        const int runs = g_runner->runs;
        meter.start();
        window->show_page(QStringLiteral("dashboard"));
        while (dashboard->refreshing()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        stalls.add(meter.stop(), g_runner->runs - runs);
    }
    report(state, std::move(stalls));
}

void BM_RefreshButton(benchmark::State& state) {
    auto window = shown_window();
    auto* dashboard =
        qobject_cast<keldo::DashboardPage*>(window->page(QStringLiteral("dashboard")));
    run_events_for(100ms);
    StallMeter meter;
    Stalls stalls;
    for (auto _ : state) {
        const int runs = g_runner->runs;
        meter.start();
        dashboard->refresh_button()->click();
        while (dashboard->refreshing()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        run_events_for(5ms);  // the repaint with the new texts
        stalls.add(meter.stop(), g_runner->runs - runs);
    }
    report(state, std::move(stalls));
}

void BM_GatherOnInterfaceThread(benchmark::State& state) {
    auto window = shown_window();
    StallMeter meter;
    Stalls stalls;
    for (auto _ : state) {
        const int runs = g_runner->runs;
        meter.start();
        bool done = false;
        QTimer::singleShot(5, [&done] {
            benchmark::DoNotOptimize(keldo::SystemInfo::gather());
            done = true;
        });
        while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        run_events_for(5ms);
        stalls.add(meter.stop(), g_runner->runs - runs);
    }
    report(state, std::move(stalls));
}

BENCHMARK(BM_IdleEventLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SwitchToTweaks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DashboardSwitch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_RefreshButton)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_GatherOnInterfaceThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid()) {
        return 1;
    }
    keldo::platform::set_program_folder(std::filesystem::path(folder.path().toStdString()));
    keldo::platform::ScopedRegistryBackend registry(keldo::platform::make_memory_registry());
    g_runner = std::make_shared<SlowPowerShell>();
    keldo::platform::ScopedProcessRunner runner(g_runner);
    keldo::platform::ScopedAdminBackend admin(std::make_shared<keldo::bench::Administrator>());
    keldo::platform::ScopedSystemFacts facts(std::make_shared<NoWmiFacts>());
    g_config = std::make_unique<keldo::ConfigManager>();
    g_config->set("check_admin_on_start", false);
    g_theme = std::make_unique<keldo::ThemeManager>();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Nothing may still use the fakes when they go.
    keldo::wait_for_background_work(10000);
    g_theme.reset();
    g_config.reset();
    return 0;
}
