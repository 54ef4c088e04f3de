#include "support/sign_in_fixture.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#ifdef __linux__
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#endif

namespace keldo::testing {

FakeBrowser::FakeBrowser(Mode mode) : mode_(mode) {}

bool FakeBrowser::open(const std::string& url) {
    {
        std::lock_guard lock(mutex_);
        opened_.push_back(url);
    }
    if (mode_ == Mode::Record) return true;
    QMetaObject::invokeMethod(
        &context_,
        [this, url] {
            QNetworkReply* reply = manager_.get(QNetworkRequest(QUrl(QString::fromStdString(url))));
            QObject::connect(reply, &QNetworkReply::finished, &context_, [this, reply] {
                Page page;
                page.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                page.content_type = reply->rawHeader("Content-Type").toStdString();
                page.body = reply->readAll().toStdString();
                page.url = reply->url().toString().toStdString();
                reply->deleteLater();
                std::lock_guard lock(mutex_);
                page_ = page;
            });
        },
        Qt::QueuedConnection);
    return true;
}

std::vector<std::string> FakeBrowser::opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

std::optional<FakeBrowser::Page> FakeBrowser::page() const {
    std::lock_guard lock(mutex_);
    return page_;
}

std::function<void(const std::string&)> Outcomes::on_error() {
    return [this](const std::string& message) {
        std::lock_guard lock(mutex_);
        errors_.push_back(message);
        threads_.push_back(QThread::currentThread());
    };
}

bool Outcomes::wait(std::chrono::milliseconds timeout) {
    return wait_until([this] { return count() > 0; }, timeout);
}

int Outcomes::count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(users_.size() + errors_.size());
}

std::vector<User> Outcomes::users() const {
    std::lock_guard lock(mutex_);
    return users_;
}

std::vector<std::string> Outcomes::errors() const {
    std::lock_guard lock(mutex_);
    return errors_;
}

std::vector<QThread*> Outcomes::threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
}

#ifdef __linux__
// Ports handed out by the system for "any port" come from its ephemeral range, which a port
// released by one test process may be given to another at once. So the tests take theirs from
// below that range and claim each one across processes with an abstract local socket named
// after it, which the system releases when the process ends.
int free_port() {
    static std::mutex mutex;
    static int next = static_cast<int>(::getpid()) * 37;
    std::lock_guard lock(mutex);
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const int port = 20000 + (next++ % 12000);
        const int claim = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (claim < 0) break;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = "keldo-auth-tests-port-" + std::to_string(port);
        std::memcpy(address.sun_path + 1, name.data(), name.size());  // abstract: leading NUL
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (::bind(claim, reinterpret_cast<sockaddr*>(&address), length) != 0) {
            ::close(claim);
            continue;  // another test process has it
        }
        QTcpServer probe;
        if (!probe.listen(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(port))) {
            ::close(claim);
            continue;
        }
        return port;  // the claim stays open for the life of the process
    }
    return 0;
}
#else
int free_port() {
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.serverPort();
}
#endif

int RawAnswer::status() const {
    if (!bytes.starts_with("HTTP/1.1 ") || bytes.size() < 12) return 0;
    return std::stoi(bytes.substr(9, 3));
}

RawAnswer raw_exchange(int port, const std::vector<std::string>& chunks,
                       std::chrono::milliseconds wait) {
    RawAnswer answer;
    QTcpSocket socket;
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(port));
    if (!socket.waitForConnected(2000)) return answer;
    for (const std::string& chunk : chunks) {
        if (socket.state() != QAbstractSocket::ConnectedState) break;  // the listener gave up
        socket.write(chunk.data(), static_cast<qint64>(chunk.size()));
        socket.waitForBytesWritten(1000);
        QThread::msleep(2);  // so that the chunks travel as separate segments
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < deadline) {
        if (socket.state() == QAbstractSocket::UnconnectedState) break;
        // What arrived is taken at once: an answer the listener sends just before it resets the
        // connection (a refused request it did not read whole) is gone once the reset is in.
        if (socket.waitForReadyRead(5)) answer.bytes += socket.readAll().toStdString();
        // Serving the thread's events meanwhile: the answer to a callback waits for the token
        // exchange with the fake provider, which lives on this thread.
        QCoreApplication::processEvents();
        answer.bytes += socket.readAll().toStdString();
    }
    answer.bytes += socket.readAll().toStdString();
    answer.closed = socket.state() == QAbstractSocket::UnconnectedState;
    return answer;
}

std::string query_value(const std::string& url, const std::string& key) {
    const QUrlQuery query(QUrl(QString::fromStdString(url)));
    return query.queryItemValue(QString::fromStdString(key), QUrl::FullyDecoded).toStdString();
}

std::string query_of(const std::string& url) {
    const auto mark = url.find('?');
    return mark == std::string::npos ? std::string() : url.substr(mark + 1);
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return QTest::qWaitFor(condition, static_cast<int>(timeout.count()));
}

}  // namespace keldo::testing
