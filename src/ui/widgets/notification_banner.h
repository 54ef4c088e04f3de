#pragma once

// One toast message: an icon and a wrapped text on a level-coloured frame, faded in and out.
// The colours come from the window's sheet (`#NotificationBanner[level=...]`).

#include <QFrame>
#include <QString>
#include <functional>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;

namespace keldo {

// The mark shown for a level; any text other than the four levels is shown as "info".
QString notification_icon(const QString& level);

class NotificationBanner : public QFrame {
    Q_OBJECT

public:
    static constexpr int kFadeMs = 220;

    explicit NotificationBanner(const QString& message,
                                const QString& level = QStringLiteral("info"),
                                QWidget* parent = nullptr);

    void fade_in();
    void fade_out(std::function<void()> finished_callback = {});

    QGraphicsOpacityEffect* opacity_effect() const { return opacity_effect_; }
    // The message as given, and the text the banner shows for it.
    QString message() const;
    QString shown_text() const;
    QString icon_text() const;
    // The level as shown ("info" for an unknown one).
    const QString& level() const { return level_; }

private:
    // As wide as the text wants within the banner's limits, and as tall as the wrapped text
    // then needs: a wrapped line is never cut.
    void _fit_text();

    QString level_;
    QString message_;
    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
    QGraphicsOpacityEffect* opacity_effect_ = nullptr;
    QPropertyAnimation* fade_ = nullptr;
};

}  // namespace keldo
