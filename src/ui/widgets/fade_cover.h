#pragma once

// A cover over a widget that fades away, so that what is under it appears out of a plain
// colour: the look of fading the widget in over that colour, at the cost of one translucent
// fill per frame. It holds no picture of what it covers, and the mouse and the keyboard reach
// the covered widget through it as though it were not there.

#include <QColor>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

namespace keldo {

class FadeCover : public QWidget {
    Q_OBJECT
    // How much of the covered widget shows: 0 covered in full, 1 not covered.
    Q_PROPERTY(qreal revealed READ revealed WRITE set_revealed)

public:
    // Made as a child of `covered`, whose size it follows; hidden until a fade starts.
    explicit FadeCover(QWidget* covered);

    // Covers the widget at once in `colour` and reveals it over `ms` milliseconds, easing
    // out; a fade still running stops first. The animation is a new one for each fade and
    // deletes itself when it stops.
    QPropertyAnimation* start(const QColor& colour, int ms);
    // Takes the cover away at once.
    void stop();
    bool running() const;

    qreal revealed() const { return revealed_; }
    void set_revealed(qreal revealed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
    qreal revealed_ = 1.0;
    QPointer<QPropertyAnimation> animation_;
};

}  // namespace keldo
