// The files beside the program at the sizes years of use (or an attacker) give them, each
// figure beside a yardstick measured in the same run:
//
// - Loading a backup, the settings and the registry stand-in of 1,000, 10,000 and 100,000
//   keys: the time per key must stay flat (loading linear in the file's size).
// - The runs: restore with 10,000 backup files present (the whole command-line process, with
//   the bare process start as yardstick), apply per tweak with 10,000 backups and in a fresh
//   folder (one durable small file as yardstick), 150 tweaks on a stand-in of 10,000
//   unrelated values (rewriting that file once as yardstick), and the `backups` listing of
//   10,000 files (reading 10,000 small files as yardstick).
//
// The command-line tool is run from a copy in a temporary folder (it keeps its files beside
// itself); KELDO_BENCH_CLI names another build of it to compare with.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <spdlog/sinks/sink.h>

#include "core/backup_manager.h"
#include "core/config_manager.h"
#include "core/logging.h"
#include "core/tweak_engine.h"
#include "platform/atomic_file.h"
#include "platform/program_folder.h"
#include "platform/registry.h"
#include "tweaks/catalog.h"
#include "tweaks/registry_tweak.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path g_root;  // this run's temporary folder
fs::path g_cli;   // the tool under test

void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

fs::path fresh_folder(const std::string& name) {
    const fs::path folder = g_root / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

void use_program_folder(const fs::path& folder) {
    keldo::platform::set_program_folder(folder);
}

// ---- hostile sizes ------------------------------------------------------------------------

std::string backup_text(int keys) {
    std::string text =
        "{\n  \"tweak_id\": \"bench\",\n  \"timestamp\": \"2025-01-01T00:00:00\",\n"
        "  \"description\": \"\",\n  \"original_values\": {";
    for (int i = 0; i < keys; ++i) {
        text += (i ? ",\n    \"V" : "\n    \"V") + std::to_string(i) + "\": " + std::to_string(i);
    }
    return text + "\n  }\n}";
}

std::string settings_text(int keys) {
    std::string text = "{\n  \"theme\": \"dark\"";
    for (int i = 0; i < keys; ++i) {
        text += ",\n  \"k" + std::to_string(i) + "\": " + std::to_string(i);
    }
    return text + "\n}";
}

// One key holding `values` values, in the stand-in's own file form.
std::string stand_in_text(int values, const std::string& key = "Bench") {
    std::string text = "{\n  \"HKEY_LOCAL_MACHINE\": {\n    \"keys\": {\n      \"" + key +
                       "\": {\n        \"values\": {";
    for (int i = 0; i < values; ++i) {
        text += std::string(i ? "," : "") + "\n          \"Value" + std::to_string(i) +
                "\": {\n            \"type\": \"REG_SZ\",\n            \"data\": \"some text " +
                std::to_string(i) + "\"\n          }";
    }
    return text + "\n        }\n      }\n    }\n  }\n}";
}

void per_key(benchmark::State& state) {
    state.counters["per_key"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LoadBackup(benchmark::State& state) {
    const fs::path folder = fresh_folder("load-backup");
    keldo::BackupManager backups(folder);
    const fs::path file = folder / "bench_20250101_000000.json";
    write_text(file, backup_text(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto values = backups.restore_from_backup(file);
        if (!values || values->size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("the backup did not load");
            break;
        }
    }
    per_key(state);
}

void BM_LoadSettings(benchmark::State& state) {
    const fs::path folder = fresh_folder("load-settings");
    use_program_folder(folder);
    write_text(folder / "config" / "settings.json",
               settings_text(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        keldo::ConfigManager config;
        if (config.get("k0").is_null()) {
            state.SkipWithError("the settings did not load");
            break;
        }
    }
    per_key(state);
}

void BM_LoadStandIn(benchmark::State& state) {
    const fs::path file = fresh_folder("load-stand-in") / "registry.json";
    write_text(file, stand_in_text(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        std::string error;
        auto registry = keldo::platform::make_file_registry(file.string(), &error);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    per_key(state);
}

// The floor: parsing the same text with the library's own unordered parser.
void BM_Yardstick_ParseUnordered(benchmark::State& state) {
    const std::string text = settings_text(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
    per_key(state);
}

// ---- the tool as a process ----------------------------------------------------------------

int run_tool(const fs::path& folder, const std::vector<std::string>& args) {
    const std::string exe = (folder / "keldos-optimizer-cli").string();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path tool_folder(const std::string& name) {
    const fs::path folder = fresh_folder(name);
    fs::copy_file(g_cli, folder / "keldos-optimizer-cli");
    return folder;
}

std::vector<std::string> catalog_ids() {
    std::vector<std::string> ids;
    for (const auto& tweak : keldo::get_all_tweaks()) ids.push_back(tweak->meta.id);
    return ids;
}

std::string backup_of(const std::string& id) {
    return "{\n  \"tweak_id\": \"" + id +
           "\",\n  \"timestamp\": \"2024-01-01T00:00:00\",\n  \"description\": \"\",\n"
           "  \"original_values\": {\n    \"HKCU\\\\Software\\\\Bench\\\\" +
           id + "\": 1\n  }\n}";
}

// `count` backup files, spread over the given tweaks, all of 2024.
std::set<std::string> plant_backups(const fs::path& folder, const std::vector<std::string>& ids,
                                    int count) {
    std::set<std::string> names;
    char stamp[32];
    for (int i = 0; i < count; ++i) {
        const std::string& id = ids[static_cast<std::size_t>(i) % ids.size()];
        const int n = i / static_cast<int>(ids.size());
        std::snprintf(stamp, sizeof stamp, "_2024%02d%02d_%06d.json", 1 + n / 28 % 12, 1 + n % 28,
                      n);
        const std::string name = id + stamp;
        write_text(folder / "backups" / name, backup_of(id));
        names.insert(name);
    }
    return names;
}

std::string first_registry_tweak() {
    for (const auto& tweak : keldo::get_all_tweaks()) {
        if (dynamic_cast<const keldo::RegistryTweak*>(tweak.get())) return tweak->meta.id;
    }
    return {};
}

void BM_Yardstick_ToolStart(benchmark::State& state) {
    const fs::path folder = tool_folder("tool-start");
    for (auto _ : state) run_tool(folder, {"--version"});
}

// Restoring one tweak with `range(0)` backup files of other tweaks beside its own.
void BM_RestoreProcess(benchmark::State& state) {
    const fs::path folder = tool_folder("restore");
    const std::string id = first_registry_tweak();
    std::vector<std::string> others;
    for (const auto& other : catalog_ids()) {
        if (other != id) others.push_back(other);
    }
    plant_backups(folder, others, static_cast<int>(state.range(0)) - 1);
    plant_backups(folder, {id}, 1);
    for (auto _ : state) run_tool(folder, {"restore", id});
}

// The system's own cost of listing the names of a folder of that many files.
void BM_Yardstick_ListNames(benchmark::State& state) {
    const fs::path folder = fresh_folder("list-names");
    plant_backups(folder, catalog_ids(), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        DIR* dir = opendir((folder / "backups").c_str());
        std::size_t names = 0;
        while (readdir(dir) != nullptr) ++names;
        closedir(dir);
        benchmark::DoNotOptimize(names);
    }
}

void BM_BackupsListingProcess(benchmark::State& state) {
    const fs::path folder = tool_folder("listing");
    plant_backups(folder, catalog_ids(), static_cast<int>(state.range(0)));
    for (auto _ : state) run_tool(folder, {"backups"});
}

void BM_Yardstick_ReadSmallFiles(benchmark::State& state) {
    const fs::path folder = fresh_folder("read-files");
    plant_backups(folder, catalog_ids(), static_cast<int>(state.range(0)));
    std::vector<char> buffer(4096);
    for (auto _ : state) {
        for (const auto& entry : fs::directory_iterator(folder / "backups")) {
            std::ifstream in(entry.path(), std::ios::binary);
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            benchmark::DoNotOptimize(in.gcount());
        }
    }
}

// ---- apply runs in the process ------------------------------------------------------------

// The engine with the catalog on the registry stand-in of `folder`, applying every tweak with
// value backups and no restore point; the time per tweak is the figure.
void apply_catalog(benchmark::State& state, const fs::path& folder,
                   const std::function<void()>& before_each) {
    use_program_folder(folder);
    const std::vector<std::string> ids = catalog_ids();
    for (auto _ : state) {
        state.PauseTiming();
        before_each();
        auto engine = std::make_unique<keldo::TweakEngine>();
        engine->register_many(keldo::get_all_tweaks());
        keldo::platform::ScopedRegistryBackend registry(
            keldo::platform::make_file_registry((folder / "registry.json").string()));
        state.ResumeTiming();
        benchmark::DoNotOptimize(engine->apply_tweaks(ids, false, true));
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["per_tweak"] = benchmark::Counter(
        static_cast<double>(ids.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ApplyFreshFolder(benchmark::State& state) {
    const fs::path folder = fresh_folder("apply-fresh");
    apply_catalog(state, folder, [&] {
        fs::remove_all(folder / "backups");
        fs::remove(folder / "registry.json");
    });
}

void BM_ApplyWith10000Backups(benchmark::State& state) {
    const fs::path folder = fresh_folder("apply-backups");
    const std::set<std::string> planted = plant_backups(folder, catalog_ids(), 10000);
    apply_catalog(state, folder, [&] {
        // Only the planted history stays; what the last run wrote goes.
        for (const auto& entry : fs::directory_iterator(folder / "backups")) {
            if (!planted.count(entry.path().filename().string())) fs::remove(entry.path());
        }
        fs::remove(folder / "registry.json");
    });
}

void BM_ApplyOnStandInWith10000Values(benchmark::State& state) {
    const fs::path folder = fresh_folder("apply-values");
    const std::string base = stand_in_text(10000, "Unrelated");
    apply_catalog(state, folder, [&] {
        fs::remove_all(folder / "backups");
        write_text(folder / "registry.json", base);
    });
}

// One value backup's worth of durable writing: the least a tweak with a backup costs.
void BM_Yardstick_DurableSmallFile(benchmark::State& state) {
    const fs::path folder = fresh_folder("durable");
    const std::string text = backup_of(first_registry_tweak());
    int n = 0;
    for (auto _ : state) {
        std::string name = std::to_string(n++ % 64);
        name += ".json";
        keldo::platform::write_file_atomically(folder / name, text);
    }
}

// Rewriting the stand-in of 10,000 values once, durably: the least a run on it costs.
void BM_Yardstick_RewriteStandIn(benchmark::State& state) {
    const fs::path folder = fresh_folder("rewrite");
    const std::string text = stand_in_text(10000, "Unrelated");
    for (auto _ : state) keldo::platform::write_file_atomically(folder / "registry.json", text);
}

constexpr auto kMs = benchmark::kMillisecond;

BENCHMARK(BM_Yardstick_ParseUnordered)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(kMs);
BENCHMARK(BM_LoadBackup)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(kMs)->Iterations(3);
BENCHMARK(BM_LoadSettings)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(kMs)->Iterations(3);
BENCHMARK(BM_LoadStandIn)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(kMs)->Iterations(3);

BENCHMARK(BM_Yardstick_ListNames)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(kMs)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK(BM_Yardstick_ToolStart)->Unit(kMs)->UseRealTime()->Iterations(20);
BENCHMARK(BM_RestoreProcess)
    ->Arg(1)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(kMs)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK(BM_Yardstick_ReadSmallFiles)->Arg(10000)->Unit(kMs)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BackupsListingProcess)->Arg(10000)->Unit(kMs)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Yardstick_DurableSmallFile)->Unit(kMs)->UseRealTime()->Iterations(200);
BENCHMARK(BM_ApplyFreshFolder)->Unit(kMs)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ApplyWith10000Backups)->Unit(kMs)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Yardstick_RewriteStandIn)->Unit(kMs)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ApplyOnStandInWith10000Values)->Unit(kMs)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    const fs::path base = fs::temp_directory_path();
    std::random_device device;
    g_root = base / ("keldo-bench-" + std::to_string(device()));
    fs::create_directories(g_root);
    const char* cli = std::getenv("KELDO_BENCH_CLI");
    g_cli = cli && *cli ? fs::path(cli) : fs::path(KELDO_CLI_EXE);
    keldo::platform::set_program_folder(g_root);
    // The records still go to the log file, as in the program, but not to the figures.
    keldo::get_logger()->sinks().back()->set_level(spdlog::level::off);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(g_root, ec);
    return 0;
}
