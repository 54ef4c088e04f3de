/*
 * Builds the small catalog and the surroundings in which the command tests run. Constructing the
 * fixture moves the program folder to a fresh subfolder, and the destructor puts the previous
 * folder back before it deletes the test's own. In between, a test sends arguments through
 * cli::run_cli and gets back the status and both streams as strings, then checks the effect
 * through the registry and the backup files.
 */
#include "cli_fixture.h"

#include <sstream>

#include "core/logging.h"
#include "platform/program_folder.h"
#include "tweaks/powershell_tweak.h"
#include "tweaks/registry_helpers.h"
#include "tweaks/registry_tweak.h"
#include "tweaks/service_tweak.h"

namespace keldo::testing {

namespace {

TweakMeta meta(std::string id, std::string name, std::string category, bool admin = false,
               bool restart = false) {
    TweakMeta m;
    m.id = std::move(id);
    m.name = std::move(name);
    m.category = std::move(category);
    m.description = "Does " + m.id + ".";
    m.what_it_changes = "Changes " + m.id + ".";
    m.why_it_exists = "Because.";
    m.expected_benefit = "Faster \u2014 maybe.";
    m.potential_downside = "None.";
    m.requires_admin = admin;
    m.restart_required = restart;
    return m;
}

}  // namespace

TweakList make_cli_test_catalog() {
    TweakList list;
    list.push_back(std::make_unique<RegistryTweak>(
        meta("test_reg", "Visual Effects \u2192 Test", "Alpha"),
        std::vector<RegistryValue>{{"HKCU", kAlphaKey, "Value", 1, kRegDword},
                                   {"HKCU", kAlphaKey, "Mode", "fast", kRegSz}},
        std::vector<RegistryValue>{{"HKCU", kAlphaKey, "Value", 0, kRegDword}}));
    list.push_back(std::make_unique<RegistryTweak>(
        meta("test_admin", "Machine Tweak", "Beta", true, true),
        std::vector<RegistryValue>{{"HKLM", "SOFTWARE\\KeldoTest", "Level", 5, kRegDword}}));
    list.push_back(std::make_unique<PowerShellTweak>(
        meta("test_ps", "Script Tweak", "Beta"), "Set-Thing -On; Write-Output 'APPLIED'",
        "Set-Thing -Off; Write-Output 'RESTORED'",
        "if (Get-Thing) { 'APPLIED' } else { 'DEFAULT' }"));
    list.push_back(
        std::make_unique<ServiceTweak>(meta("test_svc", "Service Tweak", "Beta"), "KeldoSvc"));
    return list;
}

CliTest::CliTest() {
    // Shared by the fixtures of the whole process: the first test gets cli-1, the second cli-2, so
    // no two tests of a run see each other's files.
    static int counter = 0;
    // The log file is placed at the first use of logging; make that happen in the folder of
    // the whole test run, not in this test's folder, which is removed at its end.
    get_log_path();
    previous_folder_ = platform::program_folder();
    folder_ = previous_folder_ / ("cli-" + std::to_string(++counter));
    std::filesystem::create_directories(folder_);
    platform::set_program_folder(folder_);
}

CliTest::~CliTest() {
    platform::set_program_folder(previous_folder_);
    // With an error_code, a file that cannot be deleted leaves the folder behind instead of
    // throwing out of a destructor, which would end the whole run.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

CliRun CliTest::run(const std::vector<std::string>& args) {
    cli::CliEnvironment env;
    env.make_catalog = make_cli_test_catalog;
    return run(args, env);
}

CliRun CliTest::run(const std::vector<std::string>& args, const cli::CliEnvironment& env) {
    std::ostringstream out;
    std::ostringstream err;
    CliRun result;
    result.status = cli::run_cli(args, out, err, env);
    result.out = out.str();
    result.err = err.str();
    return result;
}

Json CliTest::run_json(const std::vector<std::string>& args) {
    const CliRun r = run(args);
    // An ASSERT macro returns without a value, so it cannot be used in a function that returns
    // Json; after a bad status the parse below still runs.
    EXPECT_EQ(r.status, 0) << r.err;
    return Json::parse(r.out);
}

Json CliTest::read(const std::string& hive, const std::string& path, const std::string& name) {
    return read_registry(hive, path, name);
}

std::vector<std::filesystem::path> CliTest::backup_files() const {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // A missing backups folder sets ec at construction, so the loop body never runs and the result
    // is empty. An error while stepping ends the walk in the same way, with the files found so
    // far.
    for (std::filesystem::directory_iterator it(folder_ / "backups", ec), end; !ec && it != end;
         it.increment(ec)) {
        files.push_back(it->path());
    }
    return files;
}

}  // namespace keldo::testing
