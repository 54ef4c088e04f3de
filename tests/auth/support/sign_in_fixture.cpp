#include "support/sign_in_fixture.h"

#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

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

int free_port() {
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.serverPort();
}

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
        socket.write(chunk.data(), static_cast<qint64>(chunk.size()));
        socket.waitForBytesWritten(1000);
        QThread::msleep(2);  // so that the chunks travel as separate segments
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < deadline) {
        if (socket.state() == QAbstractSocket::UnconnectedState) break;
        socket.waitForReadyRead(50);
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
