#pragma once

// A circular avatar: a letter on a coloured disc at once, replaced by a downloaded picture
// when one arrives.

#include <QLabel>
#include <QPixmap>
#include <QPointer>

namespace keldo {

class AvatarLoader;

// A size x size picture with a transparent background, the given picture covering a circle
// cut from its centre.
QPixmap make_circular(const QPixmap& picture, int size);

// The first letter or digit of a name, "?" when it has none.
QString avatar_letter(const QString& name);

// The handle shown under a name: "@" and the user name in lower case without blanks (a name
// typed at the login, "Grace Hopper", becomes "@gracehopper"); empty for an empty name.
QString user_handle(const QString& username);

class AvatarLabel : public QLabel {
    Q_OBJECT

public:
    explicit AvatarLabel(int size = 40, QWidget* parent = nullptr);
    ~AvatarLabel() override;

    void set_letter(const QString& letter);
    void load_url(const QString& url, const QString& fallback_letter = QStringLiteral("?"));
    // Ends a running download at once; its picture is never shown.
    void stop_loading() { _stop(); }
    // The user agent and time-out of later downloads (by default those of the profile pages).
    void set_download(const QByteArray& user_agent, int timeout_ms);

    int avatar_size() const { return size_; }
    bool shows_picture() const { return showing_picture_; }
    bool is_loading() const;

signals:
    // After a download ended, whatever its outcome (the picture shown or the letter kept).
    void load_done(bool picture_shown);

private:
    void _on_data(const QByteArray& data);
    void _on_fail();
    void _stop();

    int size_;
    QByteArray user_agent_;
    int timeout_ms_;
    bool showing_picture_ = false;
    quint64 generation_ = 0;
    QPointer<AvatarLoader> download_;
};

}  // namespace keldo
