#include "ui/widgets/fade_cover.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace keldo {

FadeCover::FadeCover(QWidget* covered) : QWidget(covered) {
    // Clicks, hover and the wheel go to the widget under the cover, and it never holds the
    // keyboard focus: the new page is usable from its first frame.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // The window's style sheet paints every widget's background; the cover paints only its
    // own fill.
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
    covered->installEventFilter(this);
}

QPropertyAnimation* FadeCover::start(const QColor& colour, int ms) {
    stop();
    colour_ = colour;
    revealed_ = 0.0;
    setGeometry(parentWidget()->rect());
    raise();
    show();

    auto* anim = new QPropertyAnimation(this, "revealed", this);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    anim->setDuration(std::max(0, ms));
    connect(anim, &QPropertyAnimation::finished, this, &FadeCover::stop);
    animation_ = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
    return anim;
}

void FadeCover::stop() {
    if (animation_) {
        // Stopping deletes it; the pointer is cleared first so the finished signal of an
        // animation that ends this way cannot come back here.
        QPropertyAnimation* anim = animation_;
        animation_ = nullptr;
        anim->stop();
    }
    revealed_ = 1.0;
    hide();
}

bool FadeCover::running() const {
    return animation_ != nullptr && !isHidden();
}

void FadeCover::set_revealed(qreal revealed) {
    revealed_ = std::clamp(revealed, 0.0, 1.0);
    update();
}

bool FadeCover::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden()) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void FadeCover::paintEvent(QPaintEvent* event) {
    if (revealed_ >= 1.0 || !colour_.isValid()) return;
    QColor fill = colour_;
    fill.setAlphaF(static_cast<float>(colour_.alphaF() * (1.0 - revealed_)));
    QPainter painter(this);
    painter.fillRect(event->rect(), fill);
}

}  // namespace keldo
