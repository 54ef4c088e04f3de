#pragma once

// Toast notifications stacked at the top centre of a window. Mouse events pass through the
// stack to the page below.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "ui/widgets/notification_banner.h"

class QWidget;

namespace keldo {

class NotificationManager : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultDurationMs = 3500;

    explicit NotificationManager(QWidget* parent);

    void show(const QString& message, const QString& level = QStringLiteral("info"),
              int duration_ms = kDefaultDurationMs);

    // Places the stacking area below the window's top bar; call on every resize.
    void _reposition();
    void _drop(NotificationBanner* banner);

    QWidget* container() const { return container_; }
    // The banners shown now, oldest first.
    QList<NotificationBanner*> notifications() const;

private:
    QPointer<QWidget> parent_;
    QPointer<QWidget> container_;
    QList<QPointer<NotificationBanner>> _notifications;
};

}  // namespace keldo
