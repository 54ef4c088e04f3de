#pragma once

// The short-lived HTTP listener that receives the browser's redirect at the end of a sign-in.
// It listens on 127.0.0.1 only and serves every connection at once, so nothing that connects
// (a browser's preconnect, a favicon request, a stray local program) can hold up the one
// request that matters:
// - a request is read until the end of its header, however its bytes are split; a header
//   longer than http::kMaxHeaderBytes gets 431;
// - a connection that has not sent a whole header within the connection time-out is dropped;
// - a header that is not well-formed HTTP gets 400, a method other than GET 405;
// - well-formed GET requests go to the handler, whose answer is sent;
// and every connection is closed after one answer. It logs nothing: request addresses carry
// the authorization code. Lives on, and is used from, one thread with an event loop.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

#include "auth/http_request.h"

class QTcpServer;
class QTcpSocket;

namespace keldo {

class LoopbackListener : public QObject {
public:
    struct Response {
        int status = 404;
        QByteArray content_type;  // empty for no body
        QByteArray body;
    };
    using Handler = std::function<Response(const http::Request&)>;

    explicit LoopbackListener(Handler handler, QObject* parent = nullptr);
    ~LoopbackListener() override;

    void set_connection_timeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    // Called whenever a connection has gone (to wait for answers to be delivered).
    void set_connection_closed_callback(std::function<void()> callback) {
        connection_closed_ = std::move(callback);
    }

    // Binds 127.0.0.1:`port`. On failure returns false with the system's text in `error`.
    bool listen(quint16 port, QString* error);
    quint16 port() const;

    // Accepts no more connections and drops those that have not been answered; answers already
    // being written are finished (see open_connections).
    void close();
    int open_connections() const { return static_cast<int>(connections_.size()); }

    // The whole answer as it goes on the wire.
    static QByteArray serialize(const Response& response);

private:
    void _accept();
    void _read(QTcpSocket* socket);
    void _answer(QTcpSocket* socket, const Response& response);

    Handler handler_;
    std::function<void()> connection_closed_;
    QTcpServer* server_;
    std::chrono::milliseconds timeout_{std::chrono::seconds(5)};
    class Connection;
    QHash<QTcpSocket*, Connection*> connections_;
    bool closed_ = false;
};

}  // namespace keldo
