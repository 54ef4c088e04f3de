#include "ui/widgets/avatar_loader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <utility>

#include "ui/support/background.h"

namespace keldo {

namespace {

QNetworkAccessManager& network() {
    // One manager for the interface thread's downloads: it keeps connections and TLS
    // sessions for the next picture.
    static QNetworkAccessManager* manager = new QNetworkAccessManager;
    return *manager;
}

}  // namespace

AvatarLoader::AvatarLoader(QString url, QByteArray user_agent, int timeout_ms, QObject* context)
    : QObject(context),
      url_(std::move(url)),
      user_agent_(std::move(user_agent)),
      timeout_ms_(timeout_ms) {}

bool AvatarLoader::is_allowed_url(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme() == QLatin1String("https") &&
           !parsed.host().isEmpty();
}

platform::Replaceable<AvatarLoader::FetchFunction>& avatar_fetch_slot() {
    static platform::Replaceable<AvatarLoader::FetchFunction> slot(
        [] { return std::shared_ptr<AvatarLoader::FetchFunction>(); });
    return slot;
}

void AvatarLoader::run() {
    if (running_) return;
    running_ = true;
    if (!is_allowed_url(url_)) {
        // Reported from the event loop, as every other outcome is.
        QTimer::singleShot(0, this, [this] { _end(std::nullopt); });
        return;
    }
    const std::shared_ptr<FetchFunction> fetch = avatar_fetch_slot().current();
    if (fetch && *fetch) {
        run_in_background(
            this,
            [fetch, url = url_, agent = user_agent_, timeout = timeout_ms_] {
                return (*fetch)(url, agent, timeout);
            },
            [this](const std::optional<QByteArray>& body) { _end(body); },
            [this](const QString&) { _end(std::nullopt); });
        return;
    }
    _fetch_from_network();
}

void AvatarLoader::_fetch_from_network() {
    QNetworkRequest request{QUrl(url_)};
    request.setHeader(QNetworkRequest::UserAgentHeader, user_agent_);
    request.setTransferTimeout(timeout_ms_);
    // Redirects may move between https hosts but never down to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkReply* reply = network().get(request);
    reply_ = reply;
    // Owned here, so aborting or destroying the loader ends the request with it.
    reply->setParent(this);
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
            _end(std::nullopt);
            return;
        }
        _end(reply->readAll());
    });
}

void AvatarLoader::_end(const std::optional<QByteArray>& body) {
    if (!running_) return;
    running_ = false;
    if (body && body->size() <= kMaxBytes) {
        emit finished(*body);
    } else {
        emit failed();
    }
    deleteLater();
}

void AvatarLoader::abort() {
    if (!running_) return;
    running_ = false;
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
    deleteLater();
}

AvatarLoader* start_avatar_download(const QString& url, const QByteArray& user_agent,
                                    int timeout_ms, QObject* context,
                                    std::function<void(const QByteArray&)> on_data,
                                    std::function<void()> on_fail) {
    auto* loader = new AvatarLoader(url, user_agent, timeout_ms, context);
    QObject::connect(loader, &AvatarLoader::finished, context, std::move(on_data));
    QObject::connect(loader, &AvatarLoader::failed, context, std::move(on_fail));
    loader->run();
    return loader;
}

}  // namespace keldo
