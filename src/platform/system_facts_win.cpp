// System facts on Windows: the Win32 calls for names, processor, memory, drives, adapters and
// uptime, and WMI (through COM) for the graphics controller.

// In this order: winsock2.h before windows.h, and both before the adapter declarations.
#include <winsock2.h>

#include <ws2tcpip.h>

#include <windows.h>

#include <iphlpapi.h>

#include <oleauto.h>
#include <powrprof.h>
#include <wbemidl.h>

#include <cstdio>
#include <cwchar>
#include <thread>
#include <utility>

#include "platform/system_facts.h"
#include "platform/text_encoding.h"
#include "platform/win32_error.h"

namespace keldo::platform {

namespace {

// What CallNtPowerInformation(ProcessorInformation) fills in, one per logical processor. The
// SDK documents it but ships no declaration.
struct ProcessorPowerInformation {
    // Windows fills an array of these records byte for byte, so the six ULONGs, 24 bytes in all,
    // must keep their order and width. An extra field would shift each later record.
    // current_clock_mhz reads CurrentMhz and ignores the rest.
    ULONG Number;
    ULONG MaxMhz;
    ULONG CurrentMhz;
    ULONG MhzLimit;
    ULONG MaxIdleState;
    ULONG CurrentIdleState;
};

// Text for failed COM and WMI calls, which return their code instead of leaving it in
// GetLastError. The cast to unsigned prints a negative HRESULT as eight hex digits, as in
// "ConnectServer failed (0x80070005)". Those ten characters and the terminator fit into the 16.
std::string hresult_text(const char* what, HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof(code), "0x%08lX", static_cast<unsigned long>(hr));
    return std::string(what) + " failed (" + code + ")";
}

// The high half is widened before the shift, since shifting a 32-bit value by 32 bits is
// undefined. High 1 and low 5 give 4294967301, a plain tick count that can be added and
// subtracted.
std::uint64_t to_u64(const FILETIME& t) {
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// No "insert a disk" box for an empty drive while the drives are looked at.
class QuietDriveErrors {
public:
    QuietDriveErrors() {
        // The mode is set for the calling thread alone, so other threads keep theirs. The
        // destructor puts the old mode back, so the object has to be destroyed on the thread that
        // built it.
        SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous_);
    }
    ~QuietDriveErrors() { SetThreadErrorMode(previous_, nullptr); }
    QuietDriveErrors(const QuietDriveErrors&) = delete;
    QuietDriveErrors& operator=(const QuietDriveErrors&) = delete;

private:
    DWORD previous_ = 0;
};

// COM on the calling thread for as long as the object lives. A thread that already has COM in
// another apartment model (an interface thread is single-threaded) keeps it, and can still
// make the calls.
class ComApartment {
public:
    ComApartment() : hr_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComApartment() {
        // S_FALSE, which says that the thread already had COM in this model, is a success too and
        // also needs its CoUninitialize. RPC_E_CHANGED_MODE added no count, so uninitializing
        // after it would take away the COM that other code set up on the thread.
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    bool usable() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }
    HRESULT result() const { return hr_; }

private:
    HRESULT hr_;
};

// Owns one reference to a COM interface.
template <typename T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() { reset(); }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    // For the out parameters of COM calls, which overwrite the pointer without looking at it. The
    // held reference is released first so that it is not lost; a pointer taken from get() earlier
    // must not be used after this.
    T** out() {
        reset();
        return &p_;
    }
    void reset() {
        if (p_) p_->Release();
        p_ = nullptr;
    }

private:
    T* p_ = nullptr;
};

// Owns a BSTR, the length-prefixed string that the WMI methods take. A plain wide literal has no
// such prefix and cannot stand in for it. SysFreeString accepts the null that a failed allocation
// leaves.
class Bstr {
public:
    explicit Bstr(const wchar_t* text) : b_(SysAllocString(text)) {}
    ~Bstr() { SysFreeString(b_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return b_; }

private:
    BSTR b_;
};

class Variant {
public:
    // VariantInit has to run before the first VariantClear, which reads the type tag to decide
    // what to free.
    Variant() { VariantInit(&v_); }
    ~Variant() { VariantClear(&v_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    VARIANT* out() {
        VariantClear(&v_);
        return &v_;
    }
    std::string text() const {
        // WMI reports a property without a value as VT_NULL, so anything but a string reads as
        // empty text. The length comes from the BSTR's own prefix, not from a search for a
        // terminator.
        if (v_.vt != VT_BSTR || v_.bstrVal == nullptr) return {};
        return narrow(std::wstring_view(v_.bstrVal, SysStringLen(v_.bstrVal)));
    }

private:
    VARIANT v_;
};

// A property that cannot be read gives empty text, so video_controllers still lists a card that
// has a name but no driver version.
std::string text_property(IWbemClassObject* object, const wchar_t* name) {
    Variant value;
    if (FAILED(object->Get(name, 0, value.out(), nullptr, nullptr))) return {};
    return value.text();
}

// The caller must have checked for AF_INET, since the cast does not. sin_addr is in network order,
// so its first byte in memory is the leftmost number on any processor: C0 A8 00 01 gives
// 192.168.0.1.
std::string ipv4_text(const sockaddr* address) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    const auto* b = reinterpret_cast<const unsigned char*>(&in->sin_addr);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
           std::to_string(b[3]);
}

// Needs an AF_INET6 address. Just the 16 address bytes are formatted, so a link-local address
// comes out without its scope number: fe80::1, not fe80::1%12. A failed conversion gives an empty
// string.
std::string ipv6_text(const sockaddr* address) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
    wchar_t text[INET6_ADDRSTRLEN] = {};
    // InetNtopW takes a non-const pointer in older SDK headers.
    if (InetNtopW(AF_INET6, const_cast<IN6_ADDR*>(&in6->sin6_addr), text, INET6_ADDRSTRLEN) ==
        nullptr) {
        return {};
    }
    return narrow(text);
}

// Versions 6.1 to 6.3 have product names that differ from their numbers, so they are listed.
// Otherwise a zero minor number is dropped: 10.0 gives "10", while 5.1 stays "5.1".
std::string windows_release(DWORD major, DWORD minor) {
    if (major == 6 && minor == 1) return "7";
    if (major == 6 && minor == 2) return "8";
    if (major == 6 && minor == 3) return "8.1";
    if (minor == 0) return std::to_string(major);
    return std::to_string(major) + "." + std::to_string(minor);
}

// Has no data members: each call asks Windows afresh, and calls share no state through the object.
// Methods that return a Fact report a failure with its text; the others show it as empty text or
// nullopt.
class Win32SystemFacts : public SystemFactsBackend {
public:
    std::string architecture() override {
        SYSTEM_INFO info{};
        // The native call describes the machine, not the view given to the process. A 32-bit
        // program on x64 Windows gets AMD64 here, where GetSystemInfo would say x86.
        GetNativeSystemInfo(&info);
        switch (info.wProcessorArchitecture) {
            case PROCESSOR_ARCHITECTURE_AMD64: return "AMD64";
            case PROCESSOR_ARCHITECTURE_INTEL: return "x86";
            case PROCESSOR_ARCHITECTURE_ARM64: return "ARM64";
            case PROCESSOR_ARCHITECTURE_ARM: return "ARM";
            case PROCESSOR_ARCHITECTURE_IA64: return "IA64";
            default: return {};
        }
    }

    std::string host_name() override {
        DWORD size = 0;
        // This call is expected to fail and just stores the needed length, terminator included.
        // The second call leaves the length without the terminator, so for "PC-7" size goes from 5
        // to 4 and the resize cuts off the closing zero.
        GetComputerNameExW(ComputerNameDnsHostname, nullptr, &size);
        if (size > 0) {
            std::wstring name(size, L'\0');
            if (GetComputerNameExW(ComputerNameDnsHostname, name.data(), &size)) {
                name.resize(size);
                return narrow(name);
            }
        }
        wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
        size = MAX_COMPUTERNAME_LENGTH + 1;
        if (GetComputerNameW(name, &size)) return narrow(std::wstring_view(name, size));
        return {};
    }

    Fact<std::string> account_name() override {
        // UNLEN (256) characters and the terminator.
        wchar_t name[257] = {};
        DWORD size = 257;
        if (!GetUserNameW(name, &size)) {
            return Fact<std::string>::failed(win32_error_text(GetLastError()));
        }
        // On success size counts the terminator too, so the conversion goes by the closing zero
        // and not by size.
        return Fact<std::string>::of(narrow(name));
    }

    std::optional<std::string> environment_variable(const std::string& name) override {
        const std::wstring wname = widen(name);
        std::wstring value(256, L'\0');
        for (;;) {
            // A result of 0 means an empty variable or a missing one, and a successful call need
            // not reset the last error. Clearing it first keeps a stale ERROR_ENVVAR_NOT_FOUND
            // from turning an empty value into nullopt.
            SetLastError(ERROR_SUCCESS);
            const DWORD n = GetEnvironmentVariableW(wname.c_str(), value.data(),
                                                    static_cast<DWORD>(value.size()));
            if (n == 0) {
                if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
                return std::string();
            }
            // On success n excludes the terminator, so it is below the buffer size. Otherwise n is
            // the size needed with it: a 300-character value returns 301, the buffer grows to
            // that, and the next round returns 300. The loop also covers a value that grows
            // between two calls.
            if (n < value.size()) {
                value.resize(n);
                return narrow(value);
            }
            value.resize(n);
        }
    }

    OsRelease os_release() override {
        // GetVersionExW reports 6.2 to a program without a compatibility manifest; the
        // kernel's own answer is the real one.
        using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
        OSVERSIONINFOW info{};
        info.dwOSVersionInfoSize = sizeof(info);
        // ntdll.dll is loaded in each Windows process, so its handle is borrowed and not freed. A
        // missing function or a nonzero status falls through to an empty version.
        if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
            auto fn = reinterpret_cast<RtlGetVersionFn>(
                reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
            if (fn != nullptr && fn(&info) == 0) {
                return {"Windows", windows_release(info.dwMajorVersion, info.dwMinorVersion)};
            }
        }
        return {"Windows", ""};
    }

    std::string processor_identifier() override {
        if (auto id = environment_variable("PROCESSOR_IDENTIFIER"); id && !id->empty()) {
            return *id;
        }
        wchar_t text[256] = {};
        // RegGetValueW counts bytes, so this is 512 and not 256. It also makes sure the string is
        // terminated, which the conversion relies on.
        DWORD size = sizeof(text);
        if (RegGetValueW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                         L"Identifier", RRF_RT_REG_SZ, nullptr, text, &size) == ERROR_SUCCESS) {
            return narrow(text);
        }
        return {};
    }

    std::optional<unsigned> physical_core_count() override {
        DWORD size = 0;
        GetLogicalProcessorInformationEx(RelationProcessorCore, nullptr, &size);
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
        std::vector<unsigned char> buffer(size);
        auto* first = reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data());
        if (!GetLogicalProcessorInformationEx(RelationProcessorCore, first, &size)) {
            return std::nullopt;
        }
        unsigned cores = 0;
        // Records vary in length, so the walk goes by each one's Size: with 48-byte records the
        // offsets are 0, 48, 96. A core has one record however many threads it runs, so 8 cores
        // with 16 threads give 8. A Size of 0 would loop for ever, hence the break.
        for (DWORD offset = 0; offset < size;) {
            const auto* entry = reinterpret_cast<const SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(
                buffer.data() + offset);
            if (entry->Size == 0) break;
            if (entry->Relationship == RelationProcessorCore) ++cores;
            offset += entry->Size;
        }
        if (cores == 0) return std::nullopt;
        return cores;
    }

    std::optional<unsigned> logical_processor_count() override {
        // Counts over all processor groups. One group holds at most 64 processors, so a count for
        // a single group falls short on larger machines.
        const DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
        if (count == 0) return std::nullopt;
        return static_cast<unsigned>(count);
    }

    std::optional<double> current_clock_mhz() override {
        const auto logical = logical_processor_count().value_or(0);
        if (logical > 0) {
            // The call wants room for one record per logical processor. The first processor's
            // clock then stands for the whole machine.
            std::vector<ProcessorPowerInformation> info(logical);
            const auto bytes = static_cast<ULONG>(info.size() * sizeof(ProcessorPowerInformation));
            if (CallNtPowerInformation(ProcessorInformation, nullptr, 0, info.data(), bytes) == 0 &&
                info[0].CurrentMhz > 0) {
                return static_cast<double>(info[0].CurrentMhz);
            }
        }
        // The nominal clock the firmware reported at start.
        DWORD mhz = 0;
        DWORD size = sizeof(mhz);
        if (RegGetValueW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                         L"~MHz", RRF_RT_REG_DWORD, nullptr, &mhz, &size) == ERROR_SUCCESS &&
            mhz > 0) {
            return static_cast<double>(mhz);
        }
        return std::nullopt;
    }

    Fact<double> processor_use_percent(std::chrono::milliseconds interval) override {
        FILETIME idle0, kernel0, user0, idle1, kernel1, user1;
        if (!GetSystemTimes(&idle0, &kernel0, &user0)) {
            return Fact<double>::failed(win32_error_text(GetLastError()));
        }
        // Blocks the calling thread for the whole interval, since the load exists only as the
        // difference between two samples.
        std::this_thread::sleep_for(interval);
        if (!GetSystemTimes(&idle1, &kernel1, &user1)) {
            return Fact<double>::failed(win32_error_text(GetLastError()));
        }
        // Kernel time includes the idle time.
        const std::uint64_t total0 = to_u64(kernel0) + to_u64(user0);
        const std::uint64_t total1 = to_u64(kernel1) + to_u64(user1);
        // The counters are unsigned, so ones that stand still or step back are caught before a
        // subtraction could wrap. A total delta of 1000 ticks with 250 idle gives 75 percent. No
        // progress at all gives 0 instead of a division by zero.
        const std::uint64_t idle_delta =
            to_u64(idle1) >= to_u64(idle0) ? to_u64(idle1) - to_u64(idle0) : 0;
        if (total1 <= total0) return Fact<double>::of(0.0);
        const std::uint64_t total_delta = total1 - total0;
        if (idle_delta >= total_delta) return Fact<double>::of(0.0);
        return Fact<double>::of(static_cast<double>(total_delta - idle_delta) /
                                static_cast<double>(total_delta) * 100.0);
    }

    Fact<MemoryFigures> memory() override {
        MEMORYSTATUSEX status{};
        status.dwLength = sizeof(status);
        if (!GlobalMemoryStatusEx(&status)) {
            return Fact<MemoryFigures>::failed(win32_error_text(GetLastError()));
        }
        return Fact<MemoryFigures>::of({status.ullTotalPhys, status.ullAvailPhys});
    }

    Fact<std::vector<VolumeFacts>> volumes() override {
        std::wstring roots(256, L'\0');
        DWORD n = GetLogicalDriveStringsW(static_cast<DWORD>(roots.size()), roots.data());
        if (n > roots.size()) {
            roots.assign(n, L'\0');
            n = GetLogicalDriveStringsW(static_cast<DWORD>(roots.size()), roots.data());
        }
        if (n == 0 || n > roots.size()) {
            return Fact<std::vector<VolumeFacts>>::failed(win32_error_text(GetLastError()));
        }
        roots.resize(n);

        const QuietDriveErrors quiet;
        std::vector<VolumeFacts> list;
        for (std::size_t start = 0; start < roots.size();) {
            const std::size_t end = roots.find(L'\0', start);
            const std::wstring root =
                roots.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
            start = end == std::wstring::npos ? roots.size() : end + 1;
            if (root.empty()) continue;

            const char* kind = nullptr;
            // The type is checked first, so GetVolumeInformationW is not called for a network
            // share, where it could wait for the server.
            switch (GetDriveTypeW(root.c_str())) {
                case DRIVE_FIXED: kind = "fixed"; break;
                case DRIVE_REMOVABLE: kind = "removable"; break;
                case DRIVE_CDROM: kind = "cdrom"; break;
                default: break;  // network shares, RAM disks, unknown drives
            }
            if (kind == nullptr) continue;

            wchar_t fs_name[MAX_PATH + 1] = {};
            DWORD flags = 0;
            if (!GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, &flags, fs_name,
                                       MAX_PATH + 1)) {
                // No medium in the drive, or a volume that cannot be read: no file system.
                fs_name[0] = L'\0';
                flags = 0;
            }
            VolumeFacts v;
            v.device = narrow(root);
            v.mountpoint = v.device;
            v.fstype = narrow(fs_name);
            v.options =
                std::string((flags & FILE_READ_ONLY_VOLUME) != 0 ? "ro" : "rw") + "," + kind;
            list.push_back(std::move(v));
        }
        return Fact<std::vector<VolumeFacts>>::of(std::move(list));
    }

    Fact<VolumeUsage> volume_usage(const std::string& mountpoint) override {
        const QuietDriveErrors quiet;
        ULARGE_INTEGER available{}, total{}, free{};
        if (!GetDiskFreeSpaceExW(widen(mountpoint).c_str(), &available, &total, &free)) {
            return Fact<VolumeUsage>::failed(mountpoint + ": " + win32_error_text(GetLastError()));
        }
        // free counts all free bytes of the volume; available, which a disk quota can make
        // smaller, is not passed on.
        return Fact<VolumeUsage>::of({total.QuadPart, free.QuadPart});
    }

    Fact<std::vector<NetworkInterfaceFacts>> network_interfaces() override {
        using Result = Fact<std::vector<NetworkInterfaceFacts>>;
        const ULONG flags =
            GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
        ULONG size = 15 * 1024;
        std::vector<unsigned char> buffer;
        ULONG rc = ERROR_BUFFER_OVERFLOW;
        // An overflow writes the needed size into size, but the adapters can change before the
        // next call, so the query is made up to four times. An overflow on the last one is
        // reported as a failure.
        for (int attempt = 0; attempt < 4 && rc == ERROR_BUFFER_OVERFLOW; ++attempt) {
            buffer.assign(size, 0);
            rc =
                GetAdaptersAddresses(AF_UNSPEC, flags, nullptr,
                                     reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
        }
        // Having no addresses is an answer, so it gives an empty list and not a failure.
        if (rc == ERROR_NO_DATA) return Result::of({});
        if (rc != ERROR_SUCCESS) return Result::failed(win32_error_text(rc));

        std::vector<NetworkInterfaceFacts> list;
        // The adapter list and its strings lie inside buffer, which has to outlive this walk;
        // narrow makes copies for the entries.
        for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); a != nullptr;
             a = a->Next) {
            NetworkInterfaceFacts entry;
            entry.name = a->FriendlyName != nullptr ? narrow(a->FriendlyName) : std::string();
            entry.loopback = a->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
            for (auto* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
                const sockaddr* address = u->Address.lpSockaddr;
                if (address == nullptr) continue;
                if (address->sa_family == AF_INET) {
                    entry.addresses.push_back({AddressFamily::IPv4, ipv4_text(address)});
                } else if (address->sa_family == AF_INET6) {
                    entry.addresses.push_back({AddressFamily::IPv6, ipv6_text(address)});
                }
            }
            list.push_back(std::move(entry));
        }
        return Result::of(std::move(list));
    }

    Fact<std::chrono::system_clock::time_point> boot_time() override {
        // Subtracts the uptime from the wall clock: 3600000 ms gives one hour ago. Two calls can
        // differ slightly, and setting the clock shifts the result.
        const auto up = std::chrono::milliseconds(GetTickCount64());
        return Fact<std::chrono::system_clock::time_point>::of(
            std::chrono::system_clock::now() -
            std::chrono::duration_cast<std::chrono::system_clock::duration>(up));
    }

    Fact<std::vector<VideoController>> video_controllers() override {
        using Result = Fact<std::vector<VideoController>>;
        // Must be declared before the COM pointers. Locals are destroyed in reverse order, so the
        // interfaces are released while COM is still up and CoUninitialize runs last.
        const ComApartment com;
        if (!com.usable()) return Result::failed(hresult_text("CoInitializeEx", com.result()));

        ComRef<IWbemLocator> locator;
        HRESULT hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IWbemLocator, reinterpret_cast<void**>(locator.out()));
        if (FAILED(hr)) return Result::failed(hresult_text("CoCreateInstance(WbemLocator)", hr));

        ComRef<IWbemServices> services;
        const Bstr name_space(L"ROOT\\CIMV2");
        hr = locator->ConnectServer(name_space.get(), nullptr, nullptr, nullptr, 0, nullptr,
                                    nullptr, services.out());
        if (FAILED(hr)) return Result::failed(hresult_text("ConnectServer", hr));

        // The process-wide security defaults are the program's business, not this query's:
        // the proxy gets its own.
        hr = CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                               RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                               EOAC_NONE);
        if (FAILED(hr)) return Result::failed(hresult_text("CoSetProxyBlanket", hr));

        ComRef<IEnumWbemClassObject> instances;
        const Bstr language(L"WQL");
        const Bstr query(L"SELECT Name, DriverVersion FROM Win32_VideoController");
        hr = services->ExecQuery(language.get(), query.get(),
                                 WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                                 instances.out());
        if (FAILED(hr)) return Result::failed(hresult_text("ExecQuery", hr));

        std::vector<VideoController> list;
        for (;;) {
            ComRef<IWbemClassObject> object;
            ULONG returned = 0;
            // A WMI service that stops answering must not hold the caller for ever.
            hr = instances->Next(10000, 1, object.out(), &returned);
            // WBEM_S_TIMEDOUT is a success code, so FAILED lets it pass. Without this test a
            // timeout, which brings no object, would look like the end of the list.
            if (hr == static_cast<HRESULT>(WBEM_S_TIMEDOUT)) {
                return Result::failed("Win32_VideoController query timed out");
            }
            if (FAILED(hr)) return Result::failed(hresult_text("IEnumWbemClassObject::Next", hr));
            // The end of the results also comes as a success code, with a count of 0.
            if (returned == 0 || object.get() == nullptr) break;
            list.push_back({text_property(object.get(), L"Name"),
                            text_property(object.get(), L"DriverVersion")});
        }
        return Result::of(std::move(list));
    }
};

}  // namespace

std::shared_ptr<SystemFactsBackend> make_system_facts() {
    return std::make_shared<Win32SystemFacts>();
}

}  // namespace keldo::platform
