#pragma once

// Downloads one avatar picture without a thread of its own: the network manager is
// asynchronous already, so the download runs on the event loop of the thread that starts it.
// Only https addresses are fetched: the picture comes from an address stored in a session
// file, and a plain http fetch would let anyone on the network see or swap it.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "platform/replaceable.h"

class QNetworkReply;

namespace keldo {

class AvatarLoader : public QObject {
    Q_OBJECT

public:
    // Pictures larger than this are refused rather than held in memory.
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

    static bool is_allowed_url(const QString& url);

    // Replaces the network fetch (tests, through ScopedAvatarFetch). It runs in the
    // background and blocks there until it has an answer; nullopt means failure.
    using FetchFunction = std::function<std::optional<QByteArray>(
        const QString& url, const QByteArray& user_agent, int timeout_ms)>;

    // The download lives as `context`'s child: it ends, unheard, when `context` is destroyed.
    AvatarLoader(QString url, QByteArray user_agent, int timeout_ms, QObject* context);

    // Starts the fetch; `finished` or `failed` follows once, unless the loader is aborted.
    void run();
    // Ends the download at once; neither signal follows. The loader deletes itself.
    void abort();
    bool running() const { return running_; }

signals:
    void finished(const QByteArray& data);
    void failed();

private:
    void _fetch_from_network();
    void _end(const std::optional<QByteArray>& body);

    QString url_;
    QByteArray user_agent_;
    int timeout_ms_;
    bool running_ = false;
    QPointer<QNetworkReply> reply_;
};

// Starts one download and returns it. `on_data` or `on_fail` runs on `context`'s thread,
// never after `context` is gone; the loader deletes itself when it ends.
AvatarLoader* start_avatar_download(const QString& url, const QByteArray& user_agent,
                                    int timeout_ms, QObject* context,
                                    std::function<void(const QByteArray&)> on_data,
                                    std::function<void()> on_fail);

// Where the fetch function lives; empty (the default) means the network.
platform::Replaceable<AvatarLoader::FetchFunction>& avatar_fetch_slot();

// Installs a fetch function for the life of the guard.
class ScopedAvatarFetch
    : public platform::ScopedBackend<AvatarLoader::FetchFunction, &avatar_fetch_slot> {
public:
    explicit ScopedAvatarFetch(AvatarLoader::FetchFunction fetch)
        : ScopedBackend(std::make_shared<AvatarLoader::FetchFunction>(std::move(fetch))) {}
};

}  // namespace keldo
