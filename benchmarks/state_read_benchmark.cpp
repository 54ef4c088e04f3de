// How long the main window takes to appear when reading the tweaks' states costs what it costs
// on Windows: every PowerShell state check here takes 300 ms, as starting PowerShell does.
// Compares reading the states one after another on the interface thread with reading them in
// parallel (shared checks run once) before the window is built.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include "administrator.h"
#include "core/config_manager.h"
#include "platform/admin.h"
#include "platform/process_runner.h"
#include "platform/program_folder.h"
#include "platform/registry.h"
#include "tweaks/catalog_engine.h"
#include "tweaks/state_reader.h"
#include "ui/shell/main_window.h"
#include "ui/style/theme_manager.h"
#include "ui/support/background.h"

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
        result.out = "DEFAULT";
        return result;
    }

    std::atomic<int> runs{0};
};

std::shared_ptr<SlowPowerShell> g_runner;

void report_runs(benchmark::State& state, int before) {
    state.counters["powershell_runs"] =
        benchmark::Counter(g_runner->runs - before, benchmark::Counter::kAvgIterations);
}

void BM_ReadStatesOneByOne(benchmark::State& state) {
    auto engine = keldo::make_catalog_engine();
    const int before = g_runner->runs;
    for (auto _ : state) {
        benchmark::DoNotOptimize(keldo::read_states_one_by_one(engine->get_all()));
    }
    report_runs(state, before);
}

void BM_ReadStatesInParallel(benchmark::State& state) {
    auto engine = keldo::make_catalog_engine();
    const int before = g_runner->runs;
    for (auto _ : state) {
        benchmark::DoNotOptimize(keldo::read_states_in_parallel(engine->get_all()));
    }
    report_runs(state, before);
}

// From the catalog to the window on screen, each card reading its own state as it is built.
void BM_OpenWindowOneByOne(benchmark::State& state) {
    keldo::ConfigManager config;
    keldo::ThemeManager theme;
    const int before = g_runner->runs;
    for (auto _ : state) {
        keldo::LoadedTweaks tweaks;
        tweaks.engine = keldo::make_catalog_engine();
        tweaks.source = keldo::StateSource::ReadByCards;
        auto window = std::make_unique<keldo::MainWindow>(keldo::AppServices{config, theme},
                                                          std::move(tweaks));
        window->show();
        QApplication::processEvents();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    report_runs(state, before);
}

// The same as the start-up does it: the states are read in parallel on another thread while
// the window is built, and handed to it before it is shown.
void BM_OpenWindowInParallel(benchmark::State& state) {
    keldo::ConfigManager config;
    keldo::ThemeManager theme;
    const int before = g_runner->runs;
    for (auto _ : state) {
        keldo::LoadedTweaks tweaks;
        tweaks.engine = keldo::make_catalog_engine();
        tweaks.source = keldo::StateSource::Later;
        std::shared_ptr<const keldo::TweakEngine> engine = tweaks.engine;
        auto states = std::async(std::launch::async, [engine] {
            return keldo::read_states_in_parallel(engine->get_all());
        });
        auto window = std::make_unique<keldo::MainWindow>(keldo::AppServices{config, theme},
                                                          std::move(tweaks));
        window->show_states(states.get());
        window->show();
        QApplication::processEvents();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    report_runs(state, before);
}

// Building and showing the window alone, from states already read.
void BM_BuildWindowFromReadStates(benchmark::State& state) {
    keldo::ConfigManager config;
    keldo::ThemeManager theme;
    const keldo::TweakStates states = keldo::load_tweaks().states;
    const int before = g_runner->runs;
    for (auto _ : state) {
        keldo::LoadedTweaks tweaks;
        tweaks.engine = keldo::make_catalog_engine();
        tweaks.states = states;
        auto window = std::make_unique<keldo::MainWindow>(keldo::AppServices{config, theme},
                                                          std::move(tweaks));
        window->show();
        QApplication::processEvents();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    report_runs(state, before);
}

BENCHMARK(BM_ReadStatesOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReadStatesInParallel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_OpenWindowOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpenWindowInParallel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BuildWindowFromReadStates)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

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

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The dashboards of the windows built above may still be gathering: nothing may use the
    // fakes once they go.
    keldo::wait_for_background_work(10000);
    return 0;
}
