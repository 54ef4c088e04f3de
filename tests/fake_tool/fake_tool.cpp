// A stand-in for the Windows command-line tools in the process runner's tests. It performs its
// arguments in order:
//   --out HEX     write the bytes to standard output
//   --err HEX     write the bytes to standard error
//   --big N       write N bytes to each stream, alternating, in small pieces
//   --sleep MS    sleep
//   --exit CODE   exit with that code (the default is 0)
//   --echo-args   write every following argument on its own line to standard output (on
//                 Windows in the console's OEM code page, as the real tools do)
//   --is-open N   write "open" or "closed": whether descriptor (on Windows: handle value) N,
//                 one of the runner's process, reached this one
// A tool with a file beside it named like itself plus ".answer" ignores its arguments, writes
// that file's bytes to standard output and exits with 0: it plays a real tool's answer to
// arguments of the real tool's form.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>
#else
#include <fcntl.h>
#endif

namespace {

std::string from_hex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

void write(std::FILE* stream, const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

// The arguments as the process received them. On Windows they are parsed from the command
// line by CommandLineToArgvW and re-encoded in the OEM code page.
std::vector<std::string> arguments(int argc, char** argv) {
#ifdef _WIN32
    (void)argc;
    (void)argv;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) {
        const int n = WideCharToMultiByte(CP_OEMCP, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string text(n > 0 ? n - 1 : 0, '\0');
        if (n > 1) WideCharToMultiByte(CP_OEMCP, 0, wide[i], -1, text.data(), n, nullptr, nullptr);
        args.push_back(text);
    }
    LocalFree(wide);
    return args;
#else
    return std::vector<std::string>(argv, argv + argc);
#endif
}

// This executable's own path plus ".answer".
std::filesystem::path answer_file(char** argv) {
#ifdef _WIN32
    (void)argv;
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0 || n >= buffer.size()) return {};
    buffer.resize(n);
    return std::filesystem::path(buffer + L".answer");
#else
    return argv[0] ? std::filesystem::path(std::string(argv[0]) + ".answer")
                   : std::filesystem::path();
#endif
}

bool write_answer(char** argv) {
    const std::filesystem::path file = answer_file(argv);
    if (file.empty()) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    write(stdout, std::string(std::istreambuf_iterator<char>(in), {}));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    if (write_answer(argv)) return 0;
    const auto args = arguments(argc, argv);
    int code = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--out" && has_value) {
            write(stdout, from_hex(args[++i]));
        } else if (a == "--err" && has_value) {
            write(stderr, from_hex(args[++i]));
        } else if (a == "--big" && has_value) {
            const long total = std::stol(args[++i]);
            const std::string out_piece(1024, 'o');
            const std::string err_piece(1024, 'e');
            for (long done = 0; done < total; done += 1024) {
                const auto n = static_cast<std::size_t>(std::min<long>(1024, total - done));
                std::fwrite(out_piece.data(), 1, n, stdout);
                std::fwrite(err_piece.data(), 1, n, stderr);
            }
            std::fflush(stdout);
            std::fflush(stderr);
        } else if (a == "--sleep" && has_value) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(args[++i])));
        } else if (a == "--exit" && has_value) {
            code = std::stoi(args[++i]);
        } else if (a == "--is-open" && has_value) {
            const unsigned long long n = std::stoull(args[++i]);
#ifdef _WIN32
            DWORD flags = 0;
            const HANDLE h = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(n));
            const bool open = GetHandleInformation(h, &flags) != 0;
#else
            const bool open = ::fcntl(static_cast<int>(n), F_GETFD) != -1;
#endif
            write(stdout, open ? "open" : "closed");
        } else if (a == "--echo-args") {
            for (++i; i < args.size(); ++i) write(stdout, args[i] + "\n");
        } else {
            write(stderr, "unknown argument: " + a + "\n");
            return 64;
        }
    }
    return code;
}
