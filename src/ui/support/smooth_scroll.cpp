/*
 * Turns wheel steps over a scroll area into a short animation of its vertical scroll bar. An
 * application-wide filter sees the wheel events, works out a target and starts a glide that is
 * stored as a named child of the bar, so later steps find and reuse it.
 */
#include "ui/support/smooth_scroll.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QEasingCurve>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

#include "ui/support/interface_effects.h"

namespace keldo {

namespace {

const char* const kGlideName = "SmoothScrollGlide";

QPropertyAnimation* glide_of(const QScrollBar* bar) {
    return bar->findChild<QPropertyAnimation*>(QLatin1String(kGlideName),
                                               Qt::FindDirectChildrenOnly);
}

class SmoothScrollFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel || !interface_effects().smooth_scroll()) {
            return false;
        }
        auto* viewport = qobject_cast<QWidget*>(watched);
        auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
        // Only the page's own scrolling; the controls inside keep their wheel behaviour.
        if (area == nullptr || area->viewport() != viewport) return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int notches = wheel->angleDelta().y();
        // Left to Qt: touchpad pixel steps, purely horizontal steps, and wheel use with Ctrl or
        // Shift held.
        if (!wheel->pixelDelta().isNull() || notches == 0 ||
            wheel->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) {
            return false;
        }
        QScrollBar* bar = area->verticalScrollBar();
        if (bar->maximum() <= bar->minimum()) return false;

        // The distance Qt itself would scroll, at most one page.
        const int lines = QApplication::wheelScrollLines();
        // With 3 lines, a single step of 20 and one notch of 120 this gives 60; a finer step of 40
        // gives 20. The product is formed in long long so it cannot overflow int before the
        // division.
        int distance = static_cast<int>(static_cast<long long>(lines) * bar->singleStep() *
                                        std::abs(notches) / 120);
        distance = std::clamp(distance, 1, std::max(1, bar->pageStep()));
        const int direction = notches > 0 ? -1 : 1;
        // Counts from the running glide's target, not the current position, so quick steps add up:
        // at 130 on the way to 160, another 60 down leads to 220, not 190.
        const int target = std::clamp(smooth_scroll_target(bar) + direction * distance,
                                      bar->minimum(), bar->maximum());

        QPropertyAnimation* glide = glide_of(bar);
        if (glide == nullptr) {
            glide = new QPropertyAnimation(bar, "value", bar);
            glide->setObjectName(QLatin1String(kGlideName));
            glide->setDuration(kSmoothScrollMs);
            glide->setEasingCurve(QEasingCurve::OutCubic);
        }
        // The target must be read before this stop, since a stopped glide no longer reports its
        // end value.
        glide->stop();
        glide->setStartValue(bar->value());
        glide->setEndValue(target);
        glide->start();
        wheel->accept();
        // Ends delivery here; otherwise the scroll area would also make its own jump.
        return true;
    }
};

}  // namespace

int smooth_scroll_target(const QScrollBar* bar) {
    const QPropertyAnimation* glide = glide_of(bar);
    if (glide != nullptr && glide->state() == QAbstractAnimation::Running) {
        return glide->endValue().toInt();
    }
    return bar->value();
}

void install_smooth_scrolling() {
    static QPointer<QObject> installed;
    if (installed || QCoreApplication::instance() == nullptr) return;
    installed = new SmoothScrollFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

}  // namespace keldo
