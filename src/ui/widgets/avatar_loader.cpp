#include "ui/widgets/avatar_loader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <mutex>
#include <utility>

namespace keldo {

namespace {

std::mutex& fetch_mutex() {
    static std::mutex m;
    return m;
}

AvatarLoader::FetchFunction& fetch_slot() {
    static AvatarLoader::FetchFunction fetch;
    return fetch;
}

}  // namespace

AvatarLoader::AvatarLoader(QString url, QByteArray user_agent, int timeout_ms, QObject* parent)
    : QObject(parent),
      url_(std::move(url)),
      user_agent_(std::move(user_agent)),
      timeout_ms_(timeout_ms) {}

bool AvatarLoader::is_allowed_url(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme() == QLatin1String("https") &&
           !parsed.host().isEmpty();
}

void AvatarLoader::set_fetch_function(FetchFunction fetch) {
    std::lock_guard lock(fetch_mutex());
    fetch_slot() = std::move(fetch);
}

void AvatarLoader::run() {
    if (!is_allowed_url(url_)) {
        emit failed();
        return;
    }
    FetchFunction fetch;
    {
        std::lock_guard lock(fetch_mutex());
        fetch = fetch_slot();
    }
    if (fetch) {
        const std::optional<QByteArray> body = fetch(url_, user_agent_, timeout_ms_);
        if (body && body->size() <= kMaxBytes) {
            emit finished(*body);
        } else {
            emit failed();
        }
        return;
    }
    _fetch_from_network();
}

// Asynchronous on this thread's event loop, so a request to end the thread is honoured at
// once instead of after the time-out.
void AvatarLoader::_fetch_from_network() {
    auto* network = new QNetworkAccessManager(this);
    QNetworkRequest request{QUrl(url_)};
    request.setHeader(QNetworkRequest::UserAgentHeader, user_agent_);
    request.setTransferTimeout(timeout_ms_);
    // Redirects may move between https hosts but never down to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkReply* reply = network->get(request);
    // The transfer time-out only catches silence; a server that trickles bytes would keep
    // the download alive for ever, so the whole request also has a deadline.
    QTimer::singleShot(timeout_ms_, reply, [reply] {
        if (reply->isRunning()) reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxBytes || total > kMaxBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300 ||
            reply->url().scheme() != QLatin1String("https")) {
            emit failed();
            return;
        }
        const QByteArray body = reply->readAll();
        if (body.size() > kMaxBytes) {
            emit failed();
            return;
        }
        emit finished(body);
    });
}

QThread* start_avatar_download(const QString& url, const QByteArray& user_agent, int timeout_ms,
                               QObject* context, std::function<void(const QByteArray&)> on_data,
                               std::function<void()> on_fail) {
    auto* thread = new QThread;
    auto* worker = new AvatarLoader(url, user_agent, timeout_ms);
    worker->moveToThread(thread);
    QObject::connect(thread, &QThread::started, worker, &AvatarLoader::run);
    // Direct: ends the loader's thread from within it, without a trip through another thread.
    QObject::connect(worker, &AvatarLoader::finished, thread, &QThread::quit, Qt::DirectConnection);
    QObject::connect(worker, &AvatarLoader::failed, thread, &QThread::quit, Qt::DirectConnection);
    QObject::connect(worker, &AvatarLoader::finished, context, std::move(on_data));
    QObject::connect(worker, &AvatarLoader::failed, context, std::move(on_fail));
    QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return thread;
}

}  // namespace keldo
