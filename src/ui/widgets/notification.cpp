/*
 * Shows timed banners in a see-through container laid over the parent widget. Each banner is
 * listed, faded in, and given a timer that fades it out and then hands it to _drop for removal.
 * The container and banners are held through QPointer, since the window may destroy them first.
 */
#include "ui/widgets/notification.h"

#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace keldo {

namespace {

constexpr int kMaxWidth = 480;
constexpr int kTopOffset = 56;  // just below the main window's top bar
constexpr int kAreaHeight = 280;

}  // namespace

NotificationManager::NotificationManager(QWidget* parent) : QObject(parent), parent_(parent) {
    container_ = new QWidget(parent);
    // Clicks go through the stack to the page below; banners cannot be clicked.
    container_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    auto* column = new QVBoxLayout(container_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    container_->raise();
    _reposition();
}

void NotificationManager::_reposition() {
    if (!container_) return;
    const int w = parent_ ? parent_->width() : 400;
    const int x = std::max(0, (w - kMaxWidth) / 2);
    // A parent 1000 wide gives x 260 and the full 480; one 400 wide gives x 0 and 360.
    const int width = std::max(0, std::min(kMaxWidth, w - 40));
    container_->setGeometry(x, kTopOffset, width, kAreaHeight);
    container_->raise();
}

void NotificationManager::show(const QString& message, const QString& level, int duration_ms) {
    if (!container_) return;  // the window is already gone
    _reposition();

    auto* banner = new NotificationBanner(message, level, container_);
    container_->layout()->addWidget(banner);
    static_cast<QVBoxLayout*>(container_->layout())->setAlignment(banner, Qt::AlignHCenter);
    _notifications.append(banner);

    banner->show();
    banner->fade_in();
    container_->show();
    container_->raise();

    // The callbacks are bound to the banner, not to the manager, so they may run after the manager
    // has gone.
    QPointer<NotificationManager> self(this);
    // The timer is bound to the banner, so it never fires for a banner already deleted.
    QTimer::singleShot(std::max(0, duration_ms), banner, [self, banner] {
        banner->fade_out([self, banner] {
            if (self) self->_drop(banner);
        });
    });
}

void NotificationManager::_drop(NotificationBanner* banner) {
    if (!banner) return;
    _notifications.removeAll(banner);
    // Entries whose banner was destroyed elsewhere have turned null and are swept out here.
    _notifications.removeAll(nullptr);
    if (container_ && container_->layout()) container_->layout()->removeWidget(banner);
    banner->hide();
    // Deletion must wait for the event loop: with fades off, fade_out calls back directly, so the
    // banner's own method is still running here.
    banner->deleteLater();
}

QList<NotificationBanner*> NotificationManager::notifications() const {
    QList<NotificationBanner*> out;
    for (const auto& banner : _notifications) {
        if (banner) out.append(banner.data());
    }
    return out;
}

}  // namespace keldo
