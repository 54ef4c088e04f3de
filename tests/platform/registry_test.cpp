/*
 * Holds the in-memory, JSON-file and Windows registries to one set of rules, then tests what is
 * particular to the file and Windows ones. RegistrySemantics gets a factory as its parameter and
 * builds a new backend for each test, working below a key path of its own. The file tests cover
 * reopening, hostile or unreadable files, failed writes and change sets; FileRegistryWrites
 * supplies the writer, so it can count saves or make them fail, and asks a fresh instance what
 * reached the disk. Registry file paths come from file_registry_path, which does not repeat one
 * within a run.
 */
#include "platform/registry.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "platform/file_registry.h"
#include "platform/memory_registry.h"
#include "platform/program_folder.h"
#include "platform/registry_change_set.h"
#include "platform/text_encoding.h"
#include "support/hostile_files.h"

#ifdef _WIN32
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#endif

namespace keldo::platform {
namespace {

// Every case runs against each registry the program can use: the in-memory one, the JSON-file
// stand-in and, on Windows, the real registry.
struct Backend {
    const char* name;
    std::function<std::shared_ptr<RegistryBackend>()> make;
};

class RegistrySemantics : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        // The counter separates the tests of one process and the random number separates
        // processes, which matters for the real registry, where keys outlive the process that
        // wrote them.
        static std::atomic<int> counter{0};
        base_ = "Software\\KeldoTests\\Run" + std::to_string(std::random_device{}()) + "_" +
                std::to_string(counter++);
        reg_ = GetParam().make();
    }
    void TearDown() override {
#ifdef _WIN32
        // Removes the whole test tree, not just base_, since the real registry would otherwise
        // keep the keys after the run. The call is made for every backend and has nothing to
        // delete after a test that stayed in memory or in a file.
        RegDeleteTreeW(HKEY_CURRENT_USER, widen("Software\\KeldoTests").c_str());
#endif
    }
    std::string key(const std::string& rest = {}) const {
        // Without an argument this is the test's own top key, with no trailing backslash.
        return rest.empty() ? base_ : base_ + "\\" + rest;
    }
    RegData read(const std::string& path, const std::string& name) {
        auto q = reg_->query_value(RootKey::CurrentUser, path, name);
        if (auto* e = std::get_if<RegError>(&q)) {
            // Records the failure and goes on with an empty RegData, so a loop over many values
            // reports each one that is missing instead of stopping at the first.
            ADD_FAILURE() << "query " << path << " / " << name << ": " << e->message;
            return {};
        }
        return std::get<RegData>(q);
    }
    // Folds a successful query into Ok, so tests that care only about presence can compare a
    // single status.
    RegStatus status_of(const std::string& path, const std::string& name) {
        auto q = reg_->query_value(RootKey::CurrentUser, path, name);
        if (auto* e = std::get_if<RegError>(&q)) return e->status;
        return RegStatus::Ok;
    }
    void set(const std::string& path, const std::string& name, const RegData& data) {
        const auto e = reg_->set_value(RootKey::CurrentUser, path, name, data);
        // A failed ASSERT leaves only this helper, not the calling test, which runs on with the
        // failure recorded.
        ASSERT_EQ(e.status, RegStatus::Ok) << e.message;
    }

    std::string base_;
    std::shared_ptr<RegistryBackend> reg_;
};

TEST_P(RegistrySemantics, TypedValuesRoundTrip) {
    // The largest numbers, 2^32 - 1 and 2^64 - 1, would come back changed if a backend passed them
    // through a signed type or a double. The literal of Text is split because a hex escape takes
    // in every hex digit that follows it, and the letter e is one.
    const std::vector<std::pair<std::string, RegData>> values = {
        {"DwordMax", RegData::dword(4294967295u)},
        {"DwordZero", RegData::dword(0)},
        {"QwordMax", RegData::qword(18446744073709551615ull)},
        {"Text", RegData::sz("Gr\xc3\xbc\xc3\x9f"
                             "e \xe2\x82\xac")},
        {"EmptyText", RegData::sz("")},
        {"Expand", RegData::expand_sz("%SystemRoot%\\system32")},
        {"Multi", RegData{kRegMultiSz, 0, {}, {"one", "two words"}, {}}},
        {"Binary", RegData{kRegBinary, 0, {}, {}, {0x00, 0xFF, 0x10}}},
    };
    // Everything is written before anything is read, so a value that overwrote its neighbour would
    // be noticed.
    for (const auto& [name, data] : values) set(key(), name, data);
    for (const auto& [name, data] : values) EXPECT_EQ(read(key(), name), data) << name;
}

TEST_P(RegistrySemantics, SetCreatesEveryMissingKeyOnThePath) {
    EXPECT_EQ(reg_->open_key(RootKey::CurrentUser, key("A")), RegStatus::NotFound);
    set(key("A\\B\\C"), "Value", RegData::dword(1));
    // Only A\B\C was named in the write, so finding A shows that the keys on the way are real keys
    // and not just part of a longer name.
    EXPECT_EQ(reg_->open_key(RootKey::CurrentUser, key("A")), RegStatus::Ok);
    EXPECT_EQ(reg_->open_key(RootKey::CurrentUser, key("A\\B\\C")), RegStatus::Ok);
    EXPECT_EQ(reg_->create_key(RootKey::CurrentUser, key("X\\Y")), RegStatus::Ok);
    EXPECT_EQ(reg_->open_key(RootKey::CurrentUser, key("X\\Y")), RegStatus::Ok);
}

TEST_P(RegistrySemantics, NamesCompareWithoutCase) {
    set(key("Mixed\\Case"), "ValueName", RegData::sz("first"));
    EXPECT_EQ(read(key("MIXED\\case"), "VALUENAME").text, "first");
    set(key("mixed\\CASE"), "valuename", RegData::dword(7));
    // Reading under the first spelling returns the number, so the second write replaced the value
    // and did not add another beside it.
    EXPECT_EQ(read(key("Mixed\\Case"), "ValueName"), RegData::dword(7));
    // Beyond ASCII as well: Latin letters with accents, Greek, Cyrillic.
    set(key("\xc3\x84rger\\\xce\xa9mega"), "\xd0\x9a\xd0\xbb\xd1\x8e\xd1\x87", RegData::sz("wide"));
    // Case changes the bytes inside a UTF-8 sequence here, C3 84 against C3 A4 for instance, so
    // folding only A to Z would look for a different key and find nothing.
    EXPECT_EQ(read(key("\xc3\xa4RGER\\\xcf\x89MEGA"), "\xd0\x9a\xd0\x9b\xd0\xae\xd0\xa7").text,
              "wide");
}

TEST_P(RegistrySemantics, TheEmptyNameIsTheDefaultValue) {
    set(key("Default"), "", RegData::sz("default"));
    set(key("Default"), "Named", RegData::sz("named"));
    EXPECT_EQ(read(key("Default"), "").text, "default");
    EXPECT_EQ(read(key("Default"), "Named").text, "named");
}

TEST_P(RegistrySemantics, MissingKeysAndValuesAreNotFound) {
    EXPECT_EQ(reg_->open_key(RootKey::CurrentUser, key("Nowhere")), RegStatus::NotFound);
    EXPECT_EQ(status_of(key("Nowhere"), "Value"), RegStatus::NotFound);
    ASSERT_EQ(reg_->create_key(RootKey::CurrentUser, key("Empty")), RegStatus::Ok);
    EXPECT_EQ(status_of(key("Empty"), "Value"), RegStatus::NotFound);
    // A key that exists has no default value until one is written; asking for it is NotFound, not
    // an empty text.
    EXPECT_EQ(status_of(key("Empty"), ""), RegStatus::NotFound);
}

TEST_P(RegistrySemantics, DeleteRemovesTheValueAndKeepsTheKey) {
    set(key("Del"), "Gone", RegData::dword(1));
    set(key("Del"), "Stays", RegData::dword(2));
    EXPECT_EQ(reg_->delete_value(RootKey::CurrentUser, key("Del"), "GONE").status, RegStatus::Ok);
    EXPECT_EQ(status_of(key("Del"), "Gone"), RegStatus::NotFound);
    EXPECT_EQ(read(key("Del"), "Stays"), RegData::dword(2));
    EXPECT_EQ(reg_->open_key(RootKey::CurrentUser, key("Del")), RegStatus::Ok);
    // Deleting twice is reported, not ignored, and a missing key gives the same status as a
    // missing value.
    EXPECT_EQ(reg_->delete_value(RootKey::CurrentUser, key("Del"), "Gone").status,
              RegStatus::NotFound);
    EXPECT_EQ(reg_->delete_value(RootKey::CurrentUser, key("NoKey"), "Gone").status,
              RegStatus::NotFound);
}

TEST_P(RegistrySemantics, OverwritingMayChangeTheType) {
    set(key(), "Changing", RegData::sz("1"));
    set(key(), "Changing", RegData::dword(1));
    // The type is replaced along with the data: the number 1 must come back, not the text "1" that
    // stood there before.
    EXPECT_EQ(read(key(), "Changing"), RegData::dword(1));
}

TEST_P(RegistrySemantics, ARejectedDwordLeavesNothingBehind) {
    // 1 << 32 is 4294967296, one more than a DWORD can hold. It has to be refused, because cutting
    // it to 32 bits would quietly store 0.
    const auto e =
        reg_->set_value(RootKey::CurrentUser, key(), "TooBig", {kRegDword, 1ull << 32, {}, {}, {}});
    EXPECT_EQ(e.status, RegStatus::Error);
    EXPECT_EQ(status_of(key(), "TooBig"), RegStatus::NotFound);
}

// Text from outside (a tool's output, a backup file) may hold bytes that are not UTF-8; the
// registry stores UTF-16, so they arrive as U+FFFD, and a write never fails or throws over it.
TEST_P(RegistrySemantics, TextThatIsNotUtf8ArrivesWithReplacementCharacters) {
    // The byte is added as a separate character because "\xFFb" would be read as one long hex
    // escape, b being a hex digit.
    const std::string broken = std::string("a") + '\xFF' + "b";
    const std::string repaired = "a\uFFFDb";
    set(key(), "Text", RegData::sz(broken));
    set(key(), "List", RegData{kRegMultiSz, 0, {}, {broken, "c"}, {}});
    EXPECT_EQ(read(key(), "Text"), RegData::sz(repaired));
    EXPECT_EQ(read(key(), "List"), (RegData{kRegMultiSz, 0, {}, {repaired, "c"}, {}}));
}

TEST_P(RegistrySemantics, ConcurrentWritersAllLand) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                // All threads share one backend, and each writes below a key of its own. The data
                // tells both thread and step, so V24 below T3 must be 324, and a value that landed
                // under the wrong key would show.
                reg_->set_value(RootKey::CurrentUser, key("T" + std::to_string(t)),
                                "V" + std::to_string(i), RegData::dword(t * 100 + i));
            }
        });
    }
    // The results of the writes are not looked at inside the threads; reading everything back
    // after the join is the check.
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 25; ++i) {
            EXPECT_EQ(read(key("T" + std::to_string(t)), "V" + std::to_string(i)),
                      RegData::dword(t * 100 + i));
        }
    }
}

std::string file_registry_path() {
    static std::atomic<int> counter{0};
    // Only makes up a name. No file is created, so a backend opened on it starts from a missing
    // file, which counts as an empty registry.
    return path_to_utf8(program_folder() / ("registry-" + std::to_string(counter++) + ".json"));
}

std::vector<Backend> backends() {
    std::vector<Backend> list = {
        {"Memory", [] { return make_memory_registry(); }},
        {"File", [] { return make_file_registry(file_registry_path()); }},
    };
#ifdef _WIN32
    list.push_back({"Win32", [] { return make_win32_registry(); }});
#endif
    return list;
}

INSTANTIATE_TEST_SUITE_P(Backends, RegistrySemantics, ::testing::ValuesIn(backends()),
                         [](const auto& info) { return std::string(info.param.name); });

// The file stand-in across process starts: what one instance wrote, the next one reads.
TEST(FileRegistry, KeepsItsContentAcrossInstances) {
    // The inner block ends the first instance before the second one opens the file, so what the
    // second reads can only have come from the disk. The lookup in small letters shows that names
    // still compare without case after loading.
    const auto path = file_registry_path();
    {
        auto reg = make_file_registry(path);
        reg->set_value(RootKey::LocalMachine, "SYSTEM\\Test", "Max", RegData::dword(4294967295u));
        reg->set_value(RootKey::CurrentUser, "Software\\Test", "", RegData::expand_sz("%TEMP%"));
    }
    std::string error;
    auto reg = make_file_registry(path, &error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(std::get<RegData>(reg->query_value(RootKey::LocalMachine, "system\\test", "max")),
              RegData::dword(4294967295u));
    EXPECT_EQ(std::get<RegData>(reg->query_value(RootKey::CurrentUser, "Software\\Test", "")),
              RegData::expand_sz("%TEMP%"));
}

TEST(FileRegistry, ABrokenFileIsReportedAndMovedAsideAtTheFirstChange) {
    const auto path = path_from_utf8(file_registry_path());
    { std::ofstream(path) << "{ not json"; }
    std::string error;
    auto reg = make_file_registry(path_to_utf8(path), &error);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(reg->open_key(RootKey::CurrentUser, "Software"), RegStatus::NotFound);
    {
        // Opening the registry must not touch the broken file; its text is still there until
        // something is changed.
        std::ifstream in(path);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{ not json");
    }
    EXPECT_EQ(reg->set_value(RootKey::CurrentUser, "Software\\New", "V", RegData::dword(1)).status,
              RegStatus::Ok);
    error.clear();
    // After the first change the path holds a valid file again, so a new instance loads it without
    // an error and finds the key.
    auto reloaded = make_file_registry(path_to_utf8(path), &error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(reloaded->open_key(RootKey::CurrentUser, "Software\\New"), RegStatus::Ok);
    auto aside = path;
    // += adds to the file name itself, giving name.json.broken, where /= would have made a folder
    // of it.
    aside += ".broken";
    std::ifstream in(aside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{ not json");
}

// A key path `depth` keys deep ("K\K\..."), holding the value V = 7 at its end.
std::string deep_key_path(std::size_t depth) {
    std::string path = "K";
    // Starts at 1 because the first K is already in place: a depth of 3 gives K\K\K.
    for (std::size_t i = 1; i < depth; ++i) path += "\\K";
    return path;
}

// Every key takes two JSON objects, one for "keys" and one for K itself, hence the two braces that
// close each level. With the outer object and the three levels of the value at the end, a depth of
// 1 is 6 levels of JSON, and each further key adds 2. The JSON nesting limit of the loader must
// therefore be more than twice the key depth it accepts.
std::string deep_key_file(std::size_t depth) {
    std::string text = R"({"HKEY_CURRENT_USER": )";
    for (std::size_t i = 0; i < depth; ++i) text += R"({"keys": {"K": )";
    text += R"({"values": {"V": {"type": "REG_DWORD", "data": 7}}})";
    for (std::size_t i = 0; i < depth; ++i) text += "}}";
    return text + "}";
}

std::string many_values_file(std::size_t count) {
    std::string text = R"({"HKEY_CURRENT_USER": {"keys": {"Many": {"values": {)";
    for (std::size_t i = 0; i < count; ++i) {
        // The comma goes in front of every value but the first, as JSON allows none after the
        // last. Value number i is called V followed by i and holds i.
        text += (i ? ", " : "") + std::string("\"V") + std::to_string(i) +
                R"(": {"type": "REG_DWORD", "data": )" + std::to_string(i) + "}";
    }
    return text + "}}}}}";
}

struct HostileRegistryFile {
    const char* name;
    std::function<void(const std::filesystem::path&)> plant;
    // When false, the file must be refused and the three lookup fields below are not used.
    bool loads;
    RootKey root;
    std::string path;
    std::string value;
};

class HostileRegistryFiles : public ::testing::TestWithParam<HostileRegistryFile> {};

// A refused file leaves the registry empty and stays as it was until the first change moves it
// aside; nothing walks it first, so nothing overflows.
TEST_P(HostileRegistryFiles, LoadOrAreRefusedAsBroken) {
    const auto& row = GetParam();
    const auto path = path_from_utf8(file_registry_path());
    row.plant(path);
    // Taken before the registry opens the file, so that the comparison further down shows whether
    // opening it changed its size.
    const auto size = std::filesystem::file_size(path);
    std::string error;
    auto reg = make_file_registry(path_to_utf8(path), &error);
    if (row.loads) {
        EXPECT_TRUE(error.empty()) << error;
        const auto q = reg->query_value(row.root, row.path, row.value);
        EXPECT_TRUE(std::holds_alternative<RegData>(q));
    } else {
        EXPECT_FALSE(error.empty());
        // K is the key the deeply nested files begin with, so NotFound here means that no part of
        // a refused file was kept.
        EXPECT_EQ(reg->open_key(RootKey::CurrentUser, "K"), RegStatus::NotFound);
        EXPECT_EQ(std::filesystem::file_size(path), size);
    }
    std::filesystem::remove(path);
}

// The key depth is tested exactly at kMaxKeyDepth and one beyond it. The other rows go for volume:
// arrays nested 20,000 deep, 100,000 values below one key, which must load, and a sparse file one
// byte larger than 64 MiB, which must not.
INSTANTIATE_TEST_SUITE_P(
    StandIn, HostileRegistryFiles,
    ::testing::Values(
        HostileRegistryFile{
            "KeysNestedAtTheLimit",
            [](const auto& p) {
                keldo::testing::write_file(p, deep_key_file(MemoryRegistry::kMaxKeyDepth));
            },
            true, RootKey::CurrentUser, deep_key_path(MemoryRegistry::kMaxKeyDepth), "V"},
        HostileRegistryFile{"KeysNestedBeyondTheLimit",
                            [](const auto& p) {
                                keldo::testing::write_file(
                                    p, deep_key_file(MemoryRegistry::kMaxKeyDepth + 1));
                            },
                            false, RootKey::CurrentUser, "", ""},
        HostileRegistryFile{"NestedTwentyThousand",
                            [](const auto& p) {
                                keldo::testing::write_file(
                                    p, R"({"HKEY_CURRENT_USER": )" +
                                           keldo::testing::nested_arrays(20000) + "}");
                            },
                            false, RootKey::CurrentUser, "", ""},
        HostileRegistryFile{
            "ManyValues",
            [](const auto& p) { keldo::testing::write_file(p, many_values_file(100000)); }, true,
            RootKey::CurrentUser, "Many", "V99999"},
        HostileRegistryFile{
            "Oversized",
            [](const auto& p) { keldo::testing::write_sparse_file(p, (64u << 20) + 1); }, false,
            RootKey::CurrentUser, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileRegistry, RefusesKeyPathsDeeperThanTheRegistryAllows) {
    for (auto reg : {make_memory_registry(), make_file_registry(file_registry_path())}) {
        EXPECT_EQ(reg->set_value(RootKey::CurrentUser, deep_key_path(MemoryRegistry::kMaxKeyDepth),
                                 "V", RegData::dword(1))
                      .status,
                  RegStatus::Ok);
        EXPECT_EQ(
            reg->set_value(RootKey::CurrentUser, deep_key_path(MemoryRegistry::kMaxKeyDepth + 1),
                           "V", RegData::dword(1))
                .status,
            RegStatus::Error);
        EXPECT_EQ(
            reg->create_key(RootKey::CurrentUser, deep_key_path(MemoryRegistry::kMaxKeyDepth + 1)),
            RegStatus::Error);
    }
}

// A file the stand-in cannot read may hold values the user still wants: it is never replaced,
// every change is refused instead.
TEST(FileRegistry, AnUnreadableFileIsNeverReplaced) {
    const auto path = path_from_utf8(file_registry_path());
    // The folder inside keeps the outer one from being empty, so its presence at the end shows
    // that nothing was removed or moved aside.
    std::filesystem::create_directories(path / "inside");  // a folder where the file should be
    std::string error;
    auto reg = make_file_registry(path_to_utf8(path), &error);
    EXPECT_FALSE(error.empty());
    const auto refused =
        reg->set_value(RootKey::CurrentUser, "Software\\X", "V", RegData::dword(1));
    EXPECT_EQ(refused.status, RegStatus::Error);
    EXPECT_NE(refused.message.find("left as it is"), std::string::npos) << refused.message;
    EXPECT_TRUE(std::filesystem::is_directory(path / "inside"));
    // The refused change must not stay in memory either, or the program would see a value that is
    // lost when it ends.
    EXPECT_EQ(reg->open_key(RootKey::CurrentUser, "Software\\X"), RegStatus::NotFound);
}

#ifndef _WIN32
TEST(FileRegistry, ALinkInPlaceOfTheFileIsNeitherReadNorReplaced) {
    const auto path = path_from_utf8(file_registry_path());
    const auto elsewhere = program_folder() / "elsewhere-registry.json";
    // The target is a valid registry file, so it is the link that causes the refusal and not the
    // content behind it.
    keldo::testing::write_file(
        elsewhere, R"({"HKEY_CURRENT_USER": {"values": {"V": {"type": "REG_DWORD", "data": 1}}}})");
    std::filesystem::create_symlink(elsewhere, path);
    std::string error;
    auto reg = make_file_registry(path_to_utf8(path), &error);
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
    EXPECT_EQ(reg->set_value(RootKey::CurrentUser, "", "V", RegData::dword(2)).status,
              RegStatus::Error);
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    // Neither the link nor the file it points to may change: the link is still a link, and the new
    // value 2 did not go through it into the target.
    EXPECT_EQ(keldo::testing::read_file(elsewhere).find("\"data\": 2"), std::string::npos);
}
#endif

// The stand-in with a writer that fails on request.
class FileRegistryWrites : public ::testing::Test {
protected:
    // Each call gives another registry on the same path, so one test can open several. The writer
    // uses the fixture's own fields, so no registry opened here may outlive the fixture.
    std::shared_ptr<RegistryBackend> open() {
        return make_file_registry(
            path_to_utf8(path_), nullptr,
            [this](const std::filesystem::path& p, std::string_view content, std::string* why) {
                // Counted before the failure is decided, so writes_ is the number of attempts, not
                // of successful saves.
                ++writes_;
                if (failing_) {
                    if (why) *why = "disk full";
                    return false;
                }
                keldo::testing::write_file(p, std::string(content));
                return true;
            });
    }
    // Any error counts as absent, not just NotFound.
    static bool has(RegistryBackend& reg, const std::string& name) {
        return std::holds_alternative<RegData>(
            reg.query_value(RootKey::CurrentUser, "Software\\W", name));
    }
    bool on_disk(const std::string& name) const {
        // A new instance knows only what the file holds, so the answer does not depend on what an
        // open registry still has in memory.
        auto fresh = make_file_registry(path_to_utf8(path_));
        return has(*fresh, name);
    }
    RegError set(RegistryBackend& reg, const std::string& name) {
        return reg.set_value(RootKey::CurrentUser, "Software\\W", name, RegData::dword(1));
    }

    std::filesystem::path path_ = path_from_utf8(file_registry_path());
    bool failing_ = false;
    int writes_ = 0;
};

TEST_F(FileRegistryWrites, AFailedWriteLeavesTheRegistryAsItWasAndIsNeverSavedLater) {
    auto reg = open();
    ASSERT_EQ(set(*reg, "Before").status, RegStatus::Ok);
    failing_ = true;
    // The save fails after the value was set, so the change has to be undone in memory as well.
    // The same goes for the delete below, where Before has to come back.
    const RegError failed = set(*reg, "Lost");
    EXPECT_EQ(failed.status, RegStatus::Error);
    EXPECT_NE(failed.message.find("disk full"), std::string::npos) << failed.message;
    EXPECT_FALSE(has(*reg, "Lost"));
    EXPECT_EQ(reg->delete_value(RootKey::CurrentUser, "Software\\W", "Before").status,
              RegStatus::Error);
    EXPECT_TRUE(has(*reg, "Before"));

    // A save writes the whole registry, so a leftover of the failed change would reach the disk
    // now, together with After.
    failing_ = false;
    ASSERT_EQ(set(*reg, "After").status, RegStatus::Ok);
    EXPECT_TRUE(on_disk("Before"));
    EXPECT_TRUE(on_disk("After"));
    EXPECT_FALSE(on_disk("Lost"));
}

TEST_F(FileRegistryWrites, AChangeSetWritesTheFileOnceOrLeavesEverythingAsItWas) {
    auto reg = open();
    // The change set is given no backend, so the registry under test is installed first for it to
    // work on.
    ScopedRegistryBackend installed(reg);
    {
        RegistryChangeSet changes;
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ(set(*reg, "V" + std::to_string(i)).status, RegStatus::Ok);
        // Fifty changes and not one save so far: while the change set is open, writing waits for
        // the commit.
        EXPECT_EQ(writes_, 0);
        // The argument is a number of changes to skip. Of the fifty, V0 to V49, leaving out the
        // first 48 gives the last two, each with its full path and the short root name.
        EXPECT_EQ(changes.changed_since(48),
                  (std::vector<std::string>{"HKCU\\Software\\W\\V48", "HKCU\\Software\\W\\V49"}));
        EXPECT_EQ(changes.commit().status, RegStatus::Ok);
    }
    EXPECT_EQ(writes_, 1);
    EXPECT_TRUE(on_disk("V0"));
    EXPECT_TRUE(on_disk("V49"));

    RegistryChangeSet changes;
    set(*reg, "Provisional");
    reg->delete_value(RootKey::CurrentUser, "Software\\W", "V0");
    // Changes are visible through the registry before they are committed.
    EXPECT_TRUE(has(*reg, "Provisional"));
    failing_ = true;
    const RegError saved = changes.commit();
    EXPECT_EQ(saved.status, RegStatus::Error);
    // The failed commit takes back both kinds of change: the added value disappears and the
    // deleted V0 returns.
    EXPECT_FALSE(has(*reg, "Provisional"));
    EXPECT_TRUE(has(*reg, "V0"));
    // One save from the first change set and one failed attempt from this one.
    EXPECT_EQ(writes_, 2);
}

// Two stand-ins on one file behave like two processes: each change set first takes in what
// the other wrote, so neither writes over the other's values.
TEST_F(FileRegistryWrites, TwoUsersOfOneFileKeepEachOthersChanges) {
    // Both are opened before anything is written, so neither has the other's value from loading.
    // If the second wrote only what it had in memory, FromFirst would vanish from the file.
    auto first = open();
    auto second = open();
    ASSERT_EQ(set(*first, "FromFirst").status, RegStatus::Ok);
    ASSERT_EQ(set(*second, "FromSecond").status, RegStatus::Ok);
    EXPECT_TRUE(has(*second, "FromFirst"));
    EXPECT_TRUE(has(*first, "FromSecond"));  // read again before a query
    EXPECT_TRUE(on_disk("FromFirst"));
    EXPECT_TRUE(on_disk("FromSecond"));
}

TEST(FileRegistry, WritesTheFileInTheFormItAlwaysHad) {
    // serialize() must give the same text, byte for byte, as the JSON library does for to_json()
    // with an indent of 2 and characters beyond ASCII left as they are. The values are picked for
    // where two writers could differ: quotes, backslashes and control characters in names and
    // data, a key with both values and subkeys, an empty list against a list with an empty text,
    // an unknown type, and a key with nothing in it.
    MemoryRegistry reg;
    reg.set_value(RootKey::LocalMachine, "SOFTWARE\\Quote\"d\\Tab\tKey", "Line\nbreak",
                  RegData::sz("\x01 \"quoted\" \\ back \xc3\xa9 \xe2\x82\xac \x7f"));
    reg.set_value(RootKey::LocalMachine, "SOFTWARE\\Quote\"d", "", RegData::dword(4294967295u));
    reg.set_value(RootKey::CurrentUser, "A", "Multi", RegData{kRegMultiSz, 0, {}, {"a", ""}, {}});
    reg.set_value(RootKey::CurrentUser, "A", "Empty list", RegData{kRegMultiSz, 0, {}, {}, {}});
    reg.set_value(RootKey::CurrentUser, "A", "Bytes", RegData{kRegBinary, 0, {}, {}, {0, 255}});
    reg.set_value(RootKey::CurrentUser, "A", "Odd type", RegData{99, 0, {}, {}, {1}});
    reg.set_value(RootKey::CurrentUser, "A", "Q", RegData::qword(18446744073709551615ull));
    reg.create_key(RootKey::Users, "Empty\\Key");
    EXPECT_EQ(reg.serialize(), reg.to_json().dump(2, ' ', false));
    // Root keys without content are left out, so an empty registry is an empty object.
    EXPECT_EQ(MemoryRegistry().serialize(), "{}");
}

#ifdef _WIN32
// Callers fold both into "absent", but the layer itself must tell them apart (a denied read is
// logged differently from a missing key).
TEST(Win32Registry, TellsAccessDeniedFromMissing) {
    const std::wstring path = L"Software\\KeldoTests\\Denied";
    HKEY key = nullptr;
    // Windows checks access when a key is opened, so this handle keeps its full rights after
    // everyone is denied. That is what lets the test put the permissions back at the end; a handle
    // opened later would be refused.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD one = 1;
    // The value does exist, so a backend that answers NotFound to the query below is hiding the
    // denial.
    RegSetValueExW(key, L"Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one));
    auto set_dacl = [&](const wchar_t* sddl) {
        PSECURITY_DESCRIPTOR sd = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd,
                                                                         nullptr));
        EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, sd), ERROR_SUCCESS);
        // The conversion allocates the descriptor and leaves it to the caller to free with
        // LocalFree. RegSetKeySecurity has applied it to the key by then.
        LocalFree(sd);
    };
    set_dacl(L"D:P(D;;KA;;;WD)");  // everyone denied everything

    auto reg = make_win32_registry();
    EXPECT_EQ(reg->open_key(RootKey::CurrentUser, "Software\\KeldoTests\\Denied"),
              RegStatus::AccessDenied);
    const auto denied =
        reg->query_value(RootKey::CurrentUser, "Software\\KeldoTests\\Denied", "Value");
    ASSERT_TRUE(std::holds_alternative<RegError>(denied));
    EXPECT_EQ(std::get<RegError>(denied).status, RegStatus::AccessDenied);
    EXPECT_EQ(std::get<RegError>(denied).code, static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(std::get<RegError>(denied).message.empty());
    EXPECT_EQ(reg->open_key(RootKey::CurrentUser, "Software\\KeldoTests\\Missing"),
              RegStatus::NotFound);

    // Full access for everyone comes back first, since the delete below opens the key anew and
    // would be refused under the denying list.
    set_dacl(L"D:(A;;KA;;;WD)");
    RegCloseKey(key);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KeldoTests");
}
#endif

}  // namespace
}  // namespace keldo::platform
