/*
 * Accepts loopback connections, collects each request's header and sends one answer per
 * connection, at once or later for a held request. _accept sets up a Connection record and its
 * timer, _read gathers bytes until the header is complete and asks the handler, and _answer writes
 * and starts the disconnect. Sockets are removed with deleteLater, and their destroyed signal is
 * the one place where connections_ shrinks. The `answered` flag marks a request as taken, which
 * _read and close() both rely on.
 */
#include "auth/loopback_listener.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace keldo {

// What the listener knows about one connection; a child of its socket, so it goes with it.
class LoopbackListener::Connection : public QObject {
public:
    explicit Connection(QTcpSocket* socket) : QObject(socket), timer(this) {
        timer.setSingleShot(true);
    }

    QByteArray received;
    std::size_t searched = 0;
    bool answered = false;  // from the moment the request is taken; the rest is discarded
    QTimer timer;
};

namespace {

const char* reason_phrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 431: return "Request Header Fields Too Large";
        default: return "Error";
    }
}

LoopbackListener::Response status_only(int status) {
    LoopbackListener::Response response;
    response.status = status;
    return response;
}

}  // namespace

LoopbackListener::LoopbackListener(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), server_(new QTcpServer(this)) {
    connect(server_, &QTcpServer::newConnection, this, [this] { _accept(); });
}

LoopbackListener::~LoopbackListener() {
    // The sockets go with the server; none of their signals may reach this half-destroyed
    // object on the way.
    for (auto it = connections_.cbegin(); it != connections_.cend(); ++it) {
        it.key()->disconnect(this);
    }
    // Deleted here, while the members still exist; QObject's destructor would delete the server
    // only after they are gone.
    delete server_;
}

bool LoopbackListener::listen(quint16 port, QString* error) {
    // Lets a listener that was closed be opened again.
    closed_ = false;
    if (server_->listen(QHostAddress(QHostAddress::LocalHost), port)) return true;
    if (error) *error = server_->errorString();
    return false;
}

quint16 LoopbackListener::port() const {
    return server_->serverPort();
}

void LoopbackListener::close() {
    // Makes _accept drop a connection that is still waiting to be taken.
    closed_ = true;
    server_->close();
    for (auto it = connections_.cbegin(); it != connections_.cend(); ++it) {
        // A held request is marked answered as well, so it stays connected and can still get its
        // answer.
        if (it.value()->answered) continue;
        it.key()->abort();
        // Deletion waits for the event loop, so connections_ does not change during this
        // iteration. A second deleteLater, already triggered by the abort, does no harm.
        it.key()->deleteLater();
    }
}

QByteArray LoopbackListener::serialize(const Response& response) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                     reason_phrase(response.status) + "\r\n";
    if (!response.content_type.isEmpty()) out += "Content-Type: " + response.content_type + "\r\n";
    // Sent as 0 for an empty body too, so the browser knows that nothing more follows.
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    // HTTP requires a 405 answer to name the methods that are allowed.
    if (response.status == 405) out += "Allow: GET\r\n";
    out += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    out += response.body;
    return out;
}

void LoopbackListener::_accept() {
    while (server_->hasPendingConnections()) {
        QTcpSocket* socket = server_->nextPendingConnection();
        if (!socket) break;
        if (closed_) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Never hold more of a request than the header limit, whatever the client sends.
        socket->setReadBufferSize(static_cast<qint64>(http::kMaxHeaderBytes));
        auto* connection = new Connection(socket);
        connections_.insert(socket, connection);
        // The socket is already being destroyed and serves only as a key here. The callback comes
        // last, so that open_connections() no longer counts this connection when it runs.
        connect(socket, &QObject::destroyed, this, [this, socket] {
            connections_.remove(socket);
            if (held_ == socket) held_ = nullptr;
            if (connection_closed_) connection_closed_();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::errorOccurred, socket, &QObject::deleteLater);
        // One time-out covers both halves: a whole header must arrive within it, and then
        // the client must take the answer within it again.
        connect(&connection->timer, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        connection->timer.start(timeout_);
        // Bytes may have arrived before readyRead was connected, and no further signal need come
        // for them.
        if (socket->bytesAvailable() > 0) _read(socket);
    }
}

void LoopbackListener::_read(QTcpSocket* socket) {
    Connection* connection = connections_.value(socket);
    if (!connection) return;
    if (connection->answered) {
        socket->readAll();  // whatever follows the header (or a second request) is not read
        return;
    }
    const qint64 room = static_cast<qint64>(http::kMaxHeaderBytes) -
                        static_cast<qint64>(connection->received.size());
    if (room > 0) connection->received += socket->read(room);

    const std::string_view received(connection->received.constData(),
                                    static_cast<std::size_t>(connection->received.size()));
    const http::HeadScan scan = http::scan_head(received, connection->searched);
    // Everything received counts as searched; scan_head itself steps back three bytes for an end
    // split between two reads.
    connection->searched = received.size();
    switch (scan.state) {
        case http::HeadState::Incomplete: return;
        case http::HeadState::TooLarge:
            connection->answered = true;
            _answer(socket, status_only(431));
            return;
        case http::HeadState::Complete: break;
    }

    // Set before the handler runs, so that a close() called from the handler does not drop the
    // connection it is about to answer.
    connection->answered = true;
    const auto request = http::parse_head(received.substr(0, scan.length));
    if (!request) {
        _answer(socket, status_only(400));
    } else if (request->method != "GET") {
        _answer(socket, status_only(405));
    } else {
        const Response response = handler_ ? handler_(*request) : status_only(404);
        if (!response.hold) {
            _answer(socket, response);
        } else if (held_ != nullptr) {
            // The request held first keeps its place; the newcomer is turned away.
            _answer(socket, status_only(409));
        } else {
            // Happens after the handler has returned, so an answer_held call made inside the
            // handler cannot reach this request.
            held_ = socket;
            // Replaces the running header time-out, which would otherwise cut off a browser that
            // is waiting for the outcome: by default 40 seconds instead of 5.
            connection->timer.start(hold_timeout_);
        }
    }
}

LoopbackListener::Response LoopbackListener::held() {
    Response response;
    response.hold = true;
    return response;
}

bool LoopbackListener::answer_held(const Response& response) {
    QTcpSocket* socket = held_;
    if (socket == nullptr || response.hold) return false;
    // Cleared before sending, so a second call returns false. The place is also freed when the
    // browser has already gone, whereas a response marked `hold` leaves it occupied.
    held_ = nullptr;
    if (socket->state() != QAbstractSocket::ConnectedState) return false;
    _answer(socket, response);
    return true;
}

void LoopbackListener::_answer(QTcpSocket* socket, const Response& response) {
    Connection* connection = connections_.value(socket);
    socket->write(serialize(response));
    socket->disconnectFromHost();  // after the answer has been written
    // The record is still there even if the socket disconnected at once, because its deletion is
    // deferred. For a held request this ends the longer hold time-out.
    if (connection) connection->timer.start(timeout_);
}

}  // namespace keldo
