// What the program changed, at the size of the catalog: `check` of 150 recorded registry
// tweaks and `restore --all` of 150, each beside `status` of the same 150 tweaks measured in
// the same run (the state read every window start and every `status` makes). The commands
// run in this process, on the registry stand-in file as the tool on this system does.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "core/json.h"
#include "core/logging.h"
#include "platform/registry.h"
#include "scratch_program.h"
#include "tweaks/registry_tweak.h"

namespace {

constexpr int kTweaks = 150;

// 150 registry tweaks of two values each, as the catalog's are.
keldo::TweakList make_catalog() {
    keldo::TweakList list;
    for (int i = 0; i < kTweaks; ++i) {
        keldo::TweakMeta meta;
        meta.id = "bench_" + std::to_string(i);
        meta.name = "Bench " + std::to_string(i);
        meta.description = "Benchmark tweak";
        const std::string path = "Software\\KeldoBench\\T" + std::to_string(i);
        list.push_back(std::make_unique<keldo::RegistryTweak>(
            meta, std::vector<keldo::RegistryValue>{{"HKCU", path, "A", 1, keldo::kRegDword},
                                                    {"HKCU", path, "B", "on", keldo::kRegSz}}));
    }
    return list;
}

keldo::cli::CliEnvironment environment() {
    keldo::cli::CliEnvironment env;
    env.make_catalog = make_catalog;
    return env;
}

int run(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    return keldo::cli::run_cli(args, out, err, environment());
}

// How many tweaks `check` reports: the figures mean something only with all 150 recorded.
std::size_t recorded() {
    std::ostringstream out;
    std::ostringstream err;
    keldo::cli::run_cli({"check", "--json"}, out, err, environment());
    return keldo::Json::parse(out.str()).size();
}

std::vector<std::string> apply_all() {
    std::vector<std::string> args = {"apply", "--no-restore-point"};
    for (int i = 0; i < kTweaks; ++i) args.push_back("bench_" + std::to_string(i));
    return args;
}

void BM_Yardstick_Status(benchmark::State& state) {
    run(apply_all());
    for (auto _ : state) benchmark::DoNotOptimize(run({"status"}));
}

void BM_Check(benchmark::State& state) {
    run(apply_all());
    if (recorded() != kTweaks) state.SkipWithError("not every tweak is recorded");
    for (auto _ : state) benchmark::DoNotOptimize(run({"check"}));
}

void BM_RestoreAllDryRun(benchmark::State& state) {
    run(apply_all());
    for (auto _ : state) benchmark::DoNotOptimize(run({"restore", "--all", "--dry-run"}));
}

void BM_RestoreAll(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        run(apply_all());
        if (recorded() != kTweaks) state.SkipWithError("not every tweak is recorded");
        state.ResumeTiming();
        if (run({"restore", "--all"}) != 0) state.SkipWithError("restore --all failed");
    }
}

constexpr auto kMs = benchmark::kMillisecond;

}  // namespace

BENCHMARK(BM_Yardstick_Status)->Unit(kMs)->UseRealTime()->Iterations(20);
BENCHMARK(BM_Check)->Unit(kMs)->UseRealTime()->Iterations(20);
BENCHMARK(BM_RestoreAllDryRun)->Unit(kMs)->UseRealTime()->Iterations(20);
BENCHMARK(BM_RestoreAll)->Unit(kMs)->UseRealTime()->Iterations(10);

int main(int argc, char** argv) {
    const keldo::bench::ScratchProgram program("keldo-undo-bench");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
