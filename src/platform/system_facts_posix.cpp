// System facts on Linux: procfs and sysfs for the processor, memory, mounts and boot time;
// statvfs, getifaddrs, uname and the password database for the rest.

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/system_facts.h"

namespace keldo::platform {

namespace {

// An absent result means the file could not be opened. An empty file gives an empty string, so
// callers that need content must test for that themselves. The stream is copied until it ends
// rather than sized first, because procfs files report a size of zero.
std::optional<std::string> read_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

std::string trim(std::string_view text) {
    const auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) return {};
    const auto end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(begin, end - begin + 1));
}

// The whole trimmed text must be one number that fits T: "12\n" gives 12, while "12 kB", an empty
// string or an out-of-range figure gives nothing. from_chars ignores the locale, so "2400.5"
// parses the same everywhere, and it reports errors without throwing.
template <typename T>
std::optional<T> parse_number(std::string_view text) {
    const std::string t = trim(text);
    T value{};
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size() || t.empty()) return std::nullopt;
    return value;
}

// Blank lines are kept, since cpuinfo_blocks() separates processors by them. A line break at the
// very end adds no extra empty line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Splits on runs of blanks and tabs and drops leading ones, so the tab-indented "ext4" line of
// /proc/filesystems yields exactly one word, which volumes() relies on. A blank line yields no
// words, so callers check the size before indexing.
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// "key : value" lines of /proc/cpuinfo, one mapping per processor block.
std::vector<std::vector<std::pair<std::string, std::string>>> cpuinfo_blocks(
    const std::string& text) {
    // Starting with one empty block keeps back() valid from the first line on.
    std::vector<std::vector<std::pair<std::string, std::string>>> blocks(1);
    for (const auto& line : lines_of(text)) {
        if (trim(line).empty()) {
            // A new block is opened only after one that has entries, so several blank lines in a
            // row do not produce empty processors.
            if (!blocks.back().empty()) blocks.emplace_back();
            continue;
        }
        // Splits at the first colon only, so a value that contains colons itself stays whole.
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        blocks.back().emplace_back(trim(std::string_view(line).substr(0, colon)),
                                   trim(std::string_view(line).substr(colon + 1)));
    }
    // The blank line that ends the last processor leaves an empty block behind, which is removed
    // here. Empty text therefore gives an empty list.
    if (blocks.back().empty()) blocks.pop_back();
    return blocks;
}

// The kernel writes blanks, tabs, line breaks and backslashes in mount fields as octal
// escapes ("\040").
std::string unescape_mount_field(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Three more characters must follow the backslash, so the last escape that can match
        // starts four characters before the end. A shorter tail is copied unchanged.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            // Checking the digits first keeps stoi from throwing on a backslash that starts no
            // escape. For "my\040disk" the digits "040" are octal for 32, a blank, and the result
            // is "my disk".
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out.push_back(static_cast<char>(std::stoi(std::string(digits), nullptr, 8)));
                // Skips the three digits; the loop's own increment then steps past the backslash.
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

// "0-3,8,10-11" (sysfs CPU lists) → how many CPUs it names.
std::optional<unsigned> count_cpu_list(const std::string& text) {
    const std::string list = trim(text);
    if (list.empty()) return std::nullopt;
    unsigned count = 0;
    std::istringstream in(list);
    for (std::string part; std::getline(in, part, ',');) {
        const auto dash = part.find('-');
        if (dash == std::string::npos) {
            // One malformed part rejects the whole list instead of giving a partial count, so
            // logical_processor_count() can turn to /proc/cpuinfo.
            if (!parse_number<unsigned>(part)) return std::nullopt;
            ++count;
            continue;
        }
        const auto first = parse_number<unsigned>(std::string_view(part).substr(0, dash));
        const auto last = parse_number<unsigned>(std::string_view(part).substr(dash + 1));
        if (!first || !last || *last < *first) return std::nullopt;
        // Both ends of a range are included. "0-3,8,10-11" adds 4, 1 and 2 and gives 7. The check
        // above rules out a reversed range, whose unsigned difference would wrap around to a huge
        // count.
        count += *last - *first + 1;
    }
    return count;
}

std::string errno_text(int code) {
    return std::strerror(code);
}

// Holds nothing but the root folder and reads the system afresh on each call, so no result is
// cached. Only the procfs and sysfs reads follow the root: uname, the host name, the account, the
// environment, statvfs and getifaddrs still describe the running machine when a test supplies a
// prepared folder.
class PosixSystemFacts : public SystemFactsBackend {
public:
    explicit PosixSystemFacts(std::filesystem::path root) : root_(std::move(root)) {}

    std::string architecture() override {
        utsname names{};
        if (::uname(&names) != 0) return {};
        return names.machine;
    }

    std::string host_name() override {
        char name[256] = {};
        // The array starts zeroed and its last byte is withheld from gethostname, so the name is
        // terminated even if it was cut short. An empty name counts as a failure and leads to
        // uname's node name.
        if (::gethostname(name, sizeof(name) - 1) == 0 && name[0] != '\0') return name;
        utsname names{};
        if (::uname(&names) == 0) return names.nodename;
        return {};
    }

    Fact<std::string> account_name() override {
        const uid_t uid = ::getuid();
        long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        // sysconf returns -1 when the system states no limit, hence the fallback size. Even a
        // positive answer is only a starting size, which the loop below may enlarge.
        std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
        for (;;) {
            passwd entry{};
            passwd* found = nullptr;
            const int rc = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
            // ERANGE means the entry did not fit. The buffer doubles until it has reached 1 MiB,
            // so from 16384 bytes it can grow six times; after that ERANGE is reported as the
            // error and the loop ends.
            if (rc == ERANGE && buffer.size() < (1u << 20)) {
                buffer.resize(buffer.size() * 2);
                continue;
            }
            if (rc != 0) return Fact<std::string>::failed(errno_text(rc));
            // getpwuid_r returns 0 with a null result when no entry matches, as can happen in a
            // container that runs under an arbitrary user id. This has to be told apart from a
            // real error code.
            if (found == nullptr || found->pw_name == nullptr) {
                return Fact<std::string>::failed("no account has the user id " +
                                                 std::to_string(uid));
            }
            // pw_name points into the local buffer, so the name must be copied into the returned
            // string before the buffer goes away.
            return Fact<std::string>::of(found->pw_name);
        }
    }

    std::optional<std::string> environment_variable(const std::string& name) override {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    }

    OsRelease os_release() override {
        utsname names{};
        if (::uname(&names) != 0) return {};
        return {names.sysname, names.release};
    }

    std::string processor_identifier() override {
        const auto text = read_text(proc("cpuinfo"));
        if (!text) return {};
        // The first processor with a non-empty model name answers for the machine. Where
        // /proc/cpuinfo has no such key, the result is empty.
        for (const auto& block : cpuinfo_blocks(*text)) {
            for (const auto& [key, value] : block) {
                if (key == "model name" && !value.empty()) return value;
            }
        }
        return {};
    }

    std::optional<unsigned> physical_core_count() override {
        // A core is one (package, core id) pair; its hyper-threads share the pair.
        std::set<std::pair<long, long>> cores;
        std::error_code ec;
        // The error_code forms of the iterator keep a missing or unreadable folder from throwing.
        // The loop then simply ends, and the /proc/cpuinfo fallback runs if no core was found.
        for (std::filesystem::directory_iterator it(cpu_folder(), ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // Accepts "cpu" followed by digits alone, such as "cpu0" or "cpu12". The same folder
            // also holds entries such as "cpufreq" and "cpuidle", which are not processors.
            if (name.size() < 4 || name.rfind("cpu", 0) != 0 ||
                name.find_first_not_of("0123456789", 3) != std::string::npos) {
                continue;
            }
            const auto package = read_text(it->path() / "topology" / "physical_package_id");
            const auto core = read_text(it->path() / "topology" / "core_id");
            if (!package || !core) continue;
            const auto p = parse_number<long>(*package);
            const auto c = parse_number<long>(*core);
            // The set removes duplicates: two hyper-threads that both report (0, 3) count as one
            // core, while core 3 of a second package is (1, 3) and counts separately. The package
            // must be part of the pair because core ids repeat between packages.
            if (p && c) cores.emplace(*p, *c);
        }
        if (cores.empty()) {
            // Without sysfs topology, /proc/cpuinfo names the same pair on x86.
            if (const auto text = read_text(proc("cpuinfo"))) {
                for (const auto& block : cpuinfo_blocks(*text)) {
                    std::optional<long> p;
                    std::optional<long> c;
                    for (const auto& [key, value] : block) {
                        if (key == "physical id") p = parse_number<long>(value);
                        if (key == "core id") c = parse_number<long>(value);
                    }
                    if (p && c) cores.emplace(*p, *c);
                }
            }
        }
        // No pair from either source means the count is unknown, which is reported as absent
        // rather than as zero cores.
        if (cores.empty()) return std::nullopt;
        return static_cast<unsigned>(cores.size());
    }

    std::optional<unsigned> logical_processor_count() override {
        // The kernel's list of online processors comes first. If it is missing, malformed or names
        // none, the processor blocks of /proc/cpuinfo are counted instead.
        if (const auto online = read_text(cpu_folder() / "online")) {
            if (const auto count = count_cpu_list(*online); count && *count > 0) return count;
        }
        if (const auto text = read_text(proc("cpuinfo"))) {
            unsigned count = 0;
            for (const auto& block : cpuinfo_blocks(*text)) {
                for (const auto& entry : block) {
                    if (entry.first == "processor") {
                        ++count;
                        // Leaves the block after its first "processor" key so that it counts once.
                        // Blocks without that key, such as a trailing hardware description, add
                        // nothing.
                        break;
                    }
                }
            }
            if (count > 0) return count;
        }
        return std::nullopt;
    }

    std::optional<double> current_clock_mhz() override {
        // The mean of the processors' current clocks: cpufreq in kHz where the kernel has a
        // frequency driver, otherwise the figures /proc/cpuinfo shows.
        double sum = 0;
        unsigned n = 0;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(cpu_folder(), ec), end; !ec && it != end;
             it.increment(ec)) {
            // Folder names need no filter here, because an entry without this file is skipped. A
            // reading of 3600000 kHz adds 3600 MHz to the sum.
            const auto text = read_text(it->path() / "cpufreq" / "scaling_cur_freq");
            if (!text) continue;
            if (const auto khz = parse_number<double>(*text); khz && *khz > 0) {
                sum += *khz / 1000.0;
                ++n;
            }
        }
        if (n == 0) {
            if (const auto text = read_text(proc("cpuinfo"))) {
                for (const auto& block : cpuinfo_blocks(*text)) {
                    for (const auto& [key, value] : block) {
                        if (key != "cpu MHz") continue;
                        if (const auto mhz = parse_number<double>(value); mhz && *mhz > 0) {
                            sum += *mhz;
                            ++n;
                        }
                    }
                }
            }
        }
        if (n == 0) return std::nullopt;
        return sum / n;
    }

    Fact<double> processor_use_percent(std::chrono::milliseconds interval) override {
        auto before = cpu_times();
        if (!before) return Fact<double>::failed(before.error);
        // The counters in /proc/stat run from boot, so use over the interval is the difference
        // between two samples. The calling thread is blocked in between.
        std::this_thread::sleep_for(interval);
        auto after = cpu_times();
        if (!after) return Fact<double>::failed(after.error);
        const auto& [busy0, total0] = *before.value;
        const auto& [busy1, total1] = *after.value;
        // The counters may not have moved during a very short interval, and the idle figures can
        // shift against each other. Returning 0 here avoids a division by zero and unsigned
        // differences that would wrap around.
        if (total1 <= total0 || busy1 < busy0) return Fact<double>::of(0.0);
        const double percent =
            static_cast<double>(busy1 - busy0) / static_cast<double>(total1 - total0) * 100.0;
        // With samples of (100, 1000) and (150, 1200), 50 busy of 200 total jiffies give 25
        // percent. The cap matters when the idle count drops between samples: busy then grows by
        // more than total.
        return Fact<double>::of(percent > 100.0 ? 100.0 : percent);
    }

    Fact<MemoryFigures> memory() override {
        const auto text = read_text(proc("meminfo"));
        if (!text) return Fact<MemoryFigures>::failed("cannot read " + proc("meminfo").string());
        std::optional<std::uint64_t> total, available, free, buffers, cached;
        for (const auto& line : lines_of(*text)) {
            const auto words = words_of(line);
            if (words.size() < 2) continue;
            // A line such as "MemTotal: 16384 kB" splits into name, figure and unit. The figure is
            // in KiB, so 16384 becomes 16777216 bytes.
            const auto kib = parse_number<std::uint64_t>(words[1]);
            if (!kib) continue;
            const std::uint64_t bytes = *kib * 1024;
            if (words[0] == "MemTotal:") total = bytes;
            if (words[0] == "MemAvailable:") available = bytes;
            if (words[0] == "MemFree:") free = bytes;
            if (words[0] == "Buffers:") buffers = bytes;
            // Names are compared whole, colon included, so "SwapCached:" is not mistaken for
            // "Cached:".
            if (words[0] == "Cached:") cached = bytes;
        }
        if (!total)
            return Fact<MemoryFigures>::failed("no MemTotal in " + proc("meminfo").string());
        // Kernels before 3.14 have no MemAvailable; free memory and the caches come close.
        if (!available) available = free.value_or(0) + buffers.value_or(0) + cached.value_or(0);
        return Fact<MemoryFigures>::of({*total, *available});
    }

    Fact<std::vector<VolumeFacts>> volumes() override {
        // Volumes on devices: file systems the kernel mounts from a block device (those not
        // marked "nodev" in /proc/filesystems). That leaves out network shares, RAM disks and
        // the kernel's own pseudo file systems.
        const auto filesystems = read_text(proc("filesystems"));
        if (!filesystems) {
            return Fact<std::vector<VolumeFacts>>::failed("cannot read " +
                                                          proc("filesystems").string());
        }
        std::set<std::string> device_types;
        for (const auto& line : lines_of(*filesystems)) {
            const auto words = words_of(line);
            // A type with no "nodev" mark stands alone on its line, so a single word identifies a
            // file system that needs a block device.
            if (words.size() == 1) device_types.insert(words[0]);
            // "nodev <name>" lines are skipped; "zfs" is listed as nodev but lives on devices.
            if (words.size() == 2 && words[0] == "nodev" && words[1] == "zfs") {
                device_types.insert(words[1]);
            }
        }
        // The process's own view of the mounts is tried first, as mounts can differ between mount
        // namespaces.
        auto mounts = read_text(proc("self/mounts"));
        if (!mounts) mounts = read_text(proc("mounts"));
        if (!mounts) {
            return Fact<std::vector<VolumeFacts>>::failed("cannot read " +
                                                          proc("self/mounts").string());
        }
        std::vector<VolumeFacts> list;
        for (const auto& line : lines_of(*mounts)) {
            const auto words = words_of(line);
            if (words.size() < 4) continue;
            VolumeFacts v;
            // Fields can be unescaped only after the line has been split; an escaped blank in a
            // mount point would otherwise break it into two words and shift the type and options.
            v.device = unescape_mount_field(words[0]);
            v.mountpoint = unescape_mount_field(words[1]);
            v.fstype = unescape_mount_field(words[2]);
            v.options = unescape_mount_field(words[3]);
            if (v.device.empty() || v.device == "none" || device_types.count(v.fstype) == 0) {
                continue;
            }
            list.push_back(std::move(v));
        }
        return Fact<std::vector<VolumeFacts>>::of(std::move(list));
    }

    Fact<VolumeUsage> volume_usage(const std::string& mountpoint) override {
        struct statvfs st {};
        if (::statvfs(mountpoint.c_str(), &st) != 0) {
            return Fact<VolumeUsage>::failed(mountpoint + ": " + errno_text(errno));
        }
        // f_blocks and f_bfree are counted in f_frsize units, so f_bsize serves only when that
        // field is zero. With a unit of 4096, 1000 blocks make 4096000 bytes. f_bfree includes
        // blocks reserved for privileged users, so an ordinary account may be able to write less.
        const std::uint64_t unit = st.f_frsize != 0 ? st.f_frsize : st.f_bsize;
        return Fact<VolumeUsage>::of({static_cast<std::uint64_t>(st.f_blocks) * unit,
                                      static_cast<std::uint64_t>(st.f_bfree) * unit});
    }

    Fact<std::vector<NetworkInterfaceFacts>> network_interfaces() override {
        ifaddrs* first = nullptr;
        if (::getifaddrs(&first) != 0) {
            return Fact<std::vector<NetworkInterfaceFacts>>::failed("getifaddrs: " +
                                                                    errno_text(errno));
        }
        std::vector<NetworkInterfaceFacts> list;
        // getifaddrs gives one entry per address, so entries are merged by interface name, in the
        // order the names first appear. The returned reference is good only until the next call,
        // since push_back may move the list's elements.
        auto entry_for = [&list](const char* name) -> NetworkInterfaceFacts& {
            for (auto& i : list) {
                if (i.name == name) return i;
            }
            list.push_back({name, false, {}});
            return list.back();
        };
        for (const ifaddrs* a = first; a != nullptr; a = a->ifa_next) {
            if (a->ifa_name == nullptr) continue;
            NetworkInterfaceFacts& entry = entry_for(a->ifa_name);
            if ((a->ifa_flags & IFF_LOOPBACK) != 0) entry.loopback = true;
            // An entry may carry no address. The interface was already added above, so one that
            // has no addresses is still listed, with its loopback flag.
            if (a->ifa_addr == nullptr) continue;
            char text[INET6_ADDRSTRLEN] = {};
            if (a->ifa_addr->sa_family == AF_INET) {
                const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
                if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text)) != nullptr) {
                    entry.addresses.push_back({AddressFamily::IPv4, text});
                }
            } else if (a->ifa_addr->sa_family == AF_INET6) {
                const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
                // The text holds the address alone: inet_ntop adds no scope, so a link-local
                // address appears as "fe80::1" without its interface.
                if (::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof(text)) != nullptr) {
                    entry.addresses.push_back({AddressFamily::IPv6, text});
                }
            }
        }
        ::freeifaddrs(first);
        return Fact<std::vector<NetworkInterfaceFacts>>::of(std::move(list));
    }

    Fact<std::chrono::system_clock::time_point> boot_time() override {
        using Result = Fact<std::chrono::system_clock::time_point>;
        const auto text = read_text(proc("stat"));
        if (!text) return Result::failed("cannot read " + proc("stat").string());
        for (const auto& line : lines_of(*text)) {
            const auto words = words_of(line);
            // btime is the boot moment in whole seconds since the Unix epoch, so it converts
            // directly to a system_clock time point.
            if (words.size() == 2 && words[0] == "btime") {
                if (const auto seconds = parse_number<long long>(words[1])) {
                    return Result::of(std::chrono::system_clock::time_point(
                        std::chrono::duration_cast<std::chrono::system_clock::duration>(
                            std::chrono::seconds(*seconds))));
                }
            }
        }
        return Result::failed("no btime in " + proc("stat").string());
    }

    Fact<std::vector<VideoController>> video_controllers() override {
        return Fact<std::vector<VideoController>>::failed("WMI is not available on this system");
    }

private:
    // The name must be relative, because joining an absolute path would replace the root and read
    // the real system.
    std::filesystem::path proc(const std::string& name) const { return root_ / "proc" / name; }
    std::filesystem::path cpu_folder() const { return root_ / "sys/devices/system/cpu"; }

    // (busy, total) jiffies summed over all processors, from the "cpu" line of /proc/stat.
    Fact<std::pair<std::uint64_t, std::uint64_t>> cpu_times() const {
        using Result = Fact<std::pair<std::uint64_t, std::uint64_t>>;
        const auto text = read_text(proc("stat"));
        if (!text) return Result::failed("cannot read " + proc("stat").string());
        for (const auto& line : lines_of(*text)) {
            const auto words = words_of(line);
            // Only the summary line matches "cpu" exactly; the lines for single processors begin
            // with "cpu0", "cpu1" and so on. Five words are the label and the counters up to idle;
            // later counters are added when present.
            if (words.size() < 5 || words[0] != "cpu") continue;
            // user nice system idle iowait irq softirq steal; guest time is already in user.
            std::uint64_t total = 0;
            std::uint64_t idle = 0;
            for (std::size_t i = 1; i < words.size() && i <= 8; ++i) {
                const auto n = parse_number<std::uint64_t>(words[i]);
                if (!n) return Result::failed("malformed cpu line in " + proc("stat").string());
                total += *n;
                // Time spent waiting for input or output counts as idle. For "cpu 100 0 50 800 50
                // 0 0 0" the total is 1000 and idle is 850, so the result is (150, 1000).
                if (i == 4 || i == 5) idle += *n;
            }
            return Result::of({total - idle, total});
        }
        return Result::failed("no cpu line in " + proc("stat").string());
    }

    // Set by the constructor and written by no method afterwards, so concurrent calls share no
    // changing state through this object.
    std::filesystem::path root_;
};

}  // namespace

std::shared_ptr<SystemFactsBackend> make_posix_system_facts(std::filesystem::path root) {
    return std::make_shared<PosixSystemFacts>(std::move(root));
}

std::shared_ptr<SystemFactsBackend> make_system_facts() {
    return make_posix_system_facts("/");
}

}  // namespace keldo::platform
