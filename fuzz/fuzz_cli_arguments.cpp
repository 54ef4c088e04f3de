// The command line: the words (split at NUL bytes) are given to the whole tool, against the
// default in-memory registry, with no Windows tools present.

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "cli/parsed_arguments.h"
#include "cli/usage_error.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    keldo::fuzz::program_folder();
    std::vector<std::string> args;
    std::string word;
    for (std::size_t i = 0; i < size && args.size() < 64; ++i) {
        if (data[i] == 0) {
            args.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(data[i]));
        }
    }
    args.push_back(word);

    try {
        (void)keldo::cli::ParsedArguments::parse(
            "fuzz", args, {{"--json", false}, {"--category", true}, {"--dry-run", false}});
    } catch (const keldo::cli::UsageError&) {
    }
    // Never "apply" for real: the fuzzer would fill the backup folder; a dry run reads only.
    if (!args.empty() && args.front() == "apply") args.insert(args.begin() + 1, "--dry-run");
    std::ostringstream out;
    std::ostringstream err;
    const int status = keldo::cli::run_cli(args, out, err);
    if (status < 0 || status > 2) std::abort();
    return 0;
}
