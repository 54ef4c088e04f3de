/*
 * Keeps the process-wide source of DNS servers and turns resolver configuration text into a list
 * of IPv4 servers. A read copies the current backend out of one mutex-guarded slot and then runs
 * it. The file backend loads its file and hands the text to the parser, which checks each address.
 * Looking up an adapter works on the finished list alone and takes no lock.
 */
#include "platform/dns_servers.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>

#include "platform/text_encoding.h"

namespace keldo::platform {

namespace {

std::mutex& backend_mutex() {
    static std::mutex mutex;
    return mutex;
}

// Created at the first call, so even code running during static initialization finds a backend.
// The reference is to the shared slot itself, so callers hold backend_mutex while they use it.
std::shared_ptr<DnsServerBackend>& backend_slot() {
    static std::shared_ptr<DnsServerBackend> backend = make_system_dns_server_backend();
    return backend;
}

// Newline is absent because lines are already split; carriage return is present so that a CRLF
// line does not leave one stuck to the address.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

// An IPv6 address as the resolver takes it, perhaps with a zone ("fe80::1%eth0"). Only its
// shape is checked: it counts towards the resolver's three servers but is not reported.
bool looks_like_ipv6(std::string_view text) {
    const auto zone = text.find('%');
    const std::string_view address = text.substr(0, zone);
    if (address.find(':') == std::string_view::npos) return false;
    for (char c : address) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex && c != ':' && c != '.') return false;
    }
    return true;
}

// The resolver reads at most this many name servers and ignores the rest.
constexpr std::size_t kResolverServerLimit = 3;
// A resolver configuration is a few lines; anything larger is not one.
constexpr std::streamsize kResolverFileLimit = 1 << 20;

class ResolverFileBackend : public DnsServerBackend {
public:
    explicit ResolverFileBackend(std::filesystem::path file) : file_(std::move(file)) {}

    DnsServerList read() override {
        DnsServerList list;
        std::ifstream in(file_, std::ios::binary);
        if (!in) {
            list.error = "cannot read " + path_to_utf8(file_) + ": " + std::strerror(errno);
            return list;
        }
        // One byte beyond the limit is asked for: a file of exactly 1048576 bytes passes, and a
        // longer one shows itself by filling the extra byte.
        std::string text(static_cast<std::size_t>(kResolverFileLimit) + 1, '\0');
        in.read(text.data(), kResolverFileLimit + 1);
        // Reaching the end before the buffer is full sets only eofbit and failbit, which is normal
        // for a small file; badbit means a real read fault.
        if (in.bad()) {
            list.error = "cannot read " + path_to_utf8(file_);
            return list;
        }
        text.resize(static_cast<std::size_t>(in.gcount()));
        if (text.size() > static_cast<std::size_t>(kResolverFileLimit)) {
            list.error = path_to_utf8(file_) + " is too large to be a resolver configuration";
            return list;
        }
        list.ok = true;
        list.adapters.push_back({"", parse_resolver_configuration(text), DnsSource::Unknown});
        return list;
    }

private:
    std::filesystem::path file_;
};

}  // namespace

const AdapterDnsServers* DnsServerList::find(std::string_view adapter) const {
    for (const auto& entry : adapters) {
        if (!entry.adapter.empty() && entry.adapter == adapter) return &entry;
    }
    // A second pass, so that with "wlan" listed before "WLAN" a search for "WLAN" still gets the
    // exact entry.
    for (const auto& entry : adapters) {
        if (!entry.adapter.empty() && equal_ignoring_ascii_case(entry.adapter, adapter)) {
            return &entry;
        }
    }
    for (const auto& entry : adapters) {
        if (entry.adapter.empty()) return &entry;
    }
    return nullptr;
}

DnsServerBackend& dns_server_backend() {
    std::lock_guard lock(backend_mutex());
    return *backend_slot();
}

std::shared_ptr<DnsServerBackend> install_dns_server_backend(
    std::shared_ptr<DnsServerBackend> backend) {
    std::lock_guard lock(backend_mutex());
    if (!backend) backend = make_system_dns_server_backend();
    // The swap leaves the previous backend in the parameter, which hands its ownership to the
    // caller.
    std::swap(backend_slot(), backend);
    return backend;
}

DnsServerList read_dns_servers() {
    std::shared_ptr<DnsServerBackend> backend;
    {
        // Held by a copy, so a test that swaps backends meanwhile cannot pull it away.
        std::lock_guard lock(backend_mutex());
        backend = backend_slot();
    }
    return backend->read();
}

std::shared_ptr<DnsServerBackend> make_resolver_file_dns_backend(std::filesystem::path file) {
    return std::make_shared<ResolverFileBackend>(std::move(file));
}

bool is_dotted_ipv4(std::string_view text) {
    int parts = 0;
    std::size_t i = 0;
    while (true) {
        const std::size_t start = i;
        unsigned value = 0;
        // Stopping after three digits keeps value at 999 or less. In "1234" the scan stops before
        // the 4, which then fails the test for a dot.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3) {
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
            ++i;
        }
        const std::size_t digits = i - start;
        // A lone "0" passes, while "01" and an empty part are refused.
        if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0')) return false;
        ++parts;
        if (parts == 4) return i == text.size();
        if (i >= text.size() || text[i] != '.') return false;
        ++i;
    }
}

std::vector<std::string> parse_resolver_configuration(std::string_view text) {
    std::vector<std::string> servers;
    std::size_t counted = 0;
    std::size_t pos = 0;
    while (pos < text.size() && counted < kResolverServerLimit) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;

        constexpr std::string_view keyword = "nameserver";
        if (line.substr(0, keyword.size()) != keyword) continue;  // also comments (# and ;)
        line.remove_prefix(keyword.size());
        // Refuses longer words such as "nameservers" and a keyword with nothing after it.
        if (line.empty() || !is_blank(line.front())) continue;
        while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
        std::size_t word_end = 0;
        while (word_end < line.size() && !is_blank(line[word_end])) ++word_end;
        const std::string_view address = line.substr(0, word_end);

        if (is_dotted_ipv4(address)) {
            servers.emplace_back(address);
            ++counted;
        } else if (looks_like_ipv6(address)) {
            // An IPv6 server uses up one of the three places: after three of them a later IPv4
            // line is not reached and the result is empty.
            ++counted;
        }
    }
    return servers;
}

}  // namespace keldo::platform
