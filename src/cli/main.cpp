// keldos-optimizer-cli: the program's tweaks from a command line, for scripts and for
// machines without a desktop.

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "cli/cli_app.h"
#include "cli/console_logging.h"
#include "core/system_connection.h"
#include "platform/program_folder.h"
#include "tweaks/catalog.h"

namespace {

#ifdef _WIN32
// The tweak texts are UTF-8 (arrows, dashes); the console shows them as such while the tool
// runs, and gets its own code page back afterwards.
class Utf8Console {
public:
    Utf8Console() : previous_(GetConsoleOutputCP()) { SetConsoleOutputCP(CP_UTF8); }
    ~Utf8Console() {
        if (previous_ != 0) SetConsoleOutputCP(previous_);
    }
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    UINT previous_;
};
#endif

}  // namespace

int main(int argc, char** argv) {
    using namespace keldo;
#ifdef _WIN32
    const Utf8Console console;
#endif
    try {
        // On Windows argv is in the ANSI code page; the platform layer gives UTF-8.
        std::vector<std::string> args = platform::command_line_arguments();
        if (args.empty()) {
            args.assign(argv, argv + argc);
        }
        if (!args.empty()) {
            args.erase(args.begin());
        }

        std::filesystem::path folder = platform::executable_path().parent_path();
        if (folder.empty()) {
            folder = std::filesystem::current_path();
        }
        platform::set_program_folder(folder);
        cli::keep_log_records_off_console();

        cli::CliEnvironment env;
        env.make_catalog = [] { return get_all_tweaks(); };
        env.connect_system = [] { return connect_to_system(platform::program_folder()); };
        return cli::run_cli(args, std::cout, std::cerr, env);
    } catch (const std::exception& e) {
        std::cerr << cli::kProgramName << ": unexpected error: " << e.what() << '\n';
    } catch (...) {
        std::cerr << cli::kProgramName << ": unexpected error\n";
    }
    return cli::kExitFailed;
}
