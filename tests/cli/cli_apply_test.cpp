// apply, status, restore and backups against the in-memory registry and the fake tools.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <streambuf>

#include "cli_fixture.h"
#include "core/system_connection.h"
#include "platform/program_folder.h"
#include "support/fake_tweak.h"
#include "tweaks/registry_helpers.h"

namespace keldo::testing {
namespace {

using CliApplyTest = CliTest;

// Keeps each piece the stream hands on separately: on an unbuffered error stream every piece
// is a write of its own.
class PieceRecorder : public std::streambuf {
public:
    std::vector<std::string> pieces;

protected:
    // Without this override the base class would pass a block on character by character through
    // overflow(), and one write would look like many.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        pieces.emplace_back(s, static_cast<std::size_t>(n));
        return n;
    }
    // Single characters arrive here because the buffer has no put area. An eof argument carries no
    // character, so nothing is recorded, and not_eof() returns a value that still reports success.
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) pieces.emplace_back(1, traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
};

// An id that is not in the list gives "missing", so a failed comparison shows that word instead of
// stopping on an exception.
std::string status_of(const Json& list, const std::string& id) {
    for (const auto& t : list) {
        if (t["id"] == id) return t["status"];
    }
    return "missing";
}

TEST_F(CliApplyTest, TheErrorStreamGetsWholeLinesInFewWrites) {
    cli::CliEnvironment env;
    env.make_catalog = make_cli_test_catalog;
    PieceRecorder recorder;
    std::ostream err(&recorder);
    // With unitbuf the stream flushes after each output operation, as std::cerr does, so gathering
    // lines has to happen before the text reaches this stream.
    err.setf(std::ios::unitbuf);
    std::ostringstream out;
    // Progress lines, the refused restore point's line, and a usage error's two lines.
    cli::run_cli({"apply", "test_reg", "test_svc"}, out, err, env);
    EXPECT_NE(cli::run_cli({"apply", "no_such_tweak"}, out, err, env), 0);
    std::string all;
    for (const std::string& piece : recorder.pieces) {
        // This has to stop the test, since back() on an empty string is undefined.
        ASSERT_FALSE(piece.empty());
        EXPECT_EQ(piece.back(), '\n') << '"' << piece << '"';
        all += piece;
    }
    const auto lines = std::count(all.begin(), all.end(), '\n');
    // Nine or more lines in at most five writes can only hold if several lines share a write.
    EXPECT_GE(lines, 9) << all;
    // The progress of a quick run is gathered: far fewer writes than lines.
    EXPECT_LE(recorder.pieces.size(), 5u) << all;
    EXPECT_NE(all.find("[1/2] Preparing: Visual Effects"), std::string::npos) << all;
    EXPECT_NE(all.find("[2/2] Completed."), std::string::npos) << all;
}

TEST_F(CliApplyTest, ApplyStatusRestoreRoundTrip) {
    // One value present before, one absent: restoring must bring back the first and remove
    // the second.
    ASSERT_TRUE(write_registry("HKCU", kAlphaKey, "Value", 7, platform::kRegDword));
    // A value of 7 where the tweak wants 1, and no Mode at all, reads as "default": the status has
    // no separate word for foreign values.
    EXPECT_EQ(status_of(run_json({"status", "--json"}), "test_reg"), "default");

    const CliRun applied = run({"apply", "test_reg"});
    ASSERT_EQ(applied.status, 0) << applied.err;
    EXPECT_NE(applied.out.find("applied  test_reg: 'Visual Effects \u2192 Test' applied"),
              std::string::npos)
        << applied.out;
    // Progress goes to standard error only.
    EXPECT_NE(applied.err.find("[1/1] Preparing: Visual Effects \u2192 Test"), std::string::npos);
    EXPECT_NE(applied.err.find("[1/1] Completed."), std::string::npos);
    EXPECT_EQ(applied.out.find("Preparing"), std::string::npos);
    EXPECT_EQ(read("HKCU", kAlphaKey, "Value"), 1);
    EXPECT_EQ(read("HKCU", kAlphaKey, "Mode"), "fast");

    const Json status = run_json({"status", "test_reg", "test_ps", "--json"});
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[0], Json::parse(R"({"id": "test_reg", "name": "Visual Effects \u2192 Test",
                                         "category": "Alpha", "status": "applied",
                                         "preference_only": false})"));
    // The state check cannot start PowerShell here, which reads as "default".
    EXPECT_EQ(status[1]["status"], "default");

    const Json backups = run_json({"backups", "test_reg", "--json"});
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0]["tweak_id"], "test_reg");
    // The null is how a backup records that a value did not exist. The restore below relies on it
    // to delete Mode rather than write something in its place.
    EXPECT_EQ(backups[0]["original_values"],
              Json::parse(R"({"HKCU\\Software\\KeldoTest\\Alpha\\Value": 7,
                              "HKCU\\Software\\KeldoTest\\Alpha\\Mode": null})"));

    const CliRun restored = run({"restore", "test_reg"});
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_NE(restored.out.find("restored from backup."), std::string::npos);
    EXPECT_EQ(read("HKCU", kAlphaKey, "Value"), 7);
    EXPECT_TRUE(read("HKCU", kAlphaKey, "Mode").is_null());
    EXPECT_EQ(status_of(run_json({"status", "--json"}), "test_reg"), "default");
    // The backup stays in place after the restore.
    EXPECT_EQ(backup_files().size(), 1u);
}

// Several tweaks are restored after one reading of the backup folder, each from its own
// backup, not from a backup of a tweak read for another.
TEST_F(CliApplyTest, SeveralTweaksAreRestoredEachFromItsOwnBackup) {
    // The machine-wide tweak is refused without administrator rights, and then there would be no
    // second backup to mix up with the first.
    admin_->set_admin(true);
    ASSERT_TRUE(write_registry("HKCU", kAlphaKey, "Value", 7, platform::kRegDword));
    ASSERT_TRUE(write_registry("HKLM", "SOFTWARE\\KeldoTest", "Level", 2, platform::kRegDword));
    ASSERT_EQ(run({"apply", "test_reg", "test_admin"}).status, 0);
    ASSERT_EQ(read("HKLM", "SOFTWARE\\KeldoTest", "Level"), 5);

    // The ids come in the opposite order to the apply, with test_admin named twice. Two results
    // are expected, in the order of first mention.
    const Json restored = run_json({"restore", "--json", "test_admin", "test_reg", "test_admin"});
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[0]["id"], "test_admin");
    EXPECT_EQ(restored[0]["name"], "Machine Tweak");
    EXPECT_EQ(restored[1]["id"], "test_reg");
    for (const auto& r : restored) {
        EXPECT_TRUE(r["success"].get<bool>()) << r.dump();
        EXPECT_NE(r["message"].get<std::string>().find("restored from backup."), std::string::npos)
            << r.dump();
    }
    // The originals differ, 7 and 2, so a value restored from the other tweak's backup would show.
    EXPECT_EQ(read("HKCU", kAlphaKey, "Value"), 7);
    EXPECT_TRUE(read("HKCU", kAlphaKey, "Mode").is_null());
    EXPECT_EQ(read("HKLM", "SOFTWARE\\KeldoTest", "Level"), 2);
}

TEST_F(CliApplyTest, DryRunChangesNothingAndShowsEveryWrite) {
    // With rights the plan announces a restore point, which the test without rights expects to be
    // false.
    admin_->set_admin(true);
    ASSERT_TRUE(write_registry("HKCU", kAlphaKey, "Value", 7, platform::kRegDword));

    const CliRun text = run({"apply", "--dry-run", "test_reg", "test_ps", "test_svc"});
    ASSERT_EQ(text.status, 0) << text.err;
    // Each write is shown as current value, new value and registry type. The 7 comes from the
    // registry, so a dry run does read the present state.
    EXPECT_NE(text.out.find("HKCU\\Software\\KeldoTest\\Alpha\\Value: 7 -> 1 (REG_DWORD)"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("HKCU\\Software\\KeldoTest\\Alpha\\Mode: absent -> \"fast\" (REG_SZ)"),
              std::string::npos);
    EXPECT_NE(text.out.find("    Set-Thing -On; Write-Output 'APPLIED'"), std::string::npos);
    // The space after "start=" belongs to the syntax of sc, which does not accept the option
    // without it.
    EXPECT_NE(text.out.find("would run: sc config KeldoSvc start= disabled"), std::string::npos);
    EXPECT_NE(text.out.find("A System Restore point would be created first."), std::string::npos);

    const Json plan = run_json({"apply", "--dry-run", "--json", "test_reg", "test_ps"});
    EXPECT_EQ(plan["restore_point"], true);
    EXPECT_EQ(plan["tweaks"][0]["writes"][1],
              Json::parse(R"({"value_key": "HKCU\\Software\\KeldoTest\\Alpha\\Mode",
                              "current": null, "new": "fast", "type": "REG_SZ"})"));
    EXPECT_EQ(plan["tweaks"][1]["script"], "Set-Thing -On; Write-Output 'APPLIED'");

    // No write and no backup; the tools only answer questions (the script's state check and
    // `sc qc`): no restore point, no apply script, no `sc config`.
    EXPECT_EQ(read("HKCU", kAlphaKey, "Value"), 7);
    EXPECT_TRUE(read("HKCU", kAlphaKey, "Mode").is_null());
    EXPECT_TRUE(backup_files().empty());
    // The recorded calls cover both dry runs above, the text one and the JSON one.
    for (const auto& call : runner_->calls()) {
        if (call.tool == platform::Tool::Sc) {
            // "qc" queries a service's configuration, while "config" would change it.
            EXPECT_EQ(call.args.at(0), "qc");
        } else {
            EXPECT_NE(call.args.back().find("Get-Thing"), std::string::npos) << call.args.back();
        }
    }
}

TEST_F(CliApplyTest, DryRunNamesTheTwinsTheAppliedAndTheServiceStartType) {
    // Both values already equal what the tweak writes, which is what makes it count as applied;
    // one of them alone would not show this.
    ASSERT_TRUE(write_registry("HKCU", kAlphaKey, "Value", 1, platform::kRegDword));
    ASSERT_TRUE(write_registry("HKCU", kAlphaKey, "Mode", "fast", platform::kRegSz));
    // Every tool call gets this answer, laid out like the output of `sc qc`. Start type 4 is the
    // disabled one, so now and new come out equal.
    runner_->set_handler([](const FakeProcessRunner::Call&) {
        return FakeProcessRunner::exited(0, "        START_TYPE         : 4   DISABLED\n");
    });

    const CliRun text = run({"apply", "--dry-run", "test_reg", "test_svc"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("test_reg: Visual Effects \u2192 Test\n  already applied"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("  start type: disabled -> disabled\n"), std::string::npos);

    const Json plan = run_json({"apply", "--dry-run", "--json", "test_reg", "test_svc"});
    EXPECT_EQ(plan["tweaks"][0]["already_applied"], true);
    EXPECT_EQ(plan["tweaks"][0]["turns_on"], Json::array());
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(plan["tweaks"][1]["start_type"], (Json{{"now", "disabled"}, {"new", "disabled"}}));
    EXPECT_EQ(plan["tweaks"][1]["commands"].size(), 2u) << "the fields it printed before stay";
}

TEST_F(CliApplyTest, DryRunWithoutRightsNamesTheRefusal) {
    // The refusal is part of the plan, under the tweak it concerns, so a caller can learn of it
    // before applying anything.
    const Json plan = run_json({"apply", "--dry-run", "--json", "test_admin"});
    EXPECT_EQ(plan["restore_point"], false);
    EXPECT_EQ(plan["tweaks"][0]["refused"], "'Machine Tweak' requires Administrator privileges.");
}

TEST_F(CliApplyTest, FailedTweakGivesExitOneAndTheOthersStillApply) {
    // The tweak that will be refused comes first, so the success of the second shows that the run
    // goes on after a failure.
    const CliRun r = run({"apply", "--json", "test_admin", "test_reg"});
    EXPECT_EQ(r.status, 1);
    const Json results = Json::parse(r.out);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0]["success"], false);
    EXPECT_EQ(results[0]["message"], "'Machine Tweak' requires Administrator privileges.");
    EXPECT_EQ(results[1]["success"], true);
    EXPECT_EQ(read("HKCU", kAlphaKey, "Value"), 1);
    EXPECT_TRUE(read("HKLM", "SOFTWARE\\KeldoTest", "Level").is_null());

    // A script that fails, and a restore without a restore script's success.
    runner_->set_handler([](const FakeProcessRunner::Call&) {
        // The standard output is empty and the reason stands on standard error, from where it must
        // reach the message of the FAILED line.
        return FakeProcessRunner::exited(1, "", "Set-Thing : access denied");
    });
    const CliRun ps = run({"apply", "--no-restore-point", "test_ps"});
    EXPECT_EQ(ps.status, 1);
    EXPECT_NE(ps.out.find("FAILED   test_ps: Apply failed: Set-Thing : access denied"),
              std::string::npos)
        << ps.out;
    // The failing handler is still installed, so the restore's script fails as well and the exit
    // status is 1 again.
    EXPECT_EQ(run({"restore", "test_ps"}).status, 1);
}

TEST_F(CliApplyTest, ThrowingTweakIsReportedAsAFailure) {
    cli::CliEnvironment env;
    // The catalog is built anew on each call, so the status run and the apply run below each get
    // their own tweaks.
    env.make_catalog = [] {
        TweakList list;
        FakeTweakBehaviour broken;
        broken.throw_on_state = true;
        broken.throw_on_apply = true;
        list.push_back(std::make_unique<FakeTweak>(fake_meta("fake_broken"), broken));
        list.push_back(std::make_unique<FakeTweak>(fake_meta("fake_fine")));
        return list;
    };
    const CliRun status = run({"status"}, env);
    EXPECT_EQ(status.status, 1);
    // The ids are padded to a common column: "fake_broken" has 11 characters and two spaces,
    // "fake_fine" has 9 and four, so both statuses start after 13. A longer id in this catalog
    // would change the expected text.
    EXPECT_NE(status.out.find("fake_broken  error"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("fake_fine    default"), std::string::npos);

    const CliRun apply = run({"apply", "fake_broken", "fake_fine"}, env);
    EXPECT_EQ(apply.status, 1);
    // The exception is turned into a result line for its own tweak, so the next one is still
    // applied.
    EXPECT_NE(apply.out.find("FAILED   fake_broken: Error applying"), std::string::npos)
        << apply.out;
    EXPECT_NE(apply.out.find("applied  fake_fine"), std::string::npos);
}

TEST_F(CliApplyTest, RepeatedIdIsAppliedOnceSoItsBackupKeepsTheOriginal) {
    // Applying twice would take a second backup after the first write, holding 1 as the
    // "original". Here the value was absent at the start, so the single backup must hold null.
    const Json results = run_json({"apply", "--json", "test_reg", "test_reg"});
    EXPECT_EQ(results.size(), 1u);
    ASSERT_EQ(backup_files().size(), 1u);
    EXPECT_EQ(run_json({"backups",
                        "--json"})[0]["original_values"]["HKCU\\Software\\KeldoTest\\Alpha\\Value"],
              nullptr);
}

// A restore point asked for and not made is said beside the progress; the result on standard
// output keeps its form.
TEST_F(CliApplyTest, ARestorePointThatWasNotMadeIsSaid) {
    admin_->set_admin(true);
    runner_->set_handler([](const FakeProcessRunner::Call&) {
        // The exit code is 0 although no restore point was made, so the failure has to be
        // recognised from the text of the output.
        return FakeProcessRunner::exited(0, "ERROR: System Restore is turned off.");
    });
    const CliRun applied = run({"apply", "test_reg", "--json"});
    // A missing restore point does not count as a failed apply.
    ASSERT_EQ(applied.status, 0) << applied.err;
    EXPECT_NE(applied.err.find("No restore point was made: Could not create restore point: "
                               "ERROR: System Restore is turned off.\n"),
              std::string::npos)
        << applied.err;
    // Parsing the complete standard output proves that the notice did not slip in there, since a
    // stray line would make it invalid JSON.
    EXPECT_TRUE(Json::parse(applied.out).is_array());
}

TEST_F(CliApplyTest, FlagsTurnOffBackupAndRestorePoint) {
    admin_->set_admin(true);
    const CliRun with_point = run({"apply", "test_reg"});
    ASSERT_EQ(with_point.status, 0) << with_point.err;
    // test_reg writes to the registry without starting a tool, so the single call is the one for
    // the restore point.
    ASSERT_EQ(runner_->calls().size(), 1u);
    EXPECT_EQ(runner_->calls()[0].tool, platform::Tool::PowerShell);
    // The restore point is counted as step 0, ahead of the first tweak.
    EXPECT_NE(with_point.err.find("[0/1] Creating Windows System Restore Point..."),
              std::string::npos);

    ASSERT_EQ(run({"restore", "test_reg"}).status, 0);
    // A restore leaves its backup in place, so the folder is cleared by hand. Otherwise the old
    // file would fail the check for no backups and would serve the last restore.
    std::filesystem::remove_all(folder_ / "backups");
    const CliRun bare = run({"apply", "--no-backup", "--no-restore-point", "test_reg"});
    ASSERT_EQ(bare.status, 0) << bare.err;
    // The count is still 1 from the first apply: neither the restore nor the second apply started
    // a tool.
    EXPECT_EQ(runner_->calls().size(), 1u);
    EXPECT_TRUE(backup_files().empty());
    EXPECT_EQ(bare.err.find("Creating backup"), std::string::npos);
    // Without a backup the restore falls back to the tweak's defaults.
    const CliRun restored = run({"restore", "test_reg"});
    EXPECT_NE(restored.out.find("restored to defaults."), std::string::npos);
    // The value was absent before the test, so a restore from a backup would have removed it. The
    // 0 can only be the tweak's own default.
    EXPECT_EQ(read("HKCU", kAlphaKey, "Value"), 0);
}

TEST_F(CliApplyTest, BackupsListsUnreadableFilesInsteadOfFailing) {
    ASSERT_EQ(run({"apply", "test_reg"}).status, 0);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // next command reads the folder. The name begins with the tweak's id, like a real backup of
    // test_reg.
    std::ofstream(folder_ / "backups" / "test_reg_20200101_000000.json") << "{ broken";
    const Json all = run_json({"backups", "--json"});
    ASSERT_EQ(all.size(), 2u);
    int unreadable = 0;
    // contains() gives a bool, which adds 1 for each entry that carries an error.
    for (const auto& b : all) unreadable += b.contains("error");
    EXPECT_EQ(unreadable, 1);
    // The broken file belongs to test_reg, so asking for another tweak must not mention it.
    EXPECT_EQ(run({"backups", "test_ps"}).out, "No value backups.\n");
}

// The registry file is the stand-in of systems without a registry; on Windows the tool
// connects to the real one, which no test may touch.
#ifndef _WIN32
TEST_F(CliApplyTest, BrokenRegistryFileIsAnErrorAndStaysUntouched) {
    const auto file = folder_ / "registry.json";
    std::ofstream(file) << "{ not json";
    cli::CliEnvironment env;
    env.make_catalog = make_cli_test_catalog;
    // The connection is made to the test's own folder, where the broken file was just written.
    env.connect_system = [this] { return connect_to_system(folder_); };
    {
        // Whatever the connection installs must not outlive this test.
        platform::ScopedRegistryBackend keep(platform::make_memory_registry());
        platform::ScopedProcessRunner keep_runner(runner_);
        // One command that reads and two that write: each must stop with status 1 and name the
        // file, so that the user knows which one to repair.
        for (const auto& args : std::vector<std::vector<std::string>>{
                 {"status"}, {"apply", "test_reg"}, {"restore", "test_reg"}}) {
            const CliRun r = run(args, env);
            EXPECT_EQ(r.status, 1) << args[0];
            EXPECT_NE(r.err.find("registry.json"), std::string::npos) << r.err;
        }
        // Commands that do not touch the system still work.
        EXPECT_EQ(run({"list"}, env).status, 0);
    }
    std::ifstream in(file);
    // The text is compared byte for byte, since saving an empty registry over the broken file
    // would destroy what could still be repaired. The empty braces stand for the end-of-stream
    // iterator.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{ not json");
}

TEST_F(CliApplyTest, RegistryFilePersistsBetweenRuns) {
    cli::CliEnvironment env;
    env.make_catalog = make_cli_test_catalog;
    // Each run connects through this function, so whatever one run leaves for the next has to pass
    // through registry.json in the folder.
    env.connect_system = [this] { return connect_to_system(folder_); };
    platform::ScopedRegistryBackend keep(platform::make_memory_registry());
    platform::ScopedProcessRunner keep_runner(runner_);

    ASSERT_EQ(run({"apply", "test_reg"}, env).status, 0);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "registry.json"));
    // A new connection reads the file afresh, as a second process would.
    EXPECT_EQ(status_of(Json::parse(run({"status", "--json"}, env).out), "test_reg"), "applied");
    ASSERT_EQ(run({"restore", "test_reg"}, env).status, 0);
    // The restored state must reach the file too; if the restore changed memory alone, this run
    // would still read "applied".
    EXPECT_EQ(status_of(Json::parse(run({"status", "--json"}, env).out), "test_reg"), "default");
}

#endif

}  // namespace
}  // namespace keldo::testing
