/*
 * Drives a TweakEngine through registering, applying, backing up, recording and restoring tweaks,
 * then checks the results it returns and the traces it leaves in progress reports, files and the
 * registry. The EngineTest fixture puts fake administrator rights and a fake process runner in
 * place, clears the backup folder and the record file, and only then builds the engine. Fake
 * tweaks count the calls they get and can be told to throw, while registry tweaks write real
 * values that are read back. Backups and the record live under the one program folder, so two runs
 * sharing that folder at the same time would delete each other's files. The last fixture swaps in
 * a registry kept in a file, so that saves can be counted and made to fail.
 */
#include "core/tweak_engine.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <tuple>
#include <variant>

#include <gtest/gtest.h>

#include "platform/file_registry.h"
#include "platform/program_folder.h"
#include "platform/text_encoding.h"
#include "support/fake_admin.h"
#include "support/fake_process_runner.h"
#include "support/fake_tweak.h"
#include "support/hostile_files.h"
#include "support/log_capture.h"
#include "tweaks/registry_helpers.h"
#include "tweaks/registry_test_fixture.h"
#include "tweaks/registry_tweak.h"

namespace keldo {
namespace {

namespace fs = std::filesystem;
using testing::fake_meta;
using testing::FakeAdmin;
using testing::FakeProcessRunner;
using testing::FakeTweak;
using testing::FakeTweakBehaviour;
using testing::FakeTweakLog;
using Report = std::tuple<std::string, int, int>;

// Tests plant, damage and remove backup files here behind the engine's back, so this must stay the
// folder the engine's own backup store uses; otherwise planted files would go unnoticed.
fs::path backup_folder() {
    return platform::program_folder() / "backups";
}

// Binary mode keeps the bytes as they are on disk, without newline translation. A file that cannot
// be opened gives an empty string rather than an error, so the failure shows up later, in the
// caller's parse or comparison.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Every engine test starts with no backups, administrator rights, a PowerShell that creates
// restore points, and a registry of its own.
class EngineTest : public testing::RegistryTest {
protected:
    // The guards are initialised from admin_ and runner_, which are declared before them and so
    // already exist. The runner answers each call with exit code 0 and SUCCESS until a test sets
    // another handler.
    EngineTest()
        : admin_(std::make_shared<FakeAdmin>(true)),
          runner_(std::make_shared<FakeProcessRunner>([](const FakeProcessRunner::Call&) {
              return FakeProcessRunner::exited(0, "SUCCESS");
          })),
          admin_guard_(admin_),
          runner_guard_(runner_) {
        // With an error_code, a file system error does not throw out of the constructor. Clearing
        // here as well as in the destructor covers a previous run that crashed before its
        // destructor could run.
        std::error_code ec;
        fs::remove_all(backup_folder(), ec);
        fs::create_directories(backup_folder(), ec);
        fs::remove(record_file(), ec);
        // Built last, so that whatever the engine looks at while starting finds the fakes
        // installed and no leftovers of an earlier test.
        engine_ = std::make_unique<TweakEngine>();
        // Keeps the reports in the order they arrive, so tests can compare the whole sequence. A
        // test that sets its own callback replaces this one, and reports_ then stays as it was.
        engine_->set_progress_callback([this](const std::string& message, int current, int total) {
            reports_.emplace_back(message, current, total);
        });
    }
    // The body runs while engine_ and the guards still exist; the members go afterwards, in
    // reverse order of declaration.
    ~EngineTest() override {
        std::error_code ec;
        fs::remove_all(backup_folder(), ec);
        fs::remove(record_file(), ec);
    }

    // The fixture deletes this file but does not create its folder, so a test that puts something
    // here directly has to make sure the folder exists.
    static fs::path record_file() {
        return platform::program_folder() / "config" / "applied_tweaks.json";
    }

    // Keeps the order of the record, so comparing with a list of ids also checks the order in
    // which the tweaks were recorded.
    std::vector<std::string> recorded_ids() {
        std::vector<std::string> ids;
        for (const auto& entry : engine_->applied_entries()) ids.push_back(entry.id);
        return ids;
    }

    // The engine takes ownership of the tweak, so the test watches it through the shared log. The
    // log stays valid even if the tweak is later replaced or the engine goes away.
    std::shared_ptr<FakeTweakLog> add_fake(TweakMeta meta, FakeTweakBehaviour behaviour = {}) {
        auto log = std::make_shared<FakeTweakLog>();
        engine_->register_tweak(std::make_unique<FakeTweak>(std::move(meta), behaviour, log));
        return log;
    }

    // A registry tweak setting A=1 (REG_DWORD) and B="on" (REG_SZ) under its own key.
    std::string add_registry_tweak(const std::string& id, bool backup_available = true) {
        // Each call takes a fresh key, so tweaks made here do not share values; tests that need
        // shared values build the tweak themselves. The returned path lets a test form the backup
        // key of a value, such as HKCU\path\A.
        std::string path = fresh_path();
        TweakMeta meta = fake_meta(id);
        meta.backup_available = backup_available;
        engine_->register_tweak(std::make_unique<RegistryTweak>(
            meta, std::vector<RegistryValue>{{"HKCU", path, "A", 1, kRegDword},
                                             {"HKCU", path, "B", "on", kRegSz}}));
        return path;
    }

    // The order of these members matters. The guards need the two fakes above them, and the
    // engine, declared after the guards, is destroyed before they are, so it does not outlive the
    // surroundings it works in.
    std::shared_ptr<FakeAdmin> admin_;
    std::shared_ptr<FakeProcessRunner> runner_;
    platform::ScopedAdminBackend admin_guard_;
    platform::ScopedProcessRunner runner_guard_;
    std::unique_ptr<TweakEngine> engine_;
    std::vector<Report> reports_;
};

// ---- the registry of tweaks ------------------------------------------------------------

TEST_F(EngineTest, RegisteringACatalogLogsOneSummaryLine) {
    // The capture has to exist before register_many runs, or the summary line would be missed.
    const testing::LogCapture log;
    TweakList catalog;
    for (const char* id : {"one", "two", "three"}) {
        catalog.push_back(std::make_unique<FakeTweak>(fake_meta(id), FakeTweakBehaviour{},
                                                      std::make_shared<FakeTweakLog>()));
    }
    engine_->register_many(std::move(catalog));
    // Both numbers are 3 because the engine started empty. The loop below makes sure the summary
    // replaces the line per tweak instead of being added to it.
    EXPECT_TRUE(log.contains("DEBUG", "TweakEngine", "Registered 3 tweaks (3 in the catalog)"));
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("Registered tweak:"), std::string::npos) << line;
    }
}

// Registering an id a second time swaps the tweak but keeps its place: "a" stays first in the
// list, now carries the name "Second A", and is counted once in its category.
TEST_F(EngineTest, RegistrationKeepsFirstPositionsAndCategoriesSortByCharacterCode) {
    add_fake(fake_meta("a", "Gaming"));
    add_fake(fake_meta("b", "GPU NVIDIA"));
    add_fake(fake_meta("c", "network"));
    TweakMeta replacement = fake_meta("a", "Gaming");
    replacement.name = "Second A";
    add_fake(replacement);

    std::vector<std::string> ids;
    for (const BaseTweak* tweak : engine_->get_all()) ids.push_back(tweak->meta.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_NE(engine_->get("a"), nullptr);
    EXPECT_EQ(engine_->get("a")->meta.name, "Second A");
    EXPECT_EQ(engine_->get("zzz"), nullptr);
    EXPECT_EQ(engine_->get_by_category("Gaming").size(), 1u);
    // Category names are matched with case, so "gaming" finds nothing although "Gaming" holds a
    // tweak.
    EXPECT_TRUE(engine_->get_by_category("gaming").empty());
    // The order is by character code: "GPU NVIDIA" precedes "Gaming" because P (80) is below a
    // (97), and "network" is last because n (110) is above G (71). A sort that ignored case would
    // put "Gaming" first.
    EXPECT_EQ(engine_->get_categories(),
              (std::vector<std::string>{"GPU NVIDIA", "Gaming", "network"}));
}

// ---- applying --------------------------------------------------------------------------

TEST_F(EngineTest, ReportsEveryStepOfTwoTweaksWithARestorePoint) {
    add_fake(fake_meta("a"));
    add_fake(fake_meta("b"));
    auto results = engine_->apply_tweaks({"a", "b"});

    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].success && results[1].success);
    // The restore point is reported as step 0. Each tweak then sends three reports under its own
    // position counted from 1, and the end repeats the total, which makes 1 + 2 * 3 + 1 = 8
    // reports. Comparing the whole list also fixes that a backup is announced before its tweak is
    // applied.
    EXPECT_EQ(reports_, (std::vector<Report>{
                            {"Creating Windows System Restore Point...", 0, 2},
                            {"Preparing: Tweak a", 1, 2},
                            {"Creating backup for Tweak a...", 1, 2},
                            {"Applying: Tweak a", 1, 2},
                            {"Preparing: Tweak b", 2, 2},
                            {"Creating backup for Tweak b...", 2, 2},
                            {"Applying: Tweak b", 2, 2},
                            {"Completed.", 2, 2},
                        }));
    // The restore point is the only thing in this run that starts a process. Its description sits
    // in a single-quoted PowerShell string, where an apostrophe must be doubled; a single one
    // would end the string early.
    ASSERT_EQ(runner_->calls().size(), 1u);
    EXPECT_NE(runner_->calls()[0].args.back().find(
                  "'KELDO''S OPTIMIZER - Before applying selected tweaks'"),
              std::string::npos);
    EXPECT_EQ(engine_->backup().list_backups().size(), 2u);
}

// A run asked for a restore point tells whether one was made and, if not, why; the tweaks are
// applied either way.
TEST_F(EngineTest, TellsWhetherTheRestorePointWasMade) {
    add_fake(fake_meta("a"));
    engine_->apply_tweaks({"a"});
    ASSERT_TRUE(engine_->last_restore_point().has_value());
    EXPECT_TRUE(engine_->last_restore_point()->made);

    // This reply has exit code 0 and yet carries an error text, so the exit code alone cannot tell
    // whether the restore point was made. The text must also reach the reason shown to the user.
    runner_->set_handler([](const FakeProcessRunner::Call&) {
        return FakeProcessRunner::exited(0, "ERROR: System Restore is turned off.");
    });
    auto results = engine_->apply_tweaks({"a"});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].success);
    ASSERT_TRUE(engine_->last_restore_point().has_value());
    EXPECT_FALSE(engine_->last_restore_point()->made);
    EXPECT_NE(engine_->last_restore_point()->reason.find("System Restore is turned off"),
              std::string::npos);

    // The handler would still answer with the System Restore error, so a reason that speaks of the
    // Administrator shows that missing rights are what gets reported.
    admin_->set_admin(false);
    engine_->apply_tweaks({"a"});
    ASSERT_TRUE(engine_->last_restore_point().has_value());
    EXPECT_FALSE(engine_->last_restore_point()->made);
    EXPECT_NE(engine_->last_restore_point()->reason.find("Administrator"), std::string::npos);

    // The second argument turns the restore point off. The outcome of the previous run must be
    // cleared then, because last_restore_point speaks for the latest run only.
    engine_->apply_tweaks({"a"}, false);
    EXPECT_FALSE(engine_->last_restore_point().has_value()) << "not asked for, nothing to tell";
}

TEST_F(EngineTest, UnregisteredIdsAreDroppedWithoutAResult) {
    add_fake(fake_meta("a"));
    // With no known id left, the run ends before anything happens: no restore point is tried and
    // not even "Completed." is reported.
    EXPECT_TRUE(engine_->apply_tweaks({"x", "y"}).empty());
    EXPECT_TRUE(reports_.empty());
    EXPECT_TRUE(runner_->calls().empty());

    // The total is taken after unknown ids are dropped, so the last report reads 1 of 1, not 1 of
    // 2. Results therefore do not line up with the requested ids when some of those are unknown.
    auto results = engine_->apply_tweaks({"x", "a"}, false);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(reports_.back(), (Report{"Completed.", 1, 1}));
}

TEST_F(EngineTest, WithoutRightsAdminTweaksAreRefusedUntouchedAndNoRestorePointIsTried) {
    admin_->set_admin(false);
    // The third argument of fake_meta marks the tweak as needing administrator rights.
    auto refused = add_fake(fake_meta("needs_admin", "System", true));
    auto plain = add_fake(fake_meta("plain"));
    auto results = engine_->apply_tweaks({"needs_admin", "plain"});

    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[0].success);
    EXPECT_EQ(results[0].message, "'Tweak needs_admin' requires Administrator privileges.");
    EXPECT_EQ(results[0].details, "Please restart the application as Administrator.");
    // Zero reads show that the refusal comes before the current values are looked up, so there is
    // nothing to back up and no backup file appears further down.
    EXPECT_EQ(refused->value_reads, 0);
    EXPECT_EQ(refused->applies, 0);
    EXPECT_TRUE(results[1].success);
    EXPECT_EQ(plain->applies, 1);
    // The restore point was asked for by default, yet without rights no process is started for it.
    EXPECT_TRUE(runner_->calls().empty());
    EXPECT_TRUE(engine_->backup().list_backups("needs_admin").empty());
    EXPECT_EQ(engine_->backup().list_backups("plain").size(), 1u);
}

TEST_F(EngineTest, EachOutcomeIsToldAsSoonAsItIsKnown) {
    admin_->set_admin(false);
    add_fake(fake_meta("needs_admin", "System", true));
    FakeTweakBehaviour throwing;
    throwing.throw_on_apply = true;
    add_fake(fake_meta("broken"), throwing);
    add_fake(fake_meta("plain"));
    std::vector<std::string> told;
    // Each line ends with the last progress message seen at that moment. If outcomes were held
    // back until the end of the run, the lines would all end with a later message instead of the
    // tweak's own. reports_ cannot be empty here, because "Preparing" is reported before a tweak
    // has an outcome.
    engine_->set_outcome_callback([&](const TweakMeta& meta, const TweakResult& result) {
        // Told before the next tweak is prepared.
        told.push_back(meta.id + (result.success ? " ok " : " failed ") + result.message +
                       " after " + std::get<0>(reports_.back()));
        // Thrown after the line is stored, so "broken" still appears in told while the engine has
        // to cope with the exception and go on to "plain".
        if (meta.id == "broken") throw std::runtime_error("observer broke");
    });

    auto results = engine_->apply_tweaks({"needs_admin", "broken", "plain"}, false);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[2].success) << "a failing observer does not stop the run";
    // The refused tweak got no further than "Preparing", while the other two had reached
    // "Applying". The success message of "plain" is taken from its result, since its wording is up
    // to the fake.
    EXPECT_EQ(told, (std::vector<std::string>{
                        "needs_admin failed 'Tweak needs_admin' requires Administrator "
                        "privileges. after Preparing: Tweak needs_admin",
                        "broken failed Error applying 'Tweak broken' after Applying: Tweak broken",
                        "plain ok " + results[2].message + " after Applying: Tweak plain"}));

    // An empty function switches the telling off, and the engine must check for it before calling.
    engine_->set_outcome_callback({});
    told.clear();
    engine_->apply_tweaks({"plain"}, false);
    EXPECT_TRUE(told.empty());
}

TEST_F(EngineTest, BackupsFollowTheFlagAndTheTweak) {
    // The two tweaks cover two separate reasons for having no backup: "a" allows one and is
    // stopped by the run's flag, "b" declines it itself.
    auto a = add_fake(fake_meta("a"));
    TweakMeta no_backup = fake_meta("b");
    no_backup.backup_available = false;
    auto b = add_fake(no_backup);

    // The second argument turns off the restore point and the third the backups.
    engine_->apply_tweaks({"a", "b"}, false, false);
    EXPECT_TRUE(engine_->backup().list_backups().empty());
    EXPECT_EQ(a->value_reads, 1);  // read even without a backup
    EXPECT_EQ(b->value_reads, 1);

    reports_.clear();
    // The flag now asks for backups, but the tweak's own setting wins: there is no file, and no
    // "Creating backup" report either.
    engine_->apply_tweaks({"b"}, false, true);
    EXPECT_TRUE(engine_->backup().list_backups().empty());
    EXPECT_EQ(reports_, (std::vector<Report>{{"Preparing: Tweak b", 1, 1},
                                             {"Applying: Tweak b", 1, 1},
                                             {"Completed.", 1, 1}}));
}

TEST_F(EngineTest, AnErrorStandsInPlaceOfItsTweakAndTheRunGoesOn) {
    add_fake(fake_meta("first"));
    FakeTweakBehaviour throwing;
    throwing.throw_on_apply = true;
    add_fake(fake_meta("broken"), throwing);
    std::string path = fresh_path();
    // A text cannot be stored as a REG_DWORD, so this error arises inside a real registry tweak
    // rather than in a fake that throws on demand. Its details are not fixed wording, so the test
    // only asks that there are some.
    engine_->register_tweak(std::make_unique<RegistryTweak>(
        fake_meta("bad_value"),
        std::vector<RegistryValue>{{"HKCU", path, "A", "text", kRegDword}}));
    auto last = add_fake(fake_meta("last"));
    // This observer fails at each report. The run must swallow that, or it would stop before the
    // first tweak.
    engine_->set_progress_callback(
        [](const std::string&, int, int) { throw std::runtime_error("observer broke"); });

    auto results = engine_->apply_tweaks({"first", "broken", "bad_value", "last"}, false);
    // One result for each registered id, in the order asked for, so a failed tweak keeps its slot
    // and the indexes below can be trusted to match the ids.
    ASSERT_EQ(results.size(), 4u);
    EXPECT_TRUE(results[0].success);
    EXPECT_EQ(results[1].message, "Error applying 'Tweak broken'");
    EXPECT_EQ(results[1].details, "apply broke");
    EXPECT_FALSE(results[2].success);
    EXPECT_EQ(results[2].message, "Error applying 'Tweak bad_value'");
    EXPECT_FALSE(results[2].details.empty());
    EXPECT_TRUE(results[3].success);
    EXPECT_EQ(last->applies, 1);
}

TEST_F(EngineTest, ApplyThenRestoreBringsBackTheOriginalsAndDeletesWhatWasNotThere) {
    std::string path = add_registry_tweak("reg");
    ASSERT_TRUE(write_registry("HKCU", path, "A", 5));  // B does not exist yet

    auto results = engine_->apply_tweaks({"reg"});
    ASSERT_TRUE(results.at(0).success) << results[0].message;
    EXPECT_EQ(read_registry("HKCU", path, "A"), 1);
    EXPECT_EQ(read_registry("HKCU", path, "B"), "on");

    auto files = engine_->backup().list_backups("reg");
    ASSERT_EQ(files.size(), 1u);
    Json stored = Json::parse(read_text(files[0]));
    EXPECT_EQ(stored["tweak_id"], "reg");
    EXPECT_EQ(stored["description"], "Description of reg");
    // A null marks a value that did not exist before the apply; the restore reads it as an order
    // to delete. The keys join hive, path and value name with backslashes.
    Json before = Json::object();
    before["HKCU\\" + path + "\\A"] = 5;
    before["HKCU\\" + path + "\\B"] = nullptr;
    EXPECT_EQ(stored["original_values"], before);  // in the order of the tweak's values

    // After the apply A is 1 and B is "on". The restore puts A back to 5 and removes B, instead of
    // writing an empty B.
    TweakResult restored = engine_->restore_tweak("reg");
    EXPECT_TRUE(restored.success);
    EXPECT_EQ(restored.message, "'Tweak reg' restored from backup.");
    EXPECT_EQ(read_registry("HKCU", path, "A"), 5);
    EXPECT_TRUE(read_registry("HKCU", path, "B").is_null());
    EXPECT_EQ(engine_->backup().list_backups("reg").size(), 1u);  // the file stays
}

TEST_F(EngineTest, ReapplyingKeepsTheOriginalsRestorable) {
    std::string path = add_registry_tweak("reg");
    ASSERT_TRUE(write_registry("HKCU", path, "A", 5));

    engine_->apply_tweaks({"reg"});
    // By now A reads 1. A second backup would record that 1 as the original and, being the newest,
    // would be the one restored. The engine therefore keeps the single backup holding 5, whether
    // the repeat comes in a later run or twice within one.
    engine_->apply_tweaks({"reg", "reg"});  // a card switched on, then "Apply selected" twice
    EXPECT_EQ(engine_->backup().list_backups("reg").size(), 1u);

    EXPECT_TRUE(engine_->restore_tweak("reg").success);
    EXPECT_EQ(read_registry("HKCU", path, "A"), 5);
    EXPECT_TRUE(read_registry("HKCU", path, "B").is_null());
}

TEST_F(EngineTest, AfterARunEachTweakKeepsItsOldestAndNewestBackups) {
    const std::string path = add_registry_tweak("pruned");
    add_registry_tweak("untouched");
    // Earlier runs of other years left backups; the first holds the true originals.
    const Json planted = {{"tweak_id", "pruned"},
                          {"timestamp", "2020-01-01T00:00:00"},
                          {"description", ""},
                          {"original_values", {{"HKCU\\" + path + "\\A", 5}}}};
    // Three old backups for each tweak. Those named "untouched" carry the tweak_id of the other
    // tweak inside, which does not matter for the count below because list_backups goes by file
    // name.
    for (const char* stamp : {"20200101_000000", "20210101_000000", "20220101_000000"}) {
        std::ofstream(backup_folder() / ("pruned_" + std::string(stamp) + ".json"))
            << planted.dump(2);
        std::ofstream(backup_folder() / ("untouched_" + std::string(stamp) + ".json"))
            << planted.dump(2);
    }

    // The limit counts the newest backups, and the oldest is kept on top of it. Three planted
    // files and the run's own make four; the ones from 2021 and 2022 go and two remain.
    engine_->set_backups_kept_per_tweak(1);
    ASSERT_TRUE(engine_->apply_tweaks({"pruned"}).at(0).success);

    const std::vector<fs::path> kept = engine_->backup().list_backups("pruned");
    ASSERT_EQ(kept.size(), 2u) << "the oldest (the originals) and the run's own";
    EXPECT_TRUE(fs::exists(backup_folder() / "pruned_20200101_000000.json"));
    EXPECT_EQ(engine_->backup().list_backups("untouched").size(), 3u)
        << "tweaks outside the run keep theirs";
    // The run's own backup is the newest: it knew A absent, where the planted ones say 5.
    EXPECT_TRUE(engine_->restore_tweak("pruned").success);
    // A planted backup would have brought back 5. An absent A proves that the restore used the
    // backup made by this run.
    EXPECT_TRUE(read_registry("HKCU", path, "A").is_null());
}

TEST_F(EngineTest, AFailedBackupLeavesItsTweakUnappliedAndTheRunGoesOn) {
    std::string path = add_registry_tweak("reg");
    std::string other = add_registry_tweak("no_backup", false);
    std::error_code ec;
    fs::remove_all(backup_folder(), ec);
    // A plain file at the folder's path makes every backup write fail, and does so without relying
    // on file permissions, which a privileged account could bypass.
    std::ofstream(backup_folder()) << "a file where the folder should be";

    auto results = engine_->apply_tweaks({"reg", "no_backup"});
    fs::remove(backup_folder(), ec);

    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[0].success);
    EXPECT_EQ(results[0].message, "Backup failed; 'Tweak reg' was not applied.");
    // Neither value was written, so the backup has to succeed before the first registry write. The
    // other tweak declares that it has no backup, so the blocked folder does not concern it.
    EXPECT_TRUE(read_registry("HKCU", path, "A").is_null());
    EXPECT_TRUE(read_registry("HKCU", path, "B").is_null());
    EXPECT_TRUE(results[1].success);
    EXPECT_EQ(read_registry("HKCU", other, "A"), 1);
}

// ---- each value comes back with its own type --------------------------------------------

platform::RegData multi_sz(std::vector<std::string> strings) {
    // Fills only the member that belongs to the type and leaves the rest at their defaults, since
    // the test compares the whole RegData with what comes back.
    platform::RegData data;
    data.type = platform::kRegMultiSz;
    data.strings = std::move(strings);
    return data;
}

platform::RegData binary(std::vector<std::uint8_t> bytes) {
    platform::RegData data;
    data.type = platform::kRegBinary;
    data.bytes = std::move(bytes);
    return data;
}

// One starting state for the parameterised test. The label becomes part of the test's name, so it
// must be unique and made of letters and digits. recorded_type is null exactly where original is
// empty, because a value that did not exist has no type to record.
struct OriginalRow {
    const char* label;
    std::optional<platform::RegData> original;  // nothing: the value did not exist
    const char* recorded_type;                  // in the backup's value_types
};

class EngineExactRestore : public EngineTest, public ::testing::WithParamInterface<OriginalRow> {};

// The tweak writes a REG_DWORD over whatever was there; the restore must give back the type
// and the data exactly, whatever they were.
TEST_P(EngineExactRestore, GivesBackTheOriginalTypeAndData) {
    const OriginalRow& row = GetParam();
    const std::string path = fresh_path();
    engine_->register_tweak(std::make_unique<RegistryTweak>(
        fake_meta("typed"), std::vector<RegistryValue>{{"HKCU", path, "V", 1, kRegDword}}));
    // The row without an original writes nothing, so the value is truly absent when the tweak
    // runs. The others go straight to the backend, which stores type and data as the row gives
    // them.
    if (row.original) {
        ASSERT_EQ(
            backend().set_value(platform::RootKey::CurrentUser, path, "V", *row.original).status,
            platform::RegStatus::Ok);
    }

    ASSERT_TRUE(engine_->apply_tweaks({"typed"}).at(0).success);
    // Makes sure the tweak really overwrote the value; otherwise a restore that does nothing would
    // pass as well.
    ASSERT_EQ(read_registry("HKCU", path, "V"), 1);
    const auto files = engine_->backup().list_backups("typed");
    ASSERT_EQ(files.size(), 1u);
    const Json stored = Json::parse(read_text(files[0]));
    const std::string key = "HKCU\\" + path + "\\V";
    // An absent value is left out of value_types, but the object itself is still written, empty.
    if (row.recorded_type) {
        EXPECT_EQ(stored["value_types"], Json({{key, row.recorded_type}}));
    } else {
        EXPECT_EQ(stored["value_types"], Json::object());
    }

    const TweakResult restored = engine_->restore_tweak("typed");
    ASSERT_TRUE(restored.success) << restored.message << " " << restored.details;
    // The raw query returns either data or an error, so the type can be compared too. A plain read
    // could not tell a REG_DWORD 5 from a REG_QWORD 5.
    auto now = backend().query_value(platform::RootKey::CurrentUser, path, "V");
    if (!row.original) {
        EXPECT_TRUE(std::holds_alternative<platform::RegError>(now));
    } else {
        ASSERT_TRUE(std::holds_alternative<platform::RegData>(now));
        EXPECT_EQ(std::get<platform::RegData>(now), *row.original);
    }
}

// The rows aim at values that are easy to bring back wrongly. 4294967295 is the largest REG_DWORD
// and must not turn negative; 0x100000005 would shrink to 5 if cut to 32 bits; the small REG_QWORD
// 5 would fit a REG_DWORD; the text "1" must not become a number. The binary row holds printable
// digits and a zero byte, so it must not be taken for text.
INSTANTIATE_TEST_SUITE_P(
    EveryType, EngineExactRestore,
    ::testing::Values(OriginalRow{"Sz", platform::RegData::sz("plain text"), "REG_SZ"},
                      OriginalRow{"ExpandSz", platform::RegData::expand_sz("%SystemRoot%\\Temp"),
                                  "REG_EXPAND_SZ"},
                      OriginalRow{"Dword", platform::RegData::dword(4294967295u), "REG_DWORD"},
                      OriginalRow{"Qword", platform::RegData::qword(0x100000005ull), "REG_QWORD"},
                      OriginalRow{"SmallQword", platform::RegData::qword(5), "REG_QWORD"},
                      OriginalRow{"MultiSz", multi_sz({"first", "second value"}), "REG_MULTI_SZ"},
                      OriginalRow{"Binary", binary({'4', '0', '0', 0}), "REG_BINARY"},
                      OriginalRow{"NumericText", platform::RegData::sz("1"), "REG_SZ"},
                      OriginalRow{"Absent", std::nullopt, nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

// A backup written before types were recorded restores as it always did: a whole number as
// REG_DWORD, anything else as REG_SZ. A type that names nothing the program writes is not
// guessed at: that value is reported and left alone, the others are restored.
TEST_F(EngineTest, BackupsWithoutOrWithUnknownTypesRestoreAsBefore) {
    const std::string path = fresh_path();
    engine_->register_tweak(std::make_unique<RegistryTweak>(
        fake_meta("old"), std::vector<RegistryValue>{{"HKCU", path, "N", 1, kRegDword},
                                                     {"HKCU", path, "T", "x", kRegSz},
                                                     {"HKCU", path, "U", 2, kRegDword}}));
    const std::string n = "HKCU\\" + path + "\\N";
    const std::string t = "HKCU\\" + path + "\\T";
    const std::string u = "HKCU\\" + path + "\\U";
    // No types are passed, so they have to be derived from the values: 7 becomes a REG_DWORD and
    // "seven" a REG_SZ. U is missing from this backup, and the restore still succeeds.
    ASSERT_TRUE(engine_->backup().create_backup("old", {{n, 7}, {t, "seven"}}));
    EXPECT_TRUE(engine_->restore_tweak("old").success);
    EXPECT_EQ(std::get<platform::RegData>(
                  backend().query_value(platform::RootKey::CurrentUser, path, "N")),
              platform::RegData::dword(7));
    EXPECT_EQ(std::get<platform::RegData>(
                  backend().query_value(platform::RootKey::CurrentUser, path, "T")),
              platform::RegData::sz("seven"));

    std::error_code ec;
    // The first backup must go so that the restore below can only find the second. create_backup
    // then has to make the folder again by itself.
    fs::remove_all(backup_folder(), ec);
    // N gets an unknown type name and U a known one that differs from the REG_DWORD the tweak
    // itself would write.
    ASSERT_TRUE(engine_->backup().create_backup("old", {{n, 8}, {u, 9}}, "",
                                                {{n, "REG_SOMETHING"}, {u, "REG_QWORD"}}));
    const TweakResult partial = engine_->restore_tweak("old");
    EXPECT_FALSE(partial.success);
    EXPECT_EQ(partial.message, "Partial restore failure: ['" + n + "']");
    // N still holds the 7 from the first restore, not the 8 in this backup. U was written as a
    // REG_QWORD, so the recorded type wins over the tweak's own type, and one bad entry does not
    // hold up the others.
    EXPECT_EQ(read_registry("HKCU", path, "N"), 7);
    EXPECT_EQ(std::get<platform::RegData>(
                  backend().query_value(platform::RootKey::CurrentUser, path, "U")),
              platform::RegData::qword(9));
}

// ---- restoring -------------------------------------------------------------------------

TEST_F(EngineTest, RestoreRefusesWhatItMayNotDo) {
    TweakMeta fixed = fake_meta("fixed");
    fixed.reversible = false;
    auto fixed_log = add_fake(fixed);
    auto admin_log = add_fake(fake_meta("admin", "System", true));
    // Rights are withdrawn for the whole test, but only the tweak marked as needing them is
    // refused for that reason; "fixed" is refused for not being reversible.
    admin_->set_admin(false);

    EXPECT_EQ(engine_->restore_tweak("nope").message, "Tweak not found.");
    EXPECT_EQ(engine_->restore_tweak("fixed").message, "This tweak is not marked as reversible.");
    EXPECT_EQ(engine_->restore_tweak("admin").message,
              "Administrator privileges required to restore this tweak.");
    // Empty logs show that each refusal happens before the tweak's own restore is called.
    EXPECT_TRUE(fixed_log->restores.empty());
    EXPECT_TRUE(admin_log->restores.empty());
}

TEST_F(EngineTest, RestoreWithoutAUsableBackupPassesAbsentValues) {
    auto log = add_fake(fake_meta("t"));
    EXPECT_TRUE(engine_->restore_tweak("t").success);  // no backup at all

    // Cut off in the middle, so it cannot be parsed. It is the only backup, so the restore ends up
    // in the same place as with no file at all.
    std::ofstream(backup_folder() / "t_20250101_000000.json") << "{\"tweak_id\": \"t\", broken";
    EXPECT_TRUE(engine_->restore_tweak("t").success);

    // The log keeps what each restore call was handed. Null means that no original values are
    // known and leaves it to the tweak to decide what to write.
    ASSERT_EQ(log->restores.size(), 2u);
    EXPECT_TRUE(log->restores[0].is_null());
    EXPECT_TRUE(log->restores[1].is_null());
}

TEST_F(EngineTest, ATamperedBackupWritesNothingForeign) {
    std::string path = add_registry_tweak("reg");
    std::string foreign = fresh_path("Run");
    Json planted = {
        {"tweak_id", "reg"},
        {"timestamp", "2025-01-01T00:00:00"},
        {"description", ""},
        {"original_values",
         {{"HKLM\\" + foreign + "\\Updater", "C:\\evil.exe"}, {"HKCU\\" + path + "\\A", 7}}}};
    std::ofstream(backup_folder() / "reg_20250101_000000.json") << planted.dump(2);

    // Only keys that belong to the tweak's own values are restored. The foreign entry is dropped
    // without failing the restore, and A still gets its 7.
    EXPECT_TRUE(engine_->restore_tweak("reg").success);
    EXPECT_EQ(read_registry("HKCU", path, "A"), 7);
    // NotFound for the key itself shows that not even an empty foreign key was created.
    EXPECT_EQ(backend().open_key(platform::RootKey::LocalMachine, foreign),
              platform::RegStatus::NotFound);

    // A file under this tweak's name that says it belongs to another tweak is not used.
    auto log = add_fake(fake_meta("x y"));
    // In file names the blank of "x y" becomes an underscore, so this file is found for that
    // tweak. The tweak_id inside says "x_y", and that is what decides whether the backup may be
    // used.
    planted["tweak_id"] = "x_y";
    std::ofstream(backup_folder() / "x_y_20250101_000000.json") << planted.dump(2);
    engine_->restore_tweak("x y");
    ASSERT_EQ(log->restores.size(), 1u);
    EXPECT_TRUE(log->restores[0].is_null());
}

// The newest backup may be damaged (a crash, a disk error, a hand edit); an older one of the
// same tweak still holds the true original values and is used instead of the defaults.
TEST_F(EngineTest, RestoreUsesTheNewestBackupThatCanBeReadAndLogsTheOnesSkipped) {
    std::string path = add_registry_tweak("reg");
    Json older = {{"tweak_id", "reg"},
                  {"timestamp", "2025-01-01T00:00:00"},
                  {"description", ""},
                  {"original_values", {{"HKCU\\" + path + "\\A", 5}}}};
    // The four stamps rise by a day, and the only usable backup is the oldest. The restore starts
    // at the newest and has to step over three different kinds of damage to reach it.
    std::ofstream(backup_folder() / "reg_20250101_000000.json") << older.dump(2);
    std::ofstream(backup_folder() / "reg_20250102_000000.json") << "{\"tweak_id\": \"reg\", \"orig";
    std::ofstream(backup_folder() / "reg_20250103_000000.json")
        << R"({"tweak_id": "reg", "original_values": "not an object"})";
    // The brackets balance, 30001 opening and 30001 closing, so this is well-formed JSON whose
    // only trouble is its depth. A parser that recurses without a limit could run out of stack
    // here.
    std::ofstream(backup_folder() / "reg_20250104_000000.json")
        << "[" + std::string(30000, '[') + std::string(30001, ']');

    testing::LogCapture log;
    const TweakResult result = engine_->restore_tweak("reg");
    EXPECT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.message, "'Tweak reg' restored from backup.");
    EXPECT_EQ(read_registry("HKCU", path, "A"), 5);
    // The log tells two cases apart: "unreadable" for a file whose text could not be taken in, and
    // "damaged" for one that parsed but whose original_values is not an object.
    EXPECT_TRUE(log.contains("WARNING", "TweakEngine",
                             "Skipping unreadable backup reg_20250102_000000.json of reg"));
    EXPECT_TRUE(log.contains("WARNING", "TweakEngine",
                             "Skipping unreadable backup reg_20250104_000000.json of reg"));
    EXPECT_TRUE(log.contains("WARNING", "TweakEngine",
                             "Skipping damaged backup reg_20250103_000000.json of reg: it holds "
                             "no values"));
}

TEST_F(EngineTest, ANewerBackupOfAnotherTweakUnderTheSameFileNameIsPassedOver) {
    std::string path = add_registry_tweak("a.b");
    ASSERT_TRUE(write_registry("HKCU", path, "A", 5));
    // This makes the tweak's own backup, with A as 5 and B as absent.
    engine_->apply_tweaks({"a.b"});

    // "a_b" shares the file names of "a.b"; its backup is the newest file of that name.
    Json other = {{"tweak_id", "a_b"},
                  {"timestamp", "2099-01-01T00:00:00"},
                  {"description", ""},
                  {"original_values", {{"HKCU\\" + path + "\\A", 9}}}};
    fs::path file = backup_folder() / "a_b_20990101_000000.json";
    std::ofstream(file) << other.dump(2);
    // The name carries a stamp from 2099 and the file time lies an hour ahead, so the foreign file
    // counts as the newest whichever of the two is used for sorting.
    fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::hours(1));

    engine_->apply_tweaks({"a.b"});  // still in effect: its own backup already holds the originals
    // Two because list_backups goes by file name: one own file and the foreign one. Had the second
    // apply taken the foreign file for the latest backup of this tweak, it would have saved the
    // changed values in a third.
    EXPECT_EQ(engine_->backup().list_backups("a.b").size(), 2u);
    EXPECT_TRUE(engine_->restore_tweak("a.b").success);
    // 5 comes from the tweak's own backup; the foreign one would have given 9.
    EXPECT_EQ(read_registry("HKCU", path, "A"), 5);
    EXPECT_TRUE(read_registry("HKCU", path, "B").is_null());
}

TEST_F(EngineTest, ARestoreErrorBecomesAResult) {
    FakeTweakBehaviour throwing;
    throwing.throw_on_restore = true;
    add_fake(fake_meta("t"), throwing);
    // The exception does not leave restore_tweak. Its text becomes the details, under a fixed
    // message.
    TweakResult result = engine_->restore_tweak("t");
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Restore failed");
    EXPECT_EQ(result.details, "restore broke");
}

TEST_F(EngineTest, AppliedCountSkipsStateChecksThatFail) {
    FakeTweakBehaviour applied;
    applied.state = TweakStatus::APPLIED;
    // Tweak "c" would count as applied if its check did not throw, and "b" does not read as
    // applied. Only "a" is left, so the count is 1.
    FakeTweakBehaviour broken = applied;
    broken.throw_on_state = true;
    add_fake(fake_meta("a"), applied);
    add_fake(fake_meta("b"));
    add_fake(fake_meta("c"), broken);
    EXPECT_EQ(engine_->get_applied_count(), 1);
}

// ---- threads ---------------------------------------------------------------------------

TEST_F(EngineTest, TheInterfaceMayReadTheTweaksWhileARunIsInProgress) {
    std::vector<std::string> ids;
    for (int i = 0; i < 40; ++i) {
        std::string id = "t" + std::to_string(i);
        add_registry_tweak(id);
        ids.push_back(id);
    }
    // The loop below polls done while the worker sets it, so it has to be atomic. results is a
    // plain vector and may be read only after join, which makes the worker's writes visible here.
    std::atomic<bool> done{false};
    std::atomic<int> progress{0};
    // Runs on the worker thread, since that is where apply_tweaks is called. Anything it shares
    // with this thread needs the same care as the counter.
    engine_->set_progress_callback([&](const std::string&, int, int) { ++progress; });

    std::vector<TweakResult> results;
    std::thread worker([&] {
        results = engine_->apply_tweaks(ids);
        done = true;
    });
    std::size_t reads = 0;
    while (!done) {
        // The pointers stay valid because no tweak is registered or replaced during the run. Only
        // the tweaks' fixed data is read here, not their state.
        for (const BaseTweak* tweak : engine_->get_all()) reads += tweak->meta.name.size();
        reads += engine_->get_by_category("System").size();
        reads += engine_->get_categories().size();
        if (const BaseTweak* tweak = engine_->get("t7")) reads += tweak->meta.requires_admin;
    }
    worker.join();

    ASSERT_EQ(results.size(), ids.size());
    for (const auto& result : results) EXPECT_TRUE(result.success) << result.message;
    EXPECT_GT(reads, 0u);
    // One report for the restore point, three for each of the 40 tweaks and one at the end make
    // 122.
    EXPECT_EQ(progress.load(), 1 + 3 * 40 + 1);
}

// ---- on the registry stand-in ------------------------------------------------------------

// The engine on the file stand-in, whose writer counts its writes and fails on request.
class EngineOnStandIn : public EngineTest {
protected:
    // The base constructor has already built the engine when guard_ puts this registry in place,
    // so these tests depend on the backend being looked up when a tweak runs rather than when the
    // engine is built.
    EngineOnStandIn()
        : stand_in_(platform::make_file_registry(
              platform::path_to_utf8(platform::program_folder() / "engine-registry.json"), nullptr,
              [this](const fs::path& file, std::string_view content, std::string* why) {
                  // Counted before the failure check, so an attempt that fails counts as a write
                  // too.
                  ++writes_;
                  if (failing_) {
                      *why = "no space left on the disk";
                      return false;
                  }
                  // The writer gets the complete content each time, so the old file is cut to
                  // nothing first; leftovers of a longer version would otherwise remain at the
                  // end.
                  std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
                  return true;
              })),
          guard_(stand_in_) {}
    // The base class does not know about this file. If it stayed, the next test would start with
    // the values this one wrote.
    ~EngineOnStandIn() override {
        std::error_code ec;
        fs::remove(platform::program_folder() / "engine-registry.json", ec);
    }

    std::shared_ptr<platform::RegistryBackend> stand_in_;
    platform::ScopedRegistryBackend guard_;
    int writes_ = 0;
    bool failing_ = false;
};

// Three tweaks with two values each change six values but cost a single save, so the engine
// gathers the changes of a run. A restore is gathered on its own, which brings the count to 2.
TEST_F(EngineOnStandIn, AnApplyRunAndARestoreEachWriteTheFileOnce) {
    std::vector<std::string> paths;
    for (const char* id : {"r1", "r2", "r3"}) paths.push_back(add_registry_tweak(id));
    const auto results = engine_->apply_tweaks({"r1", "r2", "r3"});
    for (const auto& result : results) EXPECT_TRUE(result.success) << result.message;
    EXPECT_EQ(writes_, 1);
    EXPECT_EQ(std::get<0>(reports_.back()), "Completed.");
    EXPECT_TRUE(engine_->restore_tweak("r2").success);
    EXPECT_EQ(writes_, 2);
    // r2's value is gone while r1's is still set, so saving the registry as a whole does not undo
    // its neighbours.
    EXPECT_TRUE(read_registry("HKCU", paths[1], "A").is_null());
    EXPECT_EQ(read_registry("HKCU", paths[0], "A"), 1);
}

// A run whose single save fails has written nothing: every registry change of it is reported
// as a failed write, and the registry is as it was before the run.
TEST_F(EngineOnStandIn, ASaveThatFailsFailsEveryTweakThatWroteAndLeavesTheRegistryUnchanged) {
    const std::string path = add_registry_tweak("reg");
    // A fake that leaves the registry alone. It shows that a failed save counts only against
    // tweaks that had something to save.
    add_fake(fake_meta("script"));
    failing_ = true;
    const auto results = engine_->apply_tweaks({"reg", "script"});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[0].success);
    // Both values are named although the save failed just once. Because the save comes after the
    // tweaks have run, the engine has to turn a tweak's earlier success into this failure before
    // it hands out the results.
    EXPECT_EQ(results[0].message, "Failed to write: HKCU\\" + path + "\\A, HKCU\\" + path + "\\B");
    EXPECT_NE(results[0].details.find("no space left on the disk"), std::string::npos);
    EXPECT_TRUE(results[1].success);  // it wrote nothing to the registry
    EXPECT_TRUE(read_registry("HKCU", path, "A").is_null());
    EXPECT_TRUE(read_registry("HKCU", path, "B").is_null());

    // Once the writer works again the same engine and registry carry on, so nothing from the
    // failed run is left pending.
    failing_ = false;
    ASSERT_TRUE(engine_->apply_tweaks({"reg"})[0].success);
    failing_ = true;
    const TweakResult restored = engine_->restore_tweak("reg");
    EXPECT_FALSE(restored.success);
    EXPECT_EQ(restored.message, "Restore failed");
    // The restore could not be saved, so the applied value must still be what a read gives, not
    // the original that was about to replace it.
    EXPECT_EQ(read_registry("HKCU", path, "A"), 1);
}

// ---- the record of what the program applied ---------------------------------------------

TEST_F(EngineTest, ApplyRecordsWhatItChangedAndRestoreForgetsIt) {
    const std::string path = add_registry_tweak("reg");
    // This tweak reports failure without throwing, so the record must look at the result and not
    // merely at whether an exception came.
    add_fake(fake_meta("broken"), {.apply_succeeds = false});
    ASSERT_TRUE(write_registry("HKCU", path, "A", 5));

    engine_->apply_tweaks({"reg", "broken", "reg"});  // twice: the first apply counts
    const std::vector<AppliedEntry> entries = engine_->applied_entries();
    ASSERT_EQ(entries.size(), 1u);  // a failed apply adds nothing
    const AppliedEntry& entry = entries[0];
    EXPECT_EQ(entry.id, "reg");
    EXPECT_EQ(entry.account, record_account());
    EXPECT_FALSE(entry.account.empty());
    // The second apply of "reg" found the tweak already in effect. Had it replaced the entry, the
    // state before would no longer read "default".
    EXPECT_EQ(entry.state_before, "default");
    // The record keeps only the file name of the backup, never a path.
    EXPECT_EQ(fs::path(entry.backup), engine_->backup().list_backups("reg").at(0).filename());
    // These are the values the tweak wrote, not the originals; the originals are found only in the
    // backup.
    EXPECT_EQ(entry.set, Json({{"HKCU\\" + path + "\\A", 1}, {"HKCU\\" + path + "\\B", "on"}}));
    EXPECT_FALSE(entry.rebuilt);
    // A stamp such as 2025-01-01T00:00:00 has 19 characters. The clock decides the rest, so only
    // the length is checked.
    EXPECT_EQ(entry.applied_at.size(), 19u) << entry.applied_at;

    // The file survives the engine: a new one (a restart) reads the same record.
    engine_ = std::make_unique<TweakEngine>();
    // The new engine starts without tweaks, and a recorded id that is not registered would be
    // ignored. The helper cannot be used, because it would take a fresh key instead of the one
    // already written.
    engine_->register_tweak(std::make_unique<RegistryTweak>(
        fake_meta("reg"), std::vector<RegistryValue>{{"HKCU", path, "A", 1, kRegDword},
                                                     {"HKCU", path, "B", "on", kRegSz}}));
    EXPECT_EQ(engine_->applied_entries(), entries);

    ASSERT_TRUE(engine_->restore_tweak("reg").success);
    EXPECT_TRUE(engine_->applied_entries().empty());
    // The record stays as a file without entries. Were it deleted, the next read would take it for
    // missing and rebuild it from the backups, which a restore leaves in place.
    EXPECT_TRUE(fs::exists(record_file()));
}

TEST_F(EngineTest, TweaksThatShareValuesLeaveTheRecordTogether) {
    // Both tweaks set the same value to the same number, so either both are in effect or neither
    // is.
    const std::string path = fresh_path();
    for (const char* id : {"one", "twin"}) {
        engine_->register_tweak(std::make_unique<RegistryTweak>(
            fake_meta(id), std::vector<RegistryValue>{{"HKCU", path, "Shared", 1, kRegDword}}));
    }
    engine_->apply_tweaks({"one", "twin"});
    // "twin" was already in effect when its turn came, since "one" had just set the value, and it
    // is recorded all the same.
    ASSERT_EQ(recorded_ids(), (std::vector<std::string>{"one", "twin"}));

    const TweakResult restored = engine_->restore_tweak("one");
    ASSERT_TRUE(restored.success);
    // Restoring "one" removes the shared value, so "twin" stops being in effect as well. It has to
    // be named in the result and dropped from the record, or the record would claim a change that
    // is gone.
    EXPECT_EQ(restored.also_restored, std::vector<std::string>{"twin"});
    EXPECT_TRUE(recorded_ids().empty());
}

// Missing (a program that recorded nothing yet) or damaged: the record is rebuilt from the
// backups, and only tweaks that still read applied count.
TEST_F(EngineTest, AMissingOrDamagedRecordIsRebuiltFromTheBackups) {
    const std::string applied = add_registry_tweak("applied");
    const std::string undone = add_registry_tweak("undone");
    add_registry_tweak("never");
    engine_->apply_tweaks({"applied", "undone"});
    // "undone" has a backup but no longer reads applied, while "never" has no backup at all. Both
    // must stay out of the rebuilt record, each for its own reason.
    ASSERT_TRUE(write_registry("HKCU", undone, "A", 0));  // changed back by someone else

    // The empty string stands for a missing file. The others are text that breaks off, valid JSON
    // that is not an object, and an object whose tweaks is not a list.
    for (const std::string damage : {"", "{\"tweaks\": [", "[1, 2]", "{\"tweaks\": 3}"}) {
        SCOPED_TRACE(damage);
        std::error_code ec;
        fs::remove(record_file(), ec);
        if (!damage.empty()) testing::write_file(record_file(), damage);
        testing::LogCapture log;
        const std::vector<AppliedEntry> entries = engine_->applied_entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].id, "applied");
        EXPECT_TRUE(entries[0].rebuilt);
        // A rebuild cannot tell what state the tweak was in before, and it says so instead of
        // assuming the default.
        EXPECT_EQ(entries[0].state_before, "unknown");
        EXPECT_EQ(fs::path(entries[0].backup),
                  engine_->backup().list_backups("applied").at(0).filename());
        EXPECT_EQ(entries[0].set.size(), 2u);
        if (!damage.empty()) {
            EXPECT_EQ(testing::read_file(record_file()), damage);  // reading writes nothing
            bool logged = false;
            for (const auto& line : log.lines()) {
                logged = logged ||
                         line.find("rebuilt it from the backups: 1 tweak(s)") != std::string::npos;
            }
            EXPECT_TRUE(logged);
        }
    }
    // The next change writes the rebuilt record, marked so.
    ASSERT_TRUE(engine_->restore_tweak("undone").success);
    // load reads the file itself and does not rebuild, so this looks at what the restore really
    // wrote. The loop left a damaged file behind, which makes this the write that replaces it.
    const AppliedRecordFile file = engine_->record().load();
    ASSERT_EQ(file.status, AppliedRecordStatus::Ok);
    EXPECT_TRUE(file.rebuilt);
    ASSERT_EQ(file.entries.size(), 1u);
    EXPECT_TRUE(file.entries[0].rebuilt);
}

#ifndef _WIN32
// The target holds an entry that would be accepted if it were followed: a registered id under the
// current account. An empty list therefore shows that the link was not read.
TEST_F(EngineTest, ARecordThatIsALinkIsNeitherReadNorWrittenThrough) {
    add_registry_tweak("reg");
    const fs::path elsewhere = platform::program_folder() / "elsewhere.json";
    testing::write_file(elsewhere,
                        R"({"tweaks": [{"id": "reg", "account": ")" + record_account() + R"("}]})");
    // The fixture removes the record file but does not create its folder, and the link needs one
    // to sit in.
    fs::create_directories(record_file().parent_path());
    fs::create_symlink(elsewhere, record_file());
    EXPECT_TRUE(engine_->applied_entries().empty());  // damaged: rebuilt, and nothing applied
    engine_->apply_tweaks({"reg"});
    // The planted entry has no backup field, whereas an entry written by an apply does. Finding
    // the word in the target would mean the apply wrote through the link.
    EXPECT_EQ(testing::read_file(elsewhere).find("\"backup\""), std::string::npos);
    // This file lies outside what the fixture clears.
    fs::remove(elsewhere);
}
#endif

// A planted record cannot make the program touch what it did not change: unknown ids are
// ignored with a log line, other accounts' entries are left to them, and what a restore
// writes comes from the tweak's own backups only.
TEST_F(EngineTest, PlantedEntriesAreIgnoredOrTakeNothingButTheTweaksOwnBackups) {
    const std::string path = add_registry_tweak("reg");
    ASSERT_TRUE(write_registry("HKCU", path, "A", 5));
    engine_->apply_tweaks({"reg"});
    const std::string own_backup = engine_->applied_entries().at(0).backup;
    // The forged entries are added to a record the engine wrote itself, so the file stays well
    // formed and only its content is wrong.
    Json planted = Json::parse(testing::read_file(record_file()));
    planted["tweaks"].push_back({{"id", "format_disk"}, {"account", record_account()}});
    planted["tweaks"].push_back(
        {{"id", "reg"}, {"account", "S-1-5-21-9-9-9-1001"}, {"backup", "../../secret.json"}});
    // Changes the genuine entry to claim a value the tweak never set. If undo trusted this field,
    // it would touch that foreign key.
    planted["tweaks"][0]["set"] = {{"HKLM\\SOFTWARE\\Planted\\X", 1}};
    testing::write_file(record_file(), planted.dump());

    testing::LogCapture log;
    const std::vector<AppliedEntry> mine = engine_->applied_entries();
    // The file holds three entries: one is ours, one names an unknown tweak and one belongs to
    // another account.
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].id, "reg");
    EXPECT_EQ(mine[0].backup, own_backup);
    EXPECT_TRUE(log.contains("WARNING", "TweakEngine",
                             "Ignoring recorded tweak 'format_disk': it is not in the catalog"));

    const std::vector<UndoOutcome> undone = engine_->restore_all(false);
    ASSERT_EQ(undone.size(), 1u);
    EXPECT_TRUE(undone[0].result.success);
    // The 5 comes from the tweak's own backup; the altered set field had no part in it.
    EXPECT_EQ(read_registry("HKCU", path, "A"), 5);
    EXPECT_TRUE(read_registry("HKLM", "SOFTWARE\\Planted", "X").is_null());
    // The other account's entry stays for that account.
    const AppliedRecordFile file = engine_->record().load();
    // Only "reg" leaves the record. The unknown id is ignored but its entry is kept, so the other
    // account's entry comes second.
    ASSERT_EQ(file.entries.size(), 2u);
    EXPECT_EQ(file.entries[1].account, "S-1-5-21-9-9-9-1001");
    EXPECT_EQ(file.entries[1].backup, "");  // a path is never taken for a backup's name
}

// Undo goes from the most recent apply back, so where two tweaks set one value the value from
// before the first of them is what remains; a tweak that was in effect before is left alone,
// and a tweak whose restore fails stays recorded.
TEST_F(EngineTest, UndoAllGoesBackFromTheMostRecentApplyAndKeepsWhatFailed) {
    admin_->set_admin(true);
    const std::string path = fresh_path();
    engine_->register_tweak(std::make_unique<RegistryTweak>(
        fake_meta("first"), std::vector<RegistryValue>{{"HKCU", path, "V", 1, kRegDword}}));
    engine_->register_tweak(std::make_unique<RegistryTweak>(
        fake_meta("second"), std::vector<RegistryValue>{{"HKCU", path, "V", 2, kRegDword}}));
    engine_->register_tweak(std::make_unique<RegistryTweak>(
        fake_meta("before"), std::vector<RegistryValue>{{"HKCU", path, "W", 3, kRegDword}}));
    engine_->register_tweak(std::make_unique<RegistryTweak>(
        fake_meta("machine"),
        std::vector<RegistryValue>{{"HKLM", "SOFTWARE\\" + path, "M", 4, kRegDword}}));
    // These are the originals the undo is measured against: V is 5, W is 3 and M is 9.
    ASSERT_TRUE(write_registry("HKCU", path, "V", 5));
    ASSERT_TRUE(write_registry("HKCU", path, "W", 3));  // "before" is in effect already
    ASSERT_TRUE(write_registry("HKLM", "SOFTWARE\\" + path, "M", 9));
    // "first" backs up V as 5 and sets 1, then "second" backs up that 1 and sets 2. Undoing
    // "second" gives 1 and undoing "first" gives 5; the other way round V would end at 1.
    engine_->apply_tweaks({"first", "second", "before", "machine"});
    ASSERT_EQ(recorded_ids().size(), 4u);

    // Put in place only after the apply, so all four tweaks are recorded before access to the
    // machine hive is refused. Being local, the guard is gone before the fixture is torn down.
    platform::ScopedRegistryBackend denying(std::make_shared<testing::DenyingRegistry>(
        shared_backend(), std::set<platform::RootKey>{platform::RootKey::LocalMachine}));
    reports_.clear();
    const std::vector<UndoOutcome> undone = engine_->restore_all(false);
    ASSERT_EQ(undone.size(), 4u);
    EXPECT_EQ(undone[0].id, "machine");
    EXPECT_FALSE(undone[0].result.success);
    EXPECT_EQ(undone[1].id, "before");
    // W already had the tweak's value before the run, so undoing must not take away a setting the
    // user had by other means.
    EXPECT_TRUE(undone[1].left_as_is);
    EXPECT_EQ(undone[2].id, "second");
    EXPECT_EQ(undone[3].id, "first");
    EXPECT_EQ(read_registry("HKCU", path, "V"), 5);
    EXPECT_EQ(read_registry("HKCU", path, "W"), 3);
    // "before" leaves the record although nothing was written for it. "machine" stays, so a later
    // undo can try it again.
    EXPECT_EQ(recorded_ids(), std::vector<std::string>{"machine"});
    // Tweaks that failed or were left alone still count as steps, so the progress reaches the
    // total.
    EXPECT_EQ(reports_.back(), Report("Completed.", 4, 4));
}

// The pruning after a run never deletes the backup the record restores from.
TEST_F(EngineTest, PruningKeepsTheBackupTheRecordNames) {
    const std::string path = add_registry_tweak("reg");
    engine_->apply_tweaks({"reg"});
    const std::string named = engine_->applied_entries().at(0).backup;
    // Older and newer backups around it, as months of use leave them.
    for (const char* stamp : {"20200101_000000", "20300101_000001", "20300101_000002"}) {
        testing::write_file(backup_folder() / (std::string("reg_") + stamp + ".json"),
                            R"({"tweak_id": "reg", "original_values": {}})");
    }
    // Four files and a limit of one: the oldest stays, the newest stays and the recorded one
    // stays. That leaves the file ending in 000001 as the only one deleted, hence the 1.
    EXPECT_EQ(engine_->clear_old_backups(1, {"reg"}), 1);
    EXPECT_TRUE(fs::exists(backup_folder() / named));
    EXPECT_TRUE(fs::exists(backup_folder() / "reg_20200101_000000.json"));
    EXPECT_TRUE(fs::exists(backup_folder() / "reg_20300101_000002.json"));
}

}  // namespace
}  // namespace keldo
