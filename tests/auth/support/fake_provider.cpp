/*
 * Accepts connections on a loopback port, gathers each request until head and body are complete,
 * records it and answers from the route registered for its path. All of this happens in Qt signal
 * handlers, so nothing is served unless the owning thread runs its event loop. The recorded
 * requests are what count() and last() search afterwards.
 */
#include "support/fake_provider.h"

#include <QTcpSocket>
#include <algorithm>
#include <memory>

namespace keldo::testing {

namespace {

std::string lower(std::string text) {
    // std::tolower is undefined for negative values, hence the unsigned char parameter.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

}  // namespace

std::string FakeProvider::Request::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        // The first matching field wins if a name is repeated.
        if (lower(key) == lower(name)) return value;
    }
    return {};
}

FakeProvider::FakeProvider() {
    // Port 0 lets the system choose a free one; base_url() reads it back.
    server_.listen(QHostAddress(QHostAddress::LocalHost), 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            // Owned by the handler below, so the bytes received so far survive between reads.
            auto buffer = std::make_shared<std::string>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll().toStdString();
                const auto scan = http::scan_head(*buffer, 0, 1 << 20);
                // A read may end in the middle of the head; the next one appends and scans again
                // from the start.
                if (scan.state != http::HeadState::Complete) return;
                const auto head =
                    http::parse_head(std::string_view(*buffer).substr(0, scan.length));
                if (!head) {
                    socket->abort();
                    return;
                }
                std::size_t length = 0;
                for (const auto& [name, value] : head->headers) {
                    if (lower(name) == "content-length") length = std::stoul(value);
                }
                // With a 120-byte head and Content-Length 30, nothing happens until 150 bytes are
                // in. Without that header the body counts as empty.
                if (buffer->size() < scan.length + length) return;

                Request request;
                request.method = head->method;
                request.path = std::string(head->path());
                request.query = std::string(head->query());
                request.headers = head->headers;
                request.body = buffer->substr(scan.length, length);
                // Recorded before the route lookup, so requests answered with 404 or not at all
                // are counted too.
                requests_.push_back(request);

                Reply reply;
                if (const auto route = routes_.find(request.path); route != routes_.end()) {
                    reply = route->second(request);
                } else {
                    reply.status = 404;
                }
                if (reply.silent) return;
                std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                                  reason(reply.status) + "\r\n";
                for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
                out += "Content-Length: " + std::to_string(reply.body.size()) +
                       "\r\nConnection: close\r\n\r\n" + reply.body;
                socket->write(QByteArray::fromStdString(out));
                // Qt sends the pending bytes before it closes, so the reply is not cut off.
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

std::string FakeProvider::base_url() const {
    return "http://127.0.0.1:" + std::to_string(server_.serverPort());
}

int FakeProvider::count(const std::string& path) const {
    return static_cast<int>(std::count_if(requests_.begin(), requests_.end(),
                                          [&](const Request& r) { return r.path == path; }));
}

const FakeProvider::Request* FakeProvider::last(const std::string& path) const {
    // Searches from the newest back. The pointer refers into the vector, so it is valid only until
    // another request is recorded.
    for (auto it = requests_.rbegin(); it != requests_.rend(); ++it) {
        if (it->path == path) return &*it;
    }
    return nullptr;
}

}  // namespace keldo::testing
