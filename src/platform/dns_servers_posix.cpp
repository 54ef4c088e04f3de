// On Linux every adapter asks the servers of the resolver configuration.

#include "platform/dns_servers.h"

namespace keldo::platform {

std::shared_ptr<DnsServerBackend> make_system_dns_server_backend() {
    return make_resolver_file_dns_backend("/etc/resolv.conf");
}

}  // namespace keldo::platform
