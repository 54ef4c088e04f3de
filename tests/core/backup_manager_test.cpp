/*
 * Checks the folder of backup files: writing, listing, loading, clearing and exporting them. Each
 * test works in a folder of its own, with files made by create_backup or planted by hand under
 * chosen names. A name consists of the tweak's id, made fit for a file name, and a stamp of date
 * and time; that stamp gives the order, and the part before it says whose backup it is. Where two
 * ids share a name, clearing goes by the id inside the file. Unusable files and folders give empty
 * results or false, not exceptions.
 */
#include "core/backup_manager.h"

#include <atomic>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/json_document.h"
#include "platform/program_folder.h"
#include "support/hostile_files.h"
#include "support/log_capture.h"

namespace keldo {
namespace {

namespace fs = std::filesystem;
using keldo::testing::LogCapture;

// Binary mode keeps line ends as they are on disk, since the form test compares every byte. A file
// that cannot be opened reads as empty text.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The name is taken as UTF-8 on every platform; path::string() would use the local code page on
// Windows and spoil the comparison of ids with non-ASCII letters.
std::string file_name(const fs::path& path) {
    auto name = path.filename().u8string();
    return std::string(name.begin(), name.end());
}

class BackupManagerTest : public ::testing::Test {
protected:
    // folder_ must stay declared before backups_, whose path is built from it. The backup folder
    // sits one level down so that tests can place exports and other folders beside it.
    BackupManagerTest() : folder_(unique_folder()), backups_(folder_ / "backups") {}
    ~BackupManagerTest() override {
        // The error_code form keeps a failed removal from throwing out of a destructor.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    static fs::path unique_folder() {
        // The counter lasts for the whole process, so each fixture gets a new folder,
        // backup-test-1 first, even if an earlier one could not be removed.
        static std::atomic<int> counter{0};
        return platform::program_folder() / ("backup-test-" + std::to_string(++counter));
    }

    // A backup file made by hand, with a chosen age in seconds.
    fs::path plant(const std::string& name, int age_seconds,
                   const std::string& text = R"({"tweak_id": "x", "original_values": {"k": 1}})") {
        // Going through char8_t makes the name count as UTF-8, the counterpart of file_name().
        fs::path path = backups_.folder() / fs::path(std::u8string(name.begin(), name.end()));
        write_text(path, text);
        // The age is independent of the stamp in the name, so a test can set the two against each
        // other.
        fs::last_write_time(path,
                            fs::file_time_type::clock::now() - std::chrono::seconds(age_seconds));
        return path;
    }

    std::vector<std::string> names(const std::vector<fs::path>& paths) {
        std::vector<std::string> result;
        for (const auto& path : paths) result.push_back(file_name(path));
        return result;
    }

    fs::path folder_;
    BackupManager backups_;
};

TEST_F(BackupManagerTest, WritesTheFileInItsExactForm) {
    // The values cover a string, a null for a value that was missing, a key ending in a backslash,
    // the largest 32-bit number, which does not fit a signed int, and text outside ASCII. The HKLM
    // key stands second although sorting would put it last, so the expected text also shows that
    // insertion order is kept.
    Json values = Json::object();
    values["HKCU\\Control Panel\\Mouse\\MouseSpeed"] = "1";
    values["HKLM\\Software\\X\\Missing"] = nullptr;
    values["HKCU\\Software\\X\\"] = 4294967295u;
    values["HKCU\\Software\\X\\Name"] =
        "Gr\xc3\xb6\xc3\x9f"
        "e";
    auto path = backups_.create_backup("mouse_speed", values, "Caf\xc3\xa9 \"fast\"");
    ASSERT_TRUE(path);

    std::smatch name;
    std::string shown = file_name(*path);
    ASSERT_TRUE(std::regex_match(shown, name, std::regex(R"(mouse_speed_(\d{8})_(\d{6})\.json)")));
    std::string text = read_text(*path);
    std::smatch stamp;
    // The time cannot be known beforehand, so it is read from the file and put into the expected
    // text. The fraction of a second may be absent.
    ASSERT_TRUE(std::regex_search(
        text, stamp,
        std::regex(
            R"re("timestamp": "(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(\.\d{6})?")re")));
    // The name and the timestamp inside must agree to the second, which holds reliably if both
    // come from one reading of the clock.
    EXPECT_EQ(stamp[1].str() + stamp[2].str() + stamp[3].str(), name[1].str());
    EXPECT_EQ(stamp[4].str() + stamp[5].str() + stamp[6].str(), name[2].str());

    const std::string expected =
        "{\n"
        "  \"tweak_id\": \"mouse_speed\",\n"
        "  " +
        stamp[0].str() +
        ",\n"
        "  \"description\": \"Caf\\u00e9 \\\"fast\\\"\",\n"
        "  \"original_values\": {\n"
        "    \"HKCU\\\\Control Panel\\\\Mouse\\\\MouseSpeed\": \"1\",\n"
        "    \"HKLM\\\\Software\\\\X\\\\Missing\": null,\n"
        "    \"HKCU\\\\Software\\\\X\\\\\": 4294967295,\n"
        "    \"HKCU\\\\Software\\\\X\\\\Name\": \"Gr\\u00f6\\u00dfe\"\n"
        "  }\n"
        "}";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(backups_.restore_from_backup(*path), values);
}

TEST_F(BackupManagerTest, ASecondBackupWithinTheSameSecondKeepsTheFirst) {
    // Two calls normally fall into one second; retry in the rare case they straddle two.
    for (int attempt = 0; attempt < 5; ++attempt) {
        auto first = backups_.create_backup("same", Json{{"k", "original"}});
        auto second = backups_.create_backup("same", Json{{"k", "applied"}});
        ASSERT_TRUE(first && second);
        // Different paths mean that the two calls fell into different seconds, so this attempt
        // proves nothing.
        if (*first != *second) continue;
        // Both calls return the same path, and the file still holds what the first one wrote. Had
        // the second replaced it, the value from before the change would be lost and a restore
        // would bring back "applied".
        EXPECT_EQ(backups_.restore_from_backup(*second), (Json{{"k", "original"}}));
        return;
    }
    FAIL() << "no two backups fell into the same second";
}

// An id has to match the whole part before the stamp. Matching by prefix would give ui_show_ext
// the newer backup of ui_show_extensions, and a restore would then write another tweak's values.
TEST_F(BackupManagerTest, ABackupBelongsOnlyToTheIdBeforeItsStamp) {
    plant("ui_show_ext_20250101_120000.json", 30);
    plant("ui_show_extensions_20250101_130000.json", 10);  // newer, another tweak
    plant("ui_show_ext_20250101_1300.json", 5);            // not a stamp
    plant("ui_show_ext_20250101_130000.json.tmp", 5);      // not a backup
    plant("ui_show_ext_notes.txt", 5);
    plant("a_20250102_000000.json", 5);
    plant("a_b_20250103_000000.json", 5);  // `a_b`'s, though its name begins with "a_"

    EXPECT_EQ(names(backups_.list_backups("ui_show_ext")),
              (std::vector<std::string>{"ui_show_ext_20250101_120000.json"}));
    ASSERT_TRUE(backups_.get_latest_backup("ui_show_ext"));
    EXPECT_EQ(file_name(*backups_.get_latest_backup("ui_show_ext")),
              "ui_show_ext_20250101_120000.json");
    // Three kinds of planted names begin with ui_show, but none has a stamp directly after it.
    EXPECT_FALSE(backups_.get_latest_backup("ui_show"));
    EXPECT_EQ(names(backups_.list_backups("a")),
              (std::vector<std::string>{"a_20250102_000000.json"}));
    EXPECT_EQ(names(backups_.list_backups("a_b")),
              (std::vector<std::string>{"a_b_20250103_000000.json"}));
    // Every .json file: the backups newest first, then what carries no stamp.
    EXPECT_EQ(names(backups_.list_backups()),
              (std::vector<std::string>{"a_b_20250103_000000.json", "a_20250102_000000.json",
                                        "ui_show_extensions_20250101_130000.json",
                                        "ui_show_ext_20250101_120000.json",
                                        "ui_show_ext_20250101_1300.json"}));
}

// The stamp in the name is the time of the backup; a file's modification time says nothing
// (a copy or a restored folder changes it), and reading it would cost a system call per file.
TEST_F(BackupManagerTest, TheStampInTheNameDecidesTheOrderNotTheModificationTime) {
    // The ages run against the stamps: the newest stamp is on the file modified longest ago.
    // Sorting by modification time would give exactly the reverse of the expected list.
    plant("t_20250103_000000.json", 300);
    plant("t_20250101_000000.json", 100);
    plant("t_20250102_000000.json", 200);
    EXPECT_EQ(names(backups_.list_backups("t")),
              (std::vector<std::string>{"t_20250103_000000.json", "t_20250102_000000.json",
                                        "t_20250101_000000.json"}));
}

// The number fills the six digits of the time, so 5 gives "_20250101_000005.json" and a larger
// number a later stamp. It need not be a real time of day: 99 gives 000099, which is still listed
// as a backup.
std::string stamp_name(const std::string& safe, int n) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "_20250101_%06d.json", n);
    return safe + stamp;
}

// Within one second the order still is one: by name, the later name first.
TEST_F(BackupManagerTest, WithinOneSecondTheLaterNameComesFirst) {
    for (const char* name :
         {"b_20250101_000000.json", "a_20250101_000000.json", "a_b_20250101_000000.json",
          "c_20241231_235959.json", "a_20250102_000000.json", "notes.json"}) {
        plant(name, 1);
    }
    // The stamp is compared before the name, so the "a" of 2 January precedes the "b" of 1
    // January. Within the shared second the whole names decide: b, then a_b, then a, because the
    // letter b sorts after the digit 2 that follows "a_". The name without a stamp goes last.
    EXPECT_EQ(names(backups_.list_backups()),
              (std::vector<std::string>{"a_20250102_000000.json", "b_20250101_000000.json",
                                        "a_b_20250101_000000.json", "a_20250101_000000.json",
                                        "c_20241231_235959.json", "notes.json"}));
    EXPECT_EQ(names(backups_.list_backups("a")),
              (std::vector<std::string>{"a_20250102_000000.json", "a_20250101_000000.json"}));
}

// The listing shows two fields of every backup without building its document: what it
// finds must be what the documents hold, and a file it cannot use one the documents
// cannot give either, over enough files to be read on several threads.
TEST_F(BackupManagerTest, FieldsOfManyBackupsAgreeWithTheirDocuments) {
    for (int n = 0; n < 700; ++n) {
        const std::string id = "t" + std::to_string(n % 7);
        std::string text;
        // Of every ten files, cases 3, 5 and 8 cannot be loaded: broken text, an array at the top,
        // and nesting beyond the limit. Case 7 loads, but its tweak_id is a number, so that field
        // must come out empty. The other six are ordinary.
        switch (n % 10) {
            case 3: text = "{ broken"; break;
            case 5: text = R"([{"tweak_id": "array"}])"; break;
            case 7: text = R"({"tweak_id": 7, "timestamp": "2025-01-01T00:00:07"})"; break;
            case 8:
                text = R"({"tweak_id": "deep", "original_values": {"k": )" +
                       keldo::testing::nested_arrays(80) + "}}";
                break;
            default:
                text = R"({"tweak_id": ")" + id + R"(", "timestamp": "2025-01-01T00:00:)" +
                       std::to_string(n % 60) + R"(", "original_values": {"k": 1}})";
        }
        write_text(backups_.folder() / stamp_name(id, n), text);
    }
    // One byte over the size limit is enough to be refused, and a sparse file reaches that size
    // without the data being written.
    keldo::testing::write_sparse_file(backups_.folder() / stamp_name("t0", 900),
                                      platform::kSmallJsonFileLimits.max_bytes + 1);
    std::vector<std::string> listed = backups_.list_folder().all_names();
    ASSERT_EQ(listed.size(), 701u);
    // A name with no file behind it must fail in the same way in both loaders.
    listed.push_back(stamp_name("absent", 0));

    LogCapture fields_log;
    const auto fields = backups_.load_backup_fields(listed, {"tweak_id", "timestamp"});
    // The count is taken before the second capture begins, so it covers the lines of the field
    // loader alone.
    const auto fields_errors = fields_log.lines().size();
    LogCapture documents_log;
    const auto documents = backups_.load_backups(listed);
    ASSERT_EQ(fields.size(), listed.size());
    ASSERT_EQ(documents.size(), listed.size());
    int readable = 0;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        ASSERT_EQ(fields[i].has_value(), documents[i].has_value()) << listed[i];
        if (!fields[i]) continue;
        ++readable;
        for (std::size_t k = 0; k < 2; ++k) {
            const auto it = documents[i]->find(k == 0 ? "tweak_id" : "timestamp");
            // A field that is missing or not a string is expected as empty text, the same answer
            // the field loader gives.
            const std::string value =
                it != documents[i]->end() && it->is_string() ? it->get<std::string>() : "";
            EXPECT_EQ((*fields[i])[k], value) << listed[i];
        }
    }
    EXPECT_EQ(readable, 490);  // 7 in 10, less the one too large
    EXPECT_EQ(fields_errors, documents_log.lines().size());
    // There are 702 names and 490 readable files. The other 212 are 210 with bad contents, the
    // oversized one and the absent one, and each leaves one line in the log.
    EXPECT_EQ(fields_errors, listed.size() - 490u);
}

struct SafeIdRow {
    const char* label;
    std::string id;
    std::string prefix;  // the file name up to the stamp
};

class BackupSafeId : public BackupManagerTest, public ::testing::WithParamInterface<SafeIdRow> {};

// The name gets the cleaned id while the document keeps the original, so the real id can still be
// told when two ids clean to the same name.
TEST_P(BackupSafeId, ReplacesWhatAFileNameMustNotHoldAndKeepsTheIdInside) {
    const auto& row = GetParam();
    auto path = backups_.create_backup(row.id, Json{{"k", 1}});
    ASSERT_TRUE(path);
    EXPECT_EQ(path->parent_path(), backups_.folder());
    std::string name = file_name(*path);
    // 21 is the length of the ending: an underscore, eight digits, an underscore, six digits and
    // ".json".
    EXPECT_EQ(name.substr(0, name.size() - 21), row.prefix);
    EXPECT_EQ(Json::parse(read_text(*path))["tweak_id"], row.id);
    EXPECT_EQ(backups_.list_backups(row.id).size(), 1u);
    EXPECT_EQ(backups_.list_backups(row.prefix).size(), 1u);  // ids sharing a safe id share files
}

// In the path row each dot, slash, backslash and colon becomes an underscore, so "..\..\" turns
// into six of them and the file cannot leave the folder. Letters of other scripts stay. The bullet
// takes three bytes and the no-break space two, yet each gives one underscore, so the replacement
// counts characters and not bytes.
INSTANTIATE_TEST_SUITE_P(
    Ids, BackupSafeId,
    ::testing::Values(SafeIdRow{"Plain", "disable_game_dvr-2", "disable_game_dvr-2"},
                      SafeIdRow{"SpaceAndPoint", "my tweak.v2", "my_tweak_v2"},
                      SafeIdRow{"PathSeparators", "..\\..\\evil/x:y", "______evil_x_y"},
                      SafeIdRow{"LettersOfOtherScripts",
                                "gr\xc3\xb6\xc3\x9f"
                                "e_\xd0\xb8\xd0\xb4",
                                "gr\xc3\xb6\xc3\x9f"
                                "e_\xd0\xb8\xd0\xb4"},
                      SafeIdRow{"NonLetterSymbols",
                                "a\xe2\x80\xa2"
                                "b\xc2\xa0"
                                "c",
                                "a_b_c"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(BackupManagerTest, UnreadableFilesGiveNoValues) {
    auto broken = plant("b_20250101_000000.json", 1, "{\"tweak_id\": \"b\", ");
    auto array = plant("c_20250101_000000.json", 1, "[1, 2]");
    auto empty = plant("d_20250101_000000.json", 1, R"({"tweak_id": "d", "original_values": {}})");
    auto missing = plant("e_20250101_000000.json", 1, R"({"tweak_id": "e"})");
    auto text = plant("f_20250101_000000.json", 1, R"({"tweak_id": "f", "original_values": "x"})");

    EXPECT_FALSE(backups_.load_backup(broken));
    EXPECT_FALSE(backups_.load_backup(array));
    EXPECT_FALSE(backups_.load_backup(backups_.folder() / "absent.json"));
    // Loading asks for no more than a readable object, so this file loads. Restoring also needs
    // original_values to be an object with something in it, and so refuses all five files below.
    EXPECT_TRUE(backups_.load_backup(empty));
    for (const auto& path : {broken, array, empty, missing, text}) {
        EXPECT_FALSE(backups_.restore_from_backup(path)) << file_name(path);
    }
}

// Each tweak keeps its oldest backup (the values from before the program first changed it)
// and its newest few; nothing of another tweak is ever deleted.
TEST_F(BackupManagerTest, ClearingKeepsEachTweaksOldestAndNewestBackups) {
    for (int n = 0; n < 10; ++n) plant(stamp_name("a", n), 1, R"({"tweak_id": "a"})");
    for (int n = 0; n < 3; ++n) plant(stamp_name("a_b", n), 1, R"({"tweak_id": "a_b"})");
    plant(stamp_name("lone", 0), 1, R"({"tweak_id": "lone"})");
    // Two ids that share their file names: the id inside tells them apart.
    for (int n = 0; n < 8; ++n) {
        // Odd numbers belong to x.y and even ones to x_y, so each id has four backups among the
        // eight shared names.
        plant(stamp_name("x_y", n), 1, n % 2 ? R"({"tweak_id": "x.y"})" : R"({"tweak_id": "x_y"})");
    }
    // Replacing the first letter gives the name z_20250101_000005.json, so together with the next
    // three lines z has four unreadable files.
    plant(stamp_name("a", 5).replace(0, 1, "z"), 1, "{ broken");
    plant(stamp_name("z", 6), 1, "{ broken");
    plant(stamp_name("z", 7), 1, "{ broken");
    plant(stamp_name("z", 8), 1, "{ broken");

    // The list of ids limits the clearing to "lone", whose single backup is both its oldest and
    // its newest.
    EXPECT_EQ(backups_.clear_old_backups(2, {"lone"}), 0);
    // With two to keep, "a" retains 9, 8 and its oldest, 0, and loses seven. Of x.y's 7, 5, 3 and
    // 1 the 3 goes; of x_y's 6, 4, 2 and 0 the 2 goes. a_b has three, which is exactly two and the
    // oldest.
    EXPECT_EQ(backups_.clear_old_backups(2), 7 + 1 + 1);
    EXPECT_EQ(
        names(backups_.list_backups("a")),
        (std::vector<std::string>{stamp_name("a", 9), stamp_name("a", 8), stamp_name("a", 0)}));
    EXPECT_EQ(backups_.list_backups("a_b").size(), 3u);
    EXPECT_EQ(backups_.list_backups("lone").size(), 1u);
    EXPECT_EQ(names(backups_.list_backups("x_y")),
              (std::vector<std::string>{stamp_name("x_y", 7), stamp_name("x_y", 6),
                                        stamp_name("x_y", 5), stamp_name("x_y", 4),
                                        stamp_name("x_y", 1), stamp_name("x_y", 0)}));
    EXPECT_EQ(backups_.list_backups("z").size(), 4u);  // unreadable: whose they are is unknown
    // Clearing again removes nothing, since what is left already meets the rule.
    EXPECT_EQ(backups_.clear_old_backups(2), 0);

    // "a" has 9, 8 and 0 left. Even with zero to keep, the newest and the oldest remain, so 8 is
    // the one deleted.
    EXPECT_EQ(backups_.clear_old_backups(0, {"a"}), 1);  // at least the newest stays
    EXPECT_EQ(names(backups_.list_backups("a")),
              (std::vector<std::string>{stamp_name("a", 9), stamp_name("a", 0)}));
}

struct HostileBackup {
    const char* name;
    // Empty text asks the test for a file over the size limit, which would be wasteful to hold in
    // a parameter.
    std::string text;
    bool loads;
};

class HostileBackups : public BackupManagerTest,
                       public ::testing::WithParamInterface<HostileBackup> {};

// A refused file is a backup that cannot be loaded: the engine passes over it.
TEST_P(HostileBackups, LoadOrAreRefusedAsUnreadable) {
    const auto& row = GetParam();
    const auto path = backups_.folder() / "t_20250101_000000.json";
    if (row.text.empty()) {
        keldo::testing::write_sparse_file(path, platform::kSmallJsonFileLimits.max_bytes + 1);
    } else {
        write_text(path, row.text);
    }
    // The capture starts after the file is made, so the lines it finds come from the two loads.
    LogCapture log;
    EXPECT_EQ(backups_.load_backup(path).has_value(), row.loads);
    EXPECT_EQ(backups_.restore_from_backup(path).has_value(), row.loads);
    if (!row.loads) {
        EXPECT_FALSE(log.lines().empty());
    }
}

// The argument is pasted in as raw JSON, so a row can nest to any depth without a document being
// built for it.
std::string backup_with_values(const std::string& values) {
    return R"({"tweak_id": "t", "timestamp": "2025-01-01T00:00:00", "description": "",)"
           R"( "original_values": )" +
           values + "}";
}

// The limit works out as 1 for the document, 1 for the values object and 62 arrays, 64 levels in
// all; 63 arrays make 65 and are refused. Twenty thousand levels must be refused as well, where a
// parser that recursed without a limit could run out of stack. Many keys side by side add no
// depth, so 80000 of them load.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileBackups,
    ::testing::Values(
        // The document, its values object and 62 more levels: at the limit.
        HostileBackup{"NestedAtTheLimit",
                      backup_with_values("{\"k\": " + keldo::testing::nested_arrays(62) + "}"),
                      true},
        HostileBackup{"NestedBeyondTheLimit",
                      backup_with_values("{\"k\": " + keldo::testing::nested_arrays(63) + "}"),
                      false},
        HostileBackup{"NestedTwentyThousand",
                      backup_with_values("{\"k\": " + keldo::testing::nested_arrays(20000) + "}"),
                      false},
        HostileBackup{"ManyKeys", backup_with_values(keldo::testing::object_with_keys(80000)),
                      true},
        HostileBackup{"Oversized", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// backups/ is the user's folder: a link planted there is no backup, and the folder itself
// being a link makes it no backup folder.
TEST_F(BackupManagerTest, LinksAreNeverTakenForBackups) {
    const fs::path outside = folder_ / "outside";
    fs::create_directories(outside);
    write_text(outside / "secret.json", R"({"tweak_id": "t", "original_values": {"k": 1}})");
    plant("t_20250101_000000.json", 10);
    // The link has the later stamp, so if it were accepted it would come first in the list and be
    // taken as the latest backup.
    fs::create_symlink(outside / "secret.json", backups_.folder() / "t_20250102_000000.json");
    EXPECT_EQ(names(backups_.list_backups("t")),
              (std::vector<std::string>{"t_20250101_000000.json"}));
    EXPECT_FALSE(backups_.load_backup(backups_.folder() / "t_20250102_000000.json"));
    ASSERT_TRUE(backups_.export_all(folder_ / "export"));
    EXPECT_FALSE(fs::exists(folder_ / "export" / "t_20250102_000000.json"));

    BackupManager linked(folder_ / "linked");
    // The path has to be free before the link can take it. The manager already exists by then, so
    // the refusals below show that the folder is examined when it is used and not just at
    // construction.
    fs::remove(folder_ / "linked");
    fs::create_directory_symlink(outside, folder_ / "linked");
    EXPECT_TRUE(linked.list_backups().empty());
    EXPECT_FALSE(linked.load_backup(folder_ / "linked" / "secret.json"));
    EXPECT_FALSE(linked.create_backup("t", Json{{"k", 2}}));
    // secret.json is still the single entry, so create_backup did not write through the link.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
}
#endif

TEST_F(BackupManagerTest, AFolderThatCannotBeMadeFailsWithoutThrowing) {
    // A regular file stands where the parent folder would have to be, so the folder cannot be
    // created whatever rights the test runs with.
    write_text(folder_ / "blocked", "a file, not a folder");
    BackupManager blocked(folder_ / "blocked" / "backups");
    EXPECT_FALSE(blocked.create_backup("x", Json{{"k", 1}}));
    EXPECT_TRUE(blocked.list_backups().empty());
    EXPECT_EQ(blocked.clear_old_backups(0), 0);
}

TEST_F(BackupManagerTest, ExportReplacesAnEarlierExportButNothingElse) {
    plant("a_20250101_000000.json", 10);
    plant("b_20250101_000000.json", 20);
    fs::path dest = folder_ / "export";
    fs::create_directories(dest);
    // The destination holds nothing but a file named like a backup, so it counts as an earlier
    // export. It is replaced as a whole, not added to, and the stale file must go.
    write_text(dest / "stale_20240101_000000.json", "{}");

    ASSERT_TRUE(backups_.export_all(dest));
    EXPECT_TRUE(fs::exists(dest / "a_20250101_000000.json"));
    EXPECT_TRUE(fs::exists(dest / "b_20250101_000000.json"));
    EXPECT_FALSE(fs::exists(dest / "stale_20240101_000000.json"));

    fs::path documents = folder_ / "documents";
    fs::create_directories(documents / "photos");
    write_text(documents / "letter.txt", "keep me");
    // One foreign file or folder is enough to refuse the destination, and the refusal must come
    // before anything is removed.
    EXPECT_FALSE(backups_.export_all(documents));
    EXPECT_EQ(read_text(documents / "letter.txt"), "keep me");
    EXPECT_TRUE(fs::exists(documents / "photos"));

    // The folders the export works in beside the destination are not the user's either.
    fs::path working = folder_ / "fresh.export-tmp";
    // The export prepares its files in a folder named after the destination with ".export-tmp"
    // added. If that folder already holds something else, the export has to fail instead of
    // clearing it.
    fs::create_directories(working);
    write_text(working / "notes.txt", "keep me too");
    EXPECT_FALSE(backups_.export_all(folder_ / "fresh"));
    EXPECT_EQ(read_text(working / "notes.txt"), "keep me too");

    // Replacing the destination would delete the source here, or put the export among the backups,
    // so both the folder itself and a path inside it are refused.
    EXPECT_FALSE(backups_.export_all(backups_.folder()));
    EXPECT_FALSE(backups_.export_all(backups_.folder() / "inner"));
    EXPECT_FALSE(backups_.export_all(folder_));  // would swallow the backup folder itself
    // Both planted backups are still listed after the refused exports.
    EXPECT_EQ(backups_.list_backups().size(), 2u);
}

}  // namespace
}  // namespace keldo
