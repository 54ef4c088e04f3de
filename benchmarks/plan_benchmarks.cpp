// The preview of an apply run at the catalog's size: the plan of the 18 Quick Optimize tweaks
// and of all 150, beside `status` of all 150 measured in the same run. The window hands the
// plan the states its cards show, so the plan reads the registry only; the tools cannot be
// started here, so no figure waits on PowerShell. The registry is the stand-in file the tool
// uses on this system.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "core/logging.h"
#include "platform/process_runner.h"
#include "platform/registry.h"
#include "scratch_program.h"
#include "tweaks/catalog_engine.h"
#include "tweaks/change_plan.h"
#include "tweaks/state_reader.h"

namespace {

class NoTools final : public keldo::platform::ProcessRunner {
public:
    keldo::platform::ProcessResult run(keldo::platform::Tool, const std::vector<std::string>&,
                                       std::chrono::milliseconds) override {
        keldo::platform::ProcessResult result;
        result.failure = "cannot be started";
        return result;
    }
};

std::vector<std::string> quick_optimize_ids(const keldo::TweakEngine& engine) {
    std::vector<std::string> ids;
    for (const keldo::BaseTweak* tweak : engine.get_all()) {
        if (tweak->meta.recommended && ids.size() < 18) ids.push_back(tweak->meta.id);
    }
    return ids;
}

std::vector<std::string> all_ids(const keldo::TweakEngine& engine) {
    std::vector<std::string> ids;
    for (const keldo::BaseTweak* tweak : engine.get_all()) ids.push_back(tweak->meta.id);
    return ids;
}

// What the cards show: every tweak's state, read once before the window asks for a plan.
keldo::TweakStates shown_states(const keldo::TweakEngine& engine) {
    return keldo::read_states_in_parallel(engine.get_all());
}

void BM_Yardstick_Status150(benchmark::State& state) {
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        benchmark::DoNotOptimize(keldo::cli::run_cli({"status"}, out, err));
    }
}

void plan_of(benchmark::State& state, bool quick) {
    auto engine = keldo::make_catalog_engine();
    const std::vector<std::string> ids = quick ? quick_optimize_ids(*engine) : all_ids(*engine);
    const keldo::TweakStates states = shown_states(*engine);
    for (auto _ : state) {
        benchmark::DoNotOptimize(keldo::plan_apply(*engine, ids, true, states));
    }
    state.counters["tweaks"] = static_cast<double>(ids.size());
}

void BM_PlanQuickOptimize18(benchmark::State& state) {
    plan_of(state, true);
}

void BM_PlanAll150(benchmark::State& state) {
    plan_of(state, false);
}

// The command line's plan, which reads the states itself.
void BM_DryRunAll150(benchmark::State& state) {
    auto engine = keldo::make_catalog_engine();
    std::vector<std::string> args = {"apply", "--dry-run"};
    for (const std::string& id : all_ids(*engine)) args.push_back(id);
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        benchmark::DoNotOptimize(keldo::cli::run_cli(args, out, err));
    }
}

constexpr auto kMs = benchmark::kMillisecond;

}  // namespace

BENCHMARK(BM_Yardstick_Status150)->Unit(kMs)->UseRealTime()->Iterations(20);
BENCHMARK(BM_PlanQuickOptimize18)->Unit(kMs)->UseRealTime()->Iterations(50);
BENCHMARK(BM_PlanAll150)->Unit(kMs)->UseRealTime()->Iterations(20);
BENCHMARK(BM_DryRunAll150)->Unit(kMs)->UseRealTime()->Iterations(20);

int main(int argc, char** argv) {
    const keldo::bench::ScratchProgram program("keldo-plan-bench");
    keldo::platform::ScopedProcessRunner tools(std::make_shared<NoTools>());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
