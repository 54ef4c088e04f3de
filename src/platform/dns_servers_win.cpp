// The DNS servers of each adapter from the adapter addresses API: the servers in use, by the
// adapter's friendly name (the name netsh shows), without reading any localised text. Whether
// they were configured on the adapter or came from DHCP is in the adapter's TCP/IP parameters
// in the registry: a non-empty NameServer value is a fixed list.

#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>
#include <windows.h>

#include <vector>

#include "platform/dns_servers.h"
#include "platform/text_encoding.h"
#include "platform/win32_error.h"
#include "platform/win32_handle.h"

namespace keldo::platform {

namespace {

std::string dotted(const sockaddr_in& address) {
    const auto* b = reinterpret_cast<const unsigned char*>(&address.sin_addr);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
           std::to_string(b[3]);
}

DnsSource configured_source(const char* adapter_guid) {
    if (adapter_guid == nullptr || *adapter_guid == '\0') return DnsSource::Unknown;
    const std::wstring path =
        L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\" +
        widen(adapter_guid);
    RegKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                      key.out()) != ERROR_SUCCESS) {
        return DnsSource::Unknown;
    }
    DWORD type = 0;
    std::vector<wchar_t> data(256);
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        const LONG rc = RegQueryValueExW(key.get(), L"NameServer", nullptr, &type,
                                         reinterpret_cast<BYTE*>(data.data()), &size);
        if (rc == ERROR_MORE_DATA) {
            data.resize(size / sizeof(wchar_t) + 2);
            continue;
        }
        // Without the value the adapter has no list of its own either.
        if (rc == ERROR_FILE_NOT_FOUND) return DnsSource::Automatic;
        if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
            return DnsSource::Unknown;
        }
        std::wstring_view text(data.data(), size / sizeof(wchar_t));
        for (wchar_t c : text) {
            if (c != L'\0' && c != L' ' && c != L',' && c != L'\t') return DnsSource::Static;
        }
        return DnsSource::Automatic;
    }
    return DnsSource::Unknown;
}

class AdapterAddressesBackend : public DnsServerBackend {
public:
    DnsServerList read() override {
        DnsServerList list;
        const ULONG flags = GAA_FLAG_SKIP_UNICAST | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST;
        std::vector<unsigned char> buffer(16 * 1024);
        ULONG rc = ERROR_BUFFER_OVERFLOW;
        // The list can grow between the size query and the second call; try a few times.
        for (int attempt = 0; attempt < 4 && rc == ERROR_BUFFER_OVERFLOW; ++attempt) {
            ULONG size = static_cast<ULONG>(buffer.size());
            rc =
                GetAdaptersAddresses(AF_UNSPEC, flags, nullptr,
                                     reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
            if (rc == ERROR_BUFFER_OVERFLOW) buffer.resize(size + 4096);
        }
        if (rc == ERROR_NO_DATA) {
            list.ok = true;
            return list;
        }
        if (rc != ERROR_SUCCESS) {
            list.error = "cannot read the network adapters: " + win32_error_text(rc);
            return list;
        }
        for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); a != nullptr;
             a = a->Next) {
            AdapterDnsServers entry;
            entry.adapter = a->FriendlyName ? narrow(a->FriendlyName) : std::string();
            if (entry.adapter.empty()) continue;
            for (auto* s = a->FirstDnsServerAddress; s != nullptr; s = s->Next) {
                const SOCKADDR* address = s->Address.lpSockaddr;
                if (address == nullptr || address->sa_family != AF_INET ||
                    s->Address.iSockaddrLength < static_cast<INT>(sizeof(sockaddr_in))) {
                    continue;
                }
                entry.servers.push_back(dotted(*reinterpret_cast<const sockaddr_in*>(address)));
            }
            entry.source = configured_source(a->AdapterName);
            list.adapters.push_back(std::move(entry));
        }
        list.ok = true;
        return list;
    }
};

}  // namespace

std::shared_ptr<DnsServerBackend> make_system_dns_server_backend() {
    return std::make_shared<AdapterAddressesBackend>();
}

}  // namespace keldo::platform
