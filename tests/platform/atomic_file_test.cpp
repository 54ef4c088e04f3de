/*
 * Runs the atomic file writer and the functions that open, read, list and visit the program's own
 * files against real folders below program_folder(). Each test builds the entries it needs in a
 * subfolder of its own, calls the function, and then looks at the disk through plain standard
 * streams and std::filesystem, so the result is not judged by the code under test alone. Several
 * expectations count entries or compare whole contents, so they need a subfolder without remains
 * of an earlier run. Refusals are checked twice: by the returned value, and by what must still be
 * unchanged on disk.
 */
#include "platform/atomic_file.h"

#include <algorithm>
#include <chrono>
#include <fstream>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "platform/own_files.h"
#include "platform/program_folder.h"
#include "platform/text_encoding.h"
#include "support/hostile_files.h"

namespace keldo::platform {
namespace {

// Binary mode keeps zero bytes and line ends as they are on disk. A file that cannot be opened
// yields an empty string, so comparing with non-empty text also proves that the file exists.
std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AtomicFile, CreatesTheFolderAndReplacesTheFileLeavingNoTemporaryFiles) {
    const auto folder = program_folder() / "atomic" / "nested";
    const auto target = folder / "file.json";
    std::string error;
    ASSERT_TRUE(write_file_atomically(target, "first", &error)) << error;
    // The explicit length 7 keeps the zero byte and what follows; built from the bare literal, the
    // string would end after "sec".
    ASSERT_TRUE(write_file_atomically(target, std::string("sec\0ond", 7), &error)) << error;
    EXPECT_EQ(read_all(target), std::string("sec\0ond", 7));
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++entries;
    }
    // Only file.json may remain; a temporary file left by either of the two writes would make this
    // 2.
    EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    const auto folder = program_folder() / "atomic-fail";
    std::filesystem::create_directories(folder);
    // The parent of the target is a file, so nothing can be written below it.
    { std::ofstream(folder / "blocker") << "x"; }
    std::string error;
    EXPECT_FALSE(write_file_atomically(folder / "blocker" / "file.json", "data", &error));
    EXPECT_FALSE(error.empty());
    // The target is a folder: it cannot be replaced by a file, and it stays as it was.
    std::filesystem::create_directories(folder / "is-a-folder" / "inside");
    // Cleared so that the message of the first failure cannot satisfy the check on the second.
    error.clear();
    EXPECT_FALSE(write_file_atomically(folder / "is-a-folder", "data", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder / "is-a-folder" / "inside"));
}

unsigned long process_id() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(::getpid());
#endif
}

// Sets the modification time back by the given span, which lets a test have an old file without
// waiting.
void age(const std::filesystem::path& path, std::chrono::seconds by) {
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - by);
}

// A killed process leaves its temporary file behind; a later process may have the same id and
// would once have chosen the same name.
TEST(AtomicFile, LeftoversOfKilledWritersNeitherBlockAWriteNorStay) {
    const auto folder = program_folder() / "atomic-leftovers";
    const auto target = folder / "file.json";
    std::vector<std::filesystem::path> old_pattern;
    // Takes the 32 names that end in this process's id and 0 to 31, so a writer counting up from 0
    // under the same id would meet an existing file each time.
    for (int n = 0; n < 32; ++n) {
        old_pattern.push_back(
            folder / ("file.json.tmp." + std::to_string(process_id()) + "." + std::to_string(n)));
        keldo::testing::write_file(old_pattern.back(), "half a fi");
        age(old_pattern.back(), std::chrono::minutes(5));
    }
    // These two belong to another target, other.json, and differ in age: writing file.json has to
    // clean up the old one too, but leave the fresh one alone.
    const auto random_old = folder / "other.json.tmp.4242.0123456789abcdef";
    const auto random_young = folder / "other.json.tmp.4242.fedcba9876543210";
    const auto not_ours = folder / "notes.tmp.txt";
    for (const auto& path : {random_old, random_young, not_ours}) {
        keldo::testing::write_file(path, "x");
    }
    age(random_old, std::chrono::minutes(2));
    // Older than random_old, which must go, so only its name can be the reason that this file
    // stays.
    age(not_ours, std::chrono::minutes(5));

    std::string error;
    ASSERT_TRUE(write_file_atomically(target, "whole", &error)) << error;
    EXPECT_EQ(read_all(target), "whole");
    for (const auto& path : old_pattern) EXPECT_FALSE(std::filesystem::exists(path)) << path;
    EXPECT_FALSE(std::filesystem::exists(random_old));
    EXPECT_TRUE(std::filesystem::exists(random_young));  // perhaps still being written
    EXPECT_TRUE(std::filesystem::exists(not_ours));
    EXPECT_TRUE(is_atomic_write_leftover_name("settings.json.tmp.12.0123456789abcdef"));
    // The process id alone is not enough; something has to follow the last dot.
    EXPECT_FALSE(is_atomic_write_leftover_name("settings.json.tmp.12."));
    EXPECT_FALSE(is_atomic_write_leftover_name("settings.json"));
}

// The program's folders are the user's; a link planted there must not carry the elevated
// program's writes (or reads) to a file elsewhere.
class PlantedLinks : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter gives each test of this fixture a new folder, so creating the links does not
        // collide with those of a test before it.
        folder_ = program_folder() / ("planted-" + std::to_string(++counter_));
        victim_ = folder_ / "elsewhere" / "victim.txt";
        keldo::testing::write_file(victim_, "untouched");
        std::filesystem::create_directories(folder_ / "logs");
        // Both links share one error code. The second is attempted only if the first succeeded,
        // since a later success would clear the earlier error and the skip below would be missed.
        std::error_code ec;
        std::filesystem::create_symlink(victim_, folder_ / "logs" / "today.log", ec);
        if (!ec)
            std::filesystem::create_directory_symlink(victim_.parent_path(), folder_ / "linked",
                                                      ec);
        if (ec) GTEST_SKIP() << "this system cannot make symbolic links: " << ec.message();
    }

    static inline int counter_ = 0;
    std::filesystem::path folder_;
    std::filesystem::path victim_;
};

TEST_F(PlantedLinks, AreReportedAsTheFilesErrorAndNeverFollowed) {
    const auto link = folder_ / "logs" / "today.log";
    std::string error;
    EXPECT_EQ(open_own_file_for_append(link, &error), nullptr);
    EXPECT_FALSE(error.empty());
    // The limit of 1000 is far above the 9 bytes of the victim, so size cannot be the cause of the
    // refusal.
    EXPECT_EQ(read_own_file(link, 1000).status, FileStatus::Link);
    error.clear();
    EXPECT_FALSE(write_file_atomically(link, "forged", &error));
    EXPECT_FALSE(error.empty());
    // Replacing the link itself by a new file would also spare the victim, but it must be refused
    // too: the link is still there.
    EXPECT_TRUE(is_link(link));

    // The folder itself is the link.
    const auto through_folder = folder_ / "linked" / "victim.txt";
    EXPECT_EQ(open_own_file_for_append(through_folder), nullptr);
    EXPECT_EQ(read_own_file(through_folder, 1000).status, FileStatus::Link);
    EXPECT_FALSE(write_file_atomically(through_folder, "forged"));
    // Here the last part of the path does not exist at all, so the refusal has to come from
    // looking at the folder; the next check makes sure nothing appeared at the real place.
    EXPECT_FALSE(write_file_atomically(folder_ / "linked" / "new.txt", "forged"));
    EXPECT_FALSE(std::filesystem::exists(victim_.parent_path() / "new.txt"));

    EXPECT_EQ(read_all(victim_), "untouched");
}

TEST(OwnFiles, AppendsToAPlainFileAndReadsItBack) {
    const auto path = program_folder() / "own-files" / "plain.log";
    std::filesystem::create_directories(path.parent_path());
    for (const char* line : {"one\n", "two\n"}) {
        // Opened anew for each line: "two" ending up after "one" shows that opening neither
        // truncates the file nor starts at its beginning.
        auto file = open_own_file_for_append(path);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->write(line));
    }
    const FileContent content = read_own_file(path, 100);
    EXPECT_EQ(content.status, FileStatus::Ok);
    EXPECT_EQ(content.bytes, "one\ntwo\n");
    // The file holds 8 bytes, so a limit of 5 is exceeded; it is reported as too large, not cut to
    // its first 5 bytes.
    EXPECT_EQ(read_own_file(path, 5).status, FileStatus::TooLarge);
    EXPECT_EQ(read_own_file(path.parent_path() / "absent.log", 5).status, FileStatus::Missing);
}

// Collects the reported names and sorts them, because a folder's entries come in no fixed order.
// Each name is copied into a string of its own, as the view is only handed to the callback.
std::vector<std::string> listed(const std::filesystem::path& folder, std::string_view prefix,
                                FileStatus* status = nullptr) {
    std::vector<std::string> names;
    const FileStatus got =
        list_own_folder(folder, prefix, [&](std::string_view name) { names.emplace_back(name); });
    if (status) *status = got;
    std::sort(names.begin(), names.end());
    return names;
}

// A tweak's backups are found by the beginning of their names, so the prefix must match
// exactly those bytes: not another case, not a name that only shares part of it.
TEST(OwnFiles, ListsTheNamesThatBeginWithThePrefixByteForByte) {
    const auto folder = program_folder() / "own-files-prefix";
    const std::string umlaut = "gr\xc3\xb6\xc3\x9f";
    // The digits differ as well as the letters, so A_3.json stays a separate file even where the
    // file system ignores case. The name "a_" is exactly as long as the prefix and must still
    // match.
    for (const std::string name :
         {"a_1.json", "a_b_2.json", "A_3.json", "ab_4.json", "a_", "x_a_5.json", "a.b_6.json"}) {
        keldo::testing::write_file(folder / name, "{}");
    }
    // Converted from UTF-8 explicitly, since a narrow string given to a path on Windows is read in
    // the system's code page.
    keldo::testing::write_file(folder / path_from_utf8(umlaut + "_7.json"), "{}");
    // Its name fits the prefix "a_", but it is a folder and must not be listed.
    std::filesystem::create_directories(folder / "a_folder.json");
#ifndef _WIN32
    std::filesystem::create_symlink(folder / "a_1.json", folder / "a_link.json");
#endif

    using Names = std::vector<std::string>;
    EXPECT_EQ(listed(folder, "a_"), (Names{"a_", "a_1.json", "a_b_2.json"}));
    EXPECT_EQ(listed(folder, "a_b_"), (Names{"a_b_2.json"}));
    EXPECT_EQ(listed(folder, "A_"), (Names{"A_3.json"}));
    EXPECT_EQ(listed(folder, "a."), (Names{"a.b_6.json"}));
    EXPECT_EQ(listed(folder, "gr\xc3\xb6"), (Names{umlaut + "_7.json"}));
    EXPECT_EQ(listed(folder, "a_1.json"), (Names{"a_1.json"}));
    EXPECT_TRUE(listed(folder, "a_1.json.tmp").empty());
    EXPECT_TRUE(listed(folder, "zz").empty());
    // The prefix is two bytes, "a" and zero. Handled as a C string it would shrink to "a" and
    // match several names.
    EXPECT_TRUE(listed(folder, std::string_view("a\0", 2)).empty());
    // An empty prefix matches every name: the seven from the loop and the one with the umlaut.
    EXPECT_EQ(listed(folder, "").size(), 8u);  // no folder, no link

    FileStatus status = FileStatus::Ok;
    EXPECT_TRUE(listed(folder / "absent", "a_", &status).empty());
    EXPECT_EQ(status, FileStatus::Missing);
}

// The files of a listing are read one after another into one buffer; what one file left in
// it must never show in the next.
TEST(OwnFiles, VisitsEachFileWithItsOwnBytesAndItsOwnFailure) {
    const auto folder = program_folder() / "own-files-visit";
    keldo::testing::write_file(folder / "long.json", std::string(5000, 'x'));
    keldo::testing::write_file(folder / "short.json", "ab");
    keldo::testing::write_file(folder / "empty.json", "");
    keldo::testing::write_file(folder / "large.json", std::string(101, 'y'));
    std::filesystem::create_directories(folder / "folder.json");
    // The order matters: short.json comes right after the 5000 bytes of long.json, and empty.json
    // after a missing file, so bytes left in the buffer would show. short.json is named twice to
    // check that a repeated name gets its own visit.
    const std::vector<std::string> names{"long.json",  "short.json",  "absent.json", "empty.json",
                                         "large.json", "folder.json", "short.json"};

    std::vector<FileContent> seen(names.size());
    // The limit equals the size of long.json, which must still be read: only a larger file is too
    // large.
    visit_own_files(folder, names, 5000,
                    [&](std::size_t i, const FileContent& file) { seen[i] = file; });
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A visit must give the same status, bytes and error as reading the file alone. The fixed
        // values after the loop catch the case that both are wrong alike.
        const FileContent alone = read_own_file(folder / names[i], 5000);
        EXPECT_EQ(seen[i].status, alone.status) << names[i];
        EXPECT_EQ(seen[i].bytes, alone.bytes) << names[i];
        EXPECT_EQ(seen[i].error, alone.error) << names[i];
    }
    EXPECT_EQ(seen[0].bytes, std::string(5000, 'x'));
    EXPECT_EQ(seen[1].bytes, "ab");
    EXPECT_EQ(seen[2].status, FileStatus::Missing);
    EXPECT_EQ(seen[3].status, FileStatus::Ok);
    EXPECT_EQ(seen[3].bytes, "");
    EXPECT_EQ(seen[4].bytes, std::string(101, 'y'));
    EXPECT_EQ(seen[5].status, FileStatus::Error);
    EXPECT_NE(seen[5].error.find("folder.json"), std::string::npos) << seen[5].error;
    EXPECT_EQ(seen[6].bytes, "ab");

    std::vector<FileContent> small(names.size());
    // With a limit of 100, large.json is over by a single byte. short.json follows the refused
    // long.json and must still arrive whole.
    visit_own_files(folder, names, 100,
                    [&](std::size_t i, const FileContent& file) { small[i] = file; });
    EXPECT_EQ(small[0].status, FileStatus::TooLarge);
    EXPECT_TRUE(small[0].bytes.empty());
    EXPECT_EQ(small[1].bytes, "ab");
    EXPECT_EQ(small[4].status, FileStatus::TooLarge);
}

}  // namespace
}  // namespace keldo::platform
