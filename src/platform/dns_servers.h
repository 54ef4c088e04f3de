#pragma once

// The IPv4 DNS servers each network adapter uses now, read from the system's own records (no
// tool output, so nothing depends on the language of Windows).

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace keldo::platform {

// Where an adapter's servers come from.
enum class DnsSource {
    Unknown,    // the system does not say
    Automatic,  // assigned by DHCP (no servers of its own configured)
    Static,     // a fixed list configured on the adapter
};

struct AdapterDnsServers {
    // The adapter's name as `netsh` and the network settings show it ("Ethernet", "WLAN 2").
    // Empty for a configuration shared by every adapter (the resolver file on Linux).
    std::string adapter;
    std::vector<std::string> servers;  // dotted IPv4 addresses, in the order they are asked
    DnsSource source = DnsSource::Unknown;
};

struct DnsServerList {
    bool ok = false;
    std::string error;  // why the servers could not be read, when !ok
    std::vector<AdapterDnsServers> adapters;

    // The entry of `adapter`: the one of exactly that name, else one whose name differs only in
    // ASCII case (Windows treats adapter names so), else the shared entry; nullptr when there
    // is none of these.
    const AdapterDnsServers* find(std::string_view adapter) const;
};

class DnsServerBackend {
public:
    virtual ~DnsServerBackend() = default;
    virtual DnsServerList read() = 0;
};

// The backend in use; by default the system's own.
DnsServerBackend& dns_server_backend();
// Installs `backend` (nullptr: the system's own) and returns the previous one.
std::shared_ptr<DnsServerBackend> install_dns_server_backend(
    std::shared_ptr<DnsServerBackend> backend);

class ScopedDnsServerBackend {
public:
    explicit ScopedDnsServerBackend(std::shared_ptr<DnsServerBackend> backend)
        : previous_(install_dns_server_backend(std::move(backend))) {}
    ~ScopedDnsServerBackend() { install_dns_server_backend(std::move(previous_)); }
    ScopedDnsServerBackend(const ScopedDnsServerBackend&) = delete;
    ScopedDnsServerBackend& operator=(const ScopedDnsServerBackend&) = delete;

private:
    std::shared_ptr<DnsServerBackend> previous_;
};

// Reads through the installed backend. Safe from any thread.
DnsServerList read_dns_servers();

// The system's own backend: on Windows the adapter addresses API (GetAdaptersAddresses) with
// the adapter's configured name servers in the registry for the source; elsewhere the resolver
// configuration /etc/resolv.conf, one list shared by every adapter.
std::shared_ptr<DnsServerBackend> make_system_dns_server_backend();

// A backend that reads a resolver configuration file in the format of resolv.conf.
std::shared_ptr<DnsServerBackend> make_resolver_file_dns_backend(std::filesystem::path file);

// The IPv4 servers of a resolver configuration: the `nameserver` lines the resolver uses (the
// first three), those with a dotted IPv4 address. Comments, other options and malformed lines
// are skipped.
std::vector<std::string> parse_resolver_configuration(std::string_view text);

// Whether `text` is a dotted IPv4 address in plain form (four decimal parts 0-255, no leading
// zeros, nothing else).
bool is_dotted_ipv4(std::string_view text);

}  // namespace keldo::platform
