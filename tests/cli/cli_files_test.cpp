// The files beside the tool are outside input: hostile backups, text that would forge output,
// several processes at once, a process killed mid-run, a link planted for the log.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "cli_fixture.h"
#include "core/system_connection.h"
#include "platform/memory_registry.h"
#include "platform/registry.h"
#include "platform/text_encoding.h"
#include "support/hostile_files.h"
#include "tweaks/registry_helpers.h"
#include "tweaks/registry_tweak.h"

namespace keldo::testing {
namespace {

using CliFilesTest = CliTest;

void plant_backup(const std::filesystem::path& folder, const std::string& name,
                  const Json& content) {
    write_file(folder / "backups" / name, content.dump(2));
}

// A line break in a field would forge a row of the table, an escape sequence would reach the
// terminal; both are shown escaped. The JSON output is safe by its own escapes.
TEST_F(CliFilesTest, BackupsShowsControlCharactersOfItsFieldsEscaped) {
    plant_backup(folder_, "test_reg_20250101_000000.json",
                 {{"tweak_id", "test_reg\nforged_20990101_000000.json  test_reg"},
                  {"timestamp", "2025-01-01T00:00:00\x1b[2J\x1b]0;owned\x07"},
                  {"description", "x"},
                  {"original_values", Json::object()}});
    const CliRun text = run({"backups"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 1) << text.out;
    EXPECT_EQ(text.out.find('\x1b'), std::string::npos);
    EXPECT_NE(text.out.find("test_reg\\nforged_20990101_000000.json"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("2025-01-01T00:00:00\\x1b[2J\\x1b]0;owned\\x07"), std::string::npos)
        << text.out;

    const Json json = run_json({"backups", "--json"});
    EXPECT_EQ(json[0]["timestamp"], "2025-01-01T00:00:00\x1b[2J\x1b]0;owned\x07");
}

Json backup_content(const Json& tweak_id, const std::string& timestamp) {
    return {{"tweak_id", tweak_id},
            {"timestamp", timestamp},
            {"description", ""},
            {"original_values", {{"k", 1}}}};
}

// The table reads two fields of each file, --json the whole file: both list the same files in
// the same order with the same ones unreadable, and the listing of one tweak leaves out the
// tweak whose id merely begins with its id.
TEST_F(CliFilesTest, TheTableAndTheJsonListTheSameFilesAlike) {
    plant_backup(folder_, "test_reg_20250102_000000.json",
                 backup_content("test_reg", "2025-01-02T00:00:00"));
    write_file(folder_ / "backups" / "test_reg_20250103_000000.json", "{ broken");
    write_file(folder_ / "backups" / "test_reg_20250101_000000.json", "[1, 2]");
    plant_backup(folder_, "test_reg_extra_20250104_000000.json",
                 backup_content("test_reg_extra", "2025-01-04T00:00:00"));
    plant_backup(folder_, "test_ps_20250102_000000.json", backup_content(5, "2025-01-02T12:00:00"));
    write_file(folder_ / "backups" / "notes.json", "{}");

    const CliRun text = run({"backups"});
    ASSERT_EQ(text.status, 0) << text.err;
    const Json json = run_json({"backups", "--json"});
    std::vector<std::string> lines;
    std::istringstream in(text.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), json.size()) << text.out;
    ASSERT_EQ(json.size(), 6u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string file = json[i]["file"];
        EXPECT_EQ(lines[i].rfind(file + "  ", 0), 0u) << lines[i];
        if (json[i].contains("error")) {
            EXPECT_EQ(lines[i].substr(lines[i].size() - 16), "(cannot be read)") << lines[i];
            continue;
        }
        const std::string id = json[i]["tweak_id"];
        const std::string stamp = json[i]["timestamp"];
        EXPECT_NE(lines[i].find("  " + id + " "), std::string::npos) << lines[i];
        EXPECT_EQ(lines[i].substr(lines[i].size() - stamp.size()), stamp) << lines[i];
    }
    EXPECT_EQ(json[0]["file"], "test_reg_extra_20250104_000000.json");
    EXPECT_EQ(json[5]["file"], "notes.json");

    const CliRun own = run({"backups", "test_reg"});
    EXPECT_EQ(own.out,
              "test_reg_20250103_000000.json  (cannot be read)\n"
              "test_reg_20250102_000000.json  test_reg          2025-01-02T00:00:00\n"
              "test_reg_20250101_000000.json  (cannot be read)\n");
}

// A backup nested far too deep is a backup that cannot be read: listed as such, not a crash,
// and the restore falls back to the older one.
TEST_F(CliFilesTest, ADeeplyNestedBackupIsListedAsUnreadableAndPassedOver) {
    ASSERT_TRUE(write_registry("HKCU", kAlphaKey, "Value", 7, platform::kRegDword));
    ASSERT_EQ(run({"apply", "test_reg"}).status, 0);
    write_file(
        folder_ / "backups" / "test_reg_20990101_000000.json",
        R"({"tweak_id": "test_reg", "original_values": {"k": )" + nested_arrays(20000) + "}}");
    const Json all = run_json({"backups", "--json"});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]["file"], "test_reg_20990101_000000.json");
    EXPECT_EQ(all[0]["error"], "cannot be read");
    EXPECT_NE(run({"backups"}).out.find("(cannot be read)"), std::string::npos);

    const CliRun restored = run({"restore", "test_reg"});
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_NE(restored.out.find("restored from backup."), std::string::npos) << restored.out;
    EXPECT_EQ(read("HKCU", kAlphaKey, "Value"), 7);
}

// Each apply used to add a file for good; now every tweak of the run keeps its oldest backup
// and its newest few (a setting with a default).
TEST_F(CliFilesTest, ApplyClearsTheOldBackupsOfItsTweaks) {
    for (int day = 1; day <= 9; ++day) {
        plant_backup(folder_, "test_reg_2025010" + std::to_string(day) + "_000000.json",
                     {{"tweak_id", "test_reg"}, {"original_values", {{"k", day}}}});
    }
    plant_backup(folder_, "test_ps_20250101_000000.json", {{"tweak_id", "test_ps"}});
    plant_backup(folder_, "test_ps_20250102_000000.json", {{"tweak_id", "test_ps"}});
    plant_backup(folder_, "test_ps_20250103_000000.json", {{"tweak_id", "test_ps"}});

    ASSERT_EQ(run({"apply", "test_reg"}).status, 0);
    // Nine planted and the new one: the oldest and the newest five stay.
    Json listed = run_json({"backups", "test_reg", "--json"});
    ASSERT_EQ(listed.size(), 6u);
    EXPECT_EQ(listed.back()["file"], "test_reg_20250101_000000.json");
    EXPECT_EQ(listed[1]["file"], "test_reg_20250109_000000.json");
    EXPECT_EQ(run_json({"backups", "test_ps", "--json"}).size(), 3u);  // not of this run

    write_file(folder_ / "config" / "settings.json", R"({"backups_kept_per_tweak": 2})");
    ASSERT_EQ(run({"restore", "test_reg"}).status, 0);
    ASSERT_EQ(run({"apply", "test_reg"}).status, 0);
    listed = run_json({"backups", "test_reg", "--json"});
    EXPECT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed.back()["file"], "test_reg_20250101_000000.json");
}

#ifndef _WIN32

// Tweaks p0 ... p<n-1>, each setting its own value under one key.
TweakList numbered_catalog(int count) {
    TweakList list;
    for (int i = 0; i < count; ++i) {
        TweakMeta meta;
        meta.id = "p" + std::to_string(i);
        meta.name = "Numbered " + std::to_string(i);
        meta.category = "Test";
        meta.description = "Sets V" + std::to_string(i) + ".";
        list.push_back(std::make_unique<RegistryTweak>(
            meta, std::vector<RegistryValue>{{"HKCU", "Software\\KeldoTest\\Numbered",
                                              "V" + std::to_string(i), 1, kRegDword}}));
    }
    return list;
}

std::vector<std::string> ids(int from, int to) {
    std::vector<std::string> list{"apply", "--no-restore-point"};
    for (int i = from; i < to; ++i) list.push_back("p" + std::to_string(i));
    return list;
}

// Runs the tool in a child process against the registry file of `folder`; the child waits
// until the parent closes the pipe `go`, so that several children start at once.
pid_t spawn_cli(const std::filesystem::path& folder, const std::vector<std::string>& args,
                int count, const int go[2]) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::close(go[1]);
    char byte = 0;
    while (::read(go[0], &byte, 1) > 0) {
    }
    cli::CliEnvironment env;
    env.make_catalog = [count] { return numbered_catalog(count); };
    env.connect_system = [folder] { return connect_to_system(folder); };
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::run_cli(args, out, err, env);
    ::_exit(status);
}

int exit_status(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<bool> values_in_file(const std::filesystem::path& file, int count, std::string* error) {
    auto reg = platform::make_file_registry(platform::path_to_utf8(file), error);
    std::vector<bool> present;
    for (int i = 0; i < count; ++i) {
        present.push_back(std::holds_alternative<platform::RegData>(
            reg->query_value(platform::RootKey::CurrentUser, "Software\\KeldoTest\\Numbered",
                             "V" + std::to_string(i))));
    }
    return present;
}

// Two runs at once on one folder: each takes the file's lock for its change set and first
// reads what the other wrote, so both runs' values are in the file afterwards.
TEST_F(CliFilesTest, TwoProcessesApplyingAtOnceKeepBothRunsChanges) {
    platform::ScopedProcessRunner keep_runner(runner_);
    for (int round = 0; round < 5; ++round) {
        std::filesystem::remove(folder_ / "registry.json");
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        const pid_t first = spawn_cli(folder_, ids(0, 10), 20, go);
        const pid_t second = spawn_cli(folder_, ids(10, 20), 20, go);
        ::close(go[0]);
        ::close(go[1]);  // both start now
        EXPECT_EQ(exit_status(first), 0);
        EXPECT_EQ(exit_status(second), 0);
        std::string error;
        const auto present = values_in_file(folder_ / "registry.json", 20, &error);
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_EQ(std::count(present.begin(), present.end(), true), 20) << "round " << round;
    }
}

// A run killed at any moment leaves the registry file whole: the run writes it once, so the
// file holds all of the run's values or none of them, and what a killed writer left behind
// does not stop the next run.
TEST_F(CliFilesTest, ARunKilledAtAnyMomentLeavesTheFileWhole) {
    platform::ScopedProcessRunner keep_runner(runner_);
    constexpr int kTweaks = 30;
    const auto file = folder_ / "registry.json";
    // Many unrelated values, so that the save itself takes a moment to be killed in.
    auto base = platform::make_memory_registry();
    for (int i = 0; i < 3000; ++i) {
        base->set_value(platform::RootKey::LocalMachine,
                        "SOFTWARE\\Unrelated\\K" + std::to_string(i % 50),
                        "Value" + std::to_string(i), platform::RegData::sz("some text of a value"));
    }
    const std::string base_text = dynamic_cast<platform::MemoryRegistry&>(*base).serialize();

    auto timed_run = [&](std::chrono::microseconds kill_after) {
        write_file(file, base_text);
        std::filesystem::remove_all(folder_ / "backups");
        int go[2];
        EXPECT_EQ(::pipe(go), 0);
        const pid_t child = spawn_cli(folder_, ids(0, kTweaks), kTweaks, go);
        ::close(go[0]);
        const auto start = std::chrono::steady_clock::now();
        ::close(go[1]);
        if (kill_after.count() >= 0) {
            std::this_thread::sleep_for(kill_after);
            ::kill(child, SIGKILL);
        }
        exit_status(child);
        return std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
    };

    const auto whole = timed_run(std::chrono::microseconds(-1));
    std::string error;
    auto present = values_in_file(file, kTweaks, &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(std::count(present.begin(), present.end(), true), kTweaks);

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long> moment(0, whole.count());
    int completed = 0;
    for (int trial = 0; trial < 20; ++trial) {
        timed_run(std::chrono::microseconds(moment(random)));
        error.clear();
        present = values_in_file(file, kTweaks, &error);
        EXPECT_TRUE(error.empty()) << "trial " << trial << ": " << error;
        const auto applied = std::count(present.begin(), present.end(), true);
        EXPECT_TRUE(applied == 0 || applied == kTweaks) << "trial " << trial << ": " << applied;
        completed += applied == kTweaks;
    }
    // A later run still writes, whatever the killed ones left.
    timed_run(std::chrono::microseconds(-1));
    present = values_in_file(file, kTweaks, &error);
    EXPECT_EQ(std::count(present.begin(), present.end(), true), kTweaks);
    RecordProperty("completed_before_the_kill", completed);
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

// The tool as a process of its own, from a folder where someone planted a link in place of
// the day's log file: the elevated program must not append to the file the link names.
TEST_F(CliFilesTest, TheToolNeverAppendsThroughALinkPlantedForItsLog) {
    const auto bin = folder_ / "bin";
    std::filesystem::create_directories(bin / "logs");
    std::filesystem::copy_file(KELDO_CLI_EXE, bin / "keldos-optimizer-cli");
    const auto victim = folder_ / "victim.txt";
    write_file(victim, "untouched\n");
    for (const std::string& day : {today(), std::string("00000000")}) {
        std::filesystem::create_symlink(victim,
                                        bin / "logs" / ("keldos_optimizer_" + day + ".log"));
    }
    const std::string command = "'" + (bin / "keldos-optimizer-cli").string() +
                                "' list >/dev/null 2>'" + (folder_ / "stderr.txt").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(read_file(victim), "untouched\n");
    EXPECT_NE(read_file(folder_ / "stderr.txt").find("is a symbolic link"), std::string::npos)
        << read_file(folder_ / "stderr.txt");
}

#endif

}  // namespace
}  // namespace keldo::testing
