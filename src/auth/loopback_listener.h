#pragma once

// The short-lived HTTP listener that receives the browser's redirect at the end of a sign-in.
// It listens on 127.0.0.1 only and serves every connection at once, so nothing that connects
// (a browser's preconnect, a favicon request, a stray local program) can hold up the one
// request that matters:
// - a request is read until the end of its header, however its bytes are split; a header
//   longer than http::kMaxHeaderBytes gets 431;
// - a connection that has not sent a whole header within the connection time-out is dropped;
// - a header that is not well-formed HTTP gets 400, a method other than GET 405;
// - well-formed GET requests go to the handler, whose answer is sent (or, for one request,
//   held until answer_held: the browser waits for the outcome of what its request started);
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
        bool hold = false;  // see held()
    };
    using Handler = std::function<Response(const http::Request&)>;

    explicit LoopbackListener(Handler handler, QObject* parent = nullptr);
    ~LoopbackListener() override;

    void set_connection_timeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    // How long a held request waits for its answer before its connection is dropped.
    void set_hold_timeout(std::chrono::milliseconds timeout) { hold_timeout_ = timeout; }

    // What a handler returns to answer its request later, with answer_held. One request is
    // held at a time; a handler that holds a second one gets 409 sent for it instead.
    static Response held();
    // Sends `response` to the held request, if one is held and still connected; true if sent.
    bool answer_held(const Response& response);
    // Called whenever a connection has gone (to wait for answers to be delivered).
    void set_connection_closed_callback(std::function<void()> callback) {
        connection_closed_ = std::move(callback);
    }

    // Binds 127.0.0.1:`port`. On failure returns false with the system's text in `error`.
    bool listen(quint16 port, QString* error);
    quint16 port() const;

    // Accepts no more connections and drops those whose request was not taken; answers already
    // being written are finished, and a held request still gets its answer (see
    // open_connections).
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
    std::chrono::milliseconds hold_timeout_{std::chrono::seconds(40)};
    QTcpSocket* held_ = nullptr;  // cleared when its connection goes
    class Connection;
    QHash<QTcpSocket*, Connection*> connections_;
    bool closed_ = false;
};

}  // namespace keldo
