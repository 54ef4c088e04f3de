#include "platform/atomic_file.h"

#include <fstream>

#include <gtest/gtest.h>

#include "platform/program_folder.h"

namespace keldo::platform {
namespace {

std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AtomicFile, CreatesTheFolderAndReplacesTheFileLeavingNoTemporaryFiles) {
    const auto folder = program_folder() / "atomic" / "nested";
    const auto target = folder / "file.json";
    std::string error;
    ASSERT_TRUE(write_file_atomically(target, "first", &error)) << error;
    ASSERT_TRUE(write_file_atomically(target, std::string("sec\0ond", 7), &error)) << error;
    EXPECT_EQ(read_all(target), std::string("sec\0ond", 7));
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++entries;
    }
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
    error.clear();
    EXPECT_FALSE(write_file_atomically(folder / "is-a-folder", "data", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder / "is-a-folder" / "inside"));
}

}  // namespace
}  // namespace keldo::platform
