// How quickly the main window opens and switches categories, each beside its yardstick in the
// same run: an empty main window of the same size, and switching to a small category.
//
// Run under a real X server for the figures a user sees (xvfb-run), or offscreen.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "administrator.h"
#include "core/config_manager.h"
#include "platform/admin.h"
#include "platform/process_runner.h"
#include "platform/program_folder.h"
#include "platform/registry.h"
#include "tweaks/catalog_engine.h"
#include "tweaks/state_reader.h"
#include "ui/pages/tweaks_page.h"
#include "ui/shell/main_window.h"
#include "ui/style/theme_manager.h"
#include "ui/support/background.h"

namespace {

// Lets the window be laid out and painted once.
void settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

void BM_EmptyMainWindow(benchmark::State& state) {
    for (auto _ : state) {
        auto window = std::make_unique<QMainWindow>();
        window->resize(1280, 800);
        window->show();
        settle();
        state.PauseTiming();
        window.reset();
        settle();
        state.ResumeTiming();
    }
}

void BM_MainWindowFromReadStates(benchmark::State& state) {
    keldo::ConfigManager config;
    keldo::ThemeManager theme;
    const keldo::TweakStates states = keldo::load_tweaks().states;
    for (auto _ : state) {
        keldo::LoadedTweaks tweaks;
        tweaks.engine = keldo::make_catalog_engine();
        tweaks.states = states;
        auto window = std::make_unique<keldo::MainWindow>(keldo::AppServices{config, theme},
                                                          std::move(tweaks));
        window->resize(1280, 800);
        window->show();
        settle();
        state.PauseTiming();
        window.reset();
        settle();
        state.ResumeTiming();
    }
}

// Switching the tweaks page of a shown window between "Power" (3 tweaks) and a target.
void switch_category(benchmark::State& state, const QString& target) {
    keldo::ConfigManager config;
    keldo::ThemeManager theme;
    keldo::MainWindow window(keldo::AppServices{config, theme}, keldo::load_tweaks());
    window.resize(1280, 800);
    window.show();
    window.show_page(QStringLiteral("tweaks"));
    settle();
    keldo::TweaksPage* page = window.tweaks_page();
    for (auto _ : state) {
        state.PauseTiming();
        page->category_button(QStringLiteral("Power"))->click();
        settle();
        state.ResumeTiming();
        page->category_button(target)->click();
        settle();
    }
}

void BM_SwitchToAll(benchmark::State& state) {
    switch_category(state, QStringLiteral("All"));
}

void BM_SwitchToNetwork(benchmark::State& state) {
    switch_category(state, QStringLiteral("Network"));
}

BENCHMARK(BM_EmptyMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_MainWindowFromReadStates)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK(BM_SwitchToNetwork)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_SwitchToAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid()) {
        return 1;
    }
    keldo::platform::set_program_folder(std::filesystem::path(folder.path().toStdString()));
    keldo::platform::ScopedRegistryBackend registry(keldo::platform::make_memory_registry());
    keldo::platform::ScopedAdminBackend admin(std::make_shared<keldo::bench::Administrator>());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The dashboards of the windows built above may still be gathering: nothing may use the
    // fakes once they go.
    keldo::wait_for_background_work(10000);
    return 0;
}
