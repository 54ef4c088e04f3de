#pragma once

// Downloads one avatar picture on a worker thread. Only https addresses are fetched: the
// picture comes from an address stored in a session file, and a plain http fetch would let
// anyone on the network see or swap it.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>
#include <functional>
#include <optional>

namespace keldo {

class AvatarLoader : public QObject {
    Q_OBJECT

public:
    AvatarLoader(QString url, QByteArray user_agent, int timeout_ms, QObject* parent = nullptr);

    // Pictures larger than this are refused rather than held in memory.
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

    static bool is_allowed_url(const QString& url);

    // Replaces the network fetch (runs on the worker thread; nullopt means failure).
    using FetchFunction = std::function<std::optional<QByteArray>(
        const QString& url, const QByteArray& user_agent, int timeout_ms)>;
    static void set_fetch_function(FetchFunction fetch);

public slots:
    void run();

signals:
    void finished(const QByteArray& data);
    void failed();

private:
    void _fetch_from_network();

    QString url_;
    QByteArray user_agent_;
    int timeout_ms_;
};

// Starts one download on a thread of its own and returns that thread. `on_data` or `on_fail`
// runs on `context`'s thread, never after `context` is gone. The thread has no Qt parent and
// deletes itself (and its loader) when it ends, so one that outlives a wait is never destroyed
// while running.
QThread* start_avatar_download(const QString& url, const QByteArray& user_agent, int timeout_ms,
                               QObject* context, std::function<void(const QByteArray&)> on_data,
                               std::function<void()> on_fail);

// Installs a fetch function for the life of the guard.
class ScopedAvatarFetch {
public:
    explicit ScopedAvatarFetch(AvatarLoader::FetchFunction fetch) {
        AvatarLoader::set_fetch_function(std::move(fetch));
    }
    ~ScopedAvatarFetch() { AvatarLoader::set_fetch_function({}); }
    ScopedAvatarFetch(const ScopedAvatarFetch&) = delete;
    ScopedAvatarFetch& operator=(const ScopedAvatarFetch&) = delete;
};

}  // namespace keldo
