#include "platform/registry.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "platform/program_folder.h"
#include "platform/text_encoding.h"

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
        static std::atomic<int> counter{0};
        base_ = "Software\\KeldoTests\\Run" + std::to_string(std::random_device{}()) + "_" +
                std::to_string(counter++);
        reg_ = GetParam().make();
    }
    void TearDown() override {
#ifdef _WIN32
        RegDeleteTreeW(HKEY_CURRENT_USER, widen("Software\\KeldoTests").c_str());
#endif
    }
    std::string key(const std::string& rest = {}) const {
        return rest.empty() ? base_ : base_ + "\\" + rest;
    }
    RegData read(const std::string& path, const std::string& name) {
        auto q = reg_->query_value(RootKey::CurrentUser, path, name);
        if (auto* e = std::get_if<RegError>(&q)) {
            ADD_FAILURE() << "query " << path << " / " << name << ": " << e->message;
            return {};
        }
        return std::get<RegData>(q);
    }
    RegStatus status_of(const std::string& path, const std::string& name) {
        auto q = reg_->query_value(RootKey::CurrentUser, path, name);
        if (auto* e = std::get_if<RegError>(&q)) return e->status;
        return RegStatus::Ok;
    }
    void set(const std::string& path, const std::string& name, const RegData& data) {
        const auto e = reg_->set_value(RootKey::CurrentUser, path, name, data);
        ASSERT_EQ(e.status, RegStatus::Ok) << e.message;
    }

    std::string base_;
    std::shared_ptr<RegistryBackend> reg_;
};

TEST_P(RegistrySemantics, TypedValuesRoundTrip) {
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
    for (const auto& [name, data] : values) set(key(), name, data);
    for (const auto& [name, data] : values) EXPECT_EQ(read(key(), name), data) << name;
}

TEST_P(RegistrySemantics, SetCreatesEveryMissingKeyOnThePath) {
    EXPECT_EQ(reg_->open_key(RootKey::CurrentUser, key("A")), RegStatus::NotFound);
    set(key("A\\B\\C"), "Value", RegData::dword(1));
    EXPECT_EQ(reg_->open_key(RootKey::CurrentUser, key("A")), RegStatus::Ok);
    EXPECT_EQ(reg_->open_key(RootKey::CurrentUser, key("A\\B\\C")), RegStatus::Ok);
    EXPECT_EQ(reg_->create_key(RootKey::CurrentUser, key("X\\Y")), RegStatus::Ok);
    EXPECT_EQ(reg_->open_key(RootKey::CurrentUser, key("X\\Y")), RegStatus::Ok);
}

TEST_P(RegistrySemantics, NamesCompareWithoutCase) {
    set(key("Mixed\\Case"), "ValueName", RegData::sz("first"));
    EXPECT_EQ(read(key("MIXED\\case"), "VALUENAME").text, "first");
    set(key("mixed\\CASE"), "valuename", RegData::dword(7));
    EXPECT_EQ(read(key("Mixed\\Case"), "ValueName"), RegData::dword(7));
    // Beyond ASCII as well: Latin letters with accents, Greek, Cyrillic.
    set(key("\xc3\x84rger\\\xce\xa9mega"), "\xd0\x9a\xd0\xbb\xd1\x8e\xd1\x87", RegData::sz("wide"));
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
    EXPECT_EQ(status_of(key("Empty"), ""), RegStatus::NotFound);
}

TEST_P(RegistrySemantics, DeleteRemovesTheValueAndKeepsTheKey) {
    set(key("Del"), "Gone", RegData::dword(1));
    set(key("Del"), "Stays", RegData::dword(2));
    EXPECT_EQ(reg_->delete_value(RootKey::CurrentUser, key("Del"), "GONE").status, RegStatus::Ok);
    EXPECT_EQ(status_of(key("Del"), "Gone"), RegStatus::NotFound);
    EXPECT_EQ(read(key("Del"), "Stays"), RegData::dword(2));
    EXPECT_EQ(reg_->open_key(RootKey::CurrentUser, key("Del")), RegStatus::Ok);
    EXPECT_EQ(reg_->delete_value(RootKey::CurrentUser, key("Del"), "Gone").status,
              RegStatus::NotFound);
    EXPECT_EQ(reg_->delete_value(RootKey::CurrentUser, key("NoKey"), "Gone").status,
              RegStatus::NotFound);
}

TEST_P(RegistrySemantics, OverwritingMayChangeTheType) {
    set(key(), "Changing", RegData::sz("1"));
    set(key(), "Changing", RegData::dword(1));
    EXPECT_EQ(read(key(), "Changing"), RegData::dword(1));
}

TEST_P(RegistrySemantics, ARejectedDwordLeavesNothingBehind) {
    const auto e =
        reg_->set_value(RootKey::CurrentUser, key(), "TooBig", {kRegDword, 1ull << 32, {}, {}, {}});
    EXPECT_EQ(e.status, RegStatus::Error);
    EXPECT_EQ(status_of(key(), "TooBig"), RegStatus::NotFound);
}

// Text from outside (a tool's output, a backup file) may hold bytes that are not UTF-8; the
// registry stores UTF-16, so they arrive as U+FFFD, and a write never fails or throws over it.
TEST_P(RegistrySemantics, TextThatIsNotUtf8ArrivesWithReplacementCharacters) {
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
                reg_->set_value(RootKey::CurrentUser, key("T" + std::to_string(t)),
                                "V" + std::to_string(i), RegData::dword(t * 100 + i));
            }
        });
    }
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
        std::ifstream in(path);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{ not json");
    }
    EXPECT_EQ(reg->set_value(RootKey::CurrentUser, "Software\\New", "V", RegData::dword(1)).status,
              RegStatus::Ok);
    error.clear();
    auto reloaded = make_file_registry(path_to_utf8(path), &error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(reloaded->open_key(RootKey::CurrentUser, "Software\\New"), RegStatus::Ok);
    auto aside = path;
    aside += ".broken";
    std::ifstream in(aside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{ not json");
}

#ifdef _WIN32
// Callers fold both into "absent", but the layer itself must tell them apart (a denied read is
// logged differently from a missing key).
TEST(Win32Registry, TellsAccessDeniedFromMissing) {
    const std::wstring path = L"Software\\KeldoTests\\Denied";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD one = 1;
    RegSetValueExW(key, L"Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one));
    auto set_dacl = [&](const wchar_t* sddl) {
        PSECURITY_DESCRIPTOR sd = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd,
                                                                         nullptr));
        EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, sd), ERROR_SUCCESS);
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

    set_dacl(L"D:(A;;KA;;;WD)");
    RegCloseKey(key);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KeldoTests");
}
#endif

}  // namespace
}  // namespace keldo::platform
