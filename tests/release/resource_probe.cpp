// Reads an executable's Windows resources back the way Explorer and the loader see them: the
// version block, the icon group and the application manifest. Prints them as "key=value" lines
// (the manifest last, verbatim) for check_windows_resources.cmake to compare.
//
//   keldo_resource_probe PATH\TO\program.exe

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Converts in two calls: the first, without a buffer, returns the byte count, and the second fills
// a string of that size. The length is passed explicitly, so the view needs no terminating zero
// and none is counted. Empty input returns early because the API treats a length of 0 as an error.
std::string utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

void print(const char* key, const std::string& value) {
    std::printf("%s=%s\n", key, value.c_str());
}

std::string four_numbers(DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
           std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
}

// Returns false when the block cannot be read or declares no translation. A missing fixed part or
// a missing string only leaves its line out of the output, so that has to be noticed by whoever
// compares the lines.
bool print_version_block(const std::wstring& file) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) {
        std::fprintf(stderr, "no version resource (error %lu)\n", GetLastError());
        return false;
    }
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) {
        std::fprintf(stderr, "GetFileVersionInfoW failed (error %lu)\n", GetLastError());
        return false;
    }

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // VerQueryValueW hands back pointers into `block`, which must therefore outlive every use of
    // them. The length is in bytes here and for the translations, but in characters for the
    // strings below.
    if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) &&
        fixed != nullptr && length >= sizeof(VS_FIXEDFILEINFO)) {
        print("fixed.FileVersion", four_numbers(fixed->dwFileVersionMS, fixed->dwFileVersionLS));
        print("fixed.ProductVersion",
              four_numbers(fixed->dwProductVersionMS, fixed->dwProductVersionLS));
    }

    // The string tables are looked up through the translations the block declares, as
    // Explorer does.
    struct Translation {
        WORD language;
        WORD code_page;
    };
    Translation* translations = nullptr;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translations), &length) ||
        length < sizeof(Translation)) {
        std::fprintf(stderr, "the version resource declares no translation\n");
        return false;
    }
    wchar_t table[16];
    // Only the first translation is followed. The table name is language and code page as four hex
    // digits each, so 0x0409 and 0x04b0 give "040904b0", which fits the 16 characters with its
    // terminating zero.
    std::swprintf(table, 16, L"%04x%04x", translations[0].language, translations[0].code_page);
    print("translation", utf8(table));
    for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName",
                                L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
        const std::wstring query = std::wstring(L"\\StringFileInfo\\") + table + L"\\" + name;
        wchar_t* text = nullptr;
        if (VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&text), &length) &&
            text != nullptr) {
            // The length may count the terminating zero, or not.
            std::wstring_view value(text, length);
            while (!value.empty() && value.back() == L'\0') value.remove_suffix(1);
            print(("string." + utf8(name)).c_str(), utf8(value));
        }
    }
    return true;
}

// Returns false when the file cannot be mapped or its manifest cannot be found or loaded. A
// missing icon does not fail the probe; it is printed as "no".
bool print_module_resources(const std::wstring& file) {
    // Mapped as data, the program is not run and its imports are not resolved, so it may also be
    // built for another architecture than the probe.
    HMODULE module = LoadLibraryExW(file.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) {
        std::fprintf(stderr, "cannot load the file's resources (error %lu)\n", GetLastError());
        return false;
    }
    print("icon.IDI_ICON1", FindResourceW(module, L"IDI_ICON1", RT_GROUP_ICON) ? "yes" : "no");

    bool ok = true;
    // Resource 1 is the ID under which Windows looks for the manifest of an executable when it
    // creates the process.
    HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    if (manifest == nullptr) {
        std::fprintf(stderr, "no application manifest (resource 1 of type RT_MANIFEST)\n");
        ok = false;
    } else {
        const DWORD size = SizeofResource(module, manifest);
        HGLOBAL loaded = LoadResource(module, manifest);
        const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
        if (data == nullptr) {
            std::fprintf(stderr, "the manifest cannot be loaded (error %lu)\n", GetLastError());
            ok = false;
        } else {
            std::printf("manifest=\n");
            // A resource carries no terminating zero, so the size from SizeofResource bounds the
            // write.
            std::fwrite(data, 1, size, stdout);
            std::printf("\n");
        }
    }
    // `data` points into the mapped module, so the module may be released only after the manifest
    // is written. LoadResource and LockResource need no release of their own.
    FreeLibrary(module);
    return ok;
}

}  // namespace

// Exits with 0 when both parts were read, 1 when either failed and 2 for a wrong command line.
int main() {
    // The path as the system passed it, in UTF-16.
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 2) {
        if (argv != nullptr) LocalFree(argv);
        std::fprintf(stderr, "usage: keldo_resource_probe PATH\\TO\\program.exe\n");
        return 2;
    }
    // The argument strings live in the same allocation as argv, so the path is copied before that
    // is freed.
    const std::wstring file = argv[1];
    LocalFree(argv);
    const bool version_ok = print_version_block(file);
    // Both parts run before their results are combined; calling them inside the && would drop the
    // icon and manifest lines whenever the version block failed.
    const bool resources_ok = print_module_resources(file);
    return version_ok && resources_ok ? 0 : 1;
}
