#pragma once

// An on/off switch: a rounded track with a knob that sits on the right when on and on the
// left when off, so the side says the state whatever the colours. Its colours come from the
// style sheet (qproperty-trackOn and the rest), so it follows the theme.

#include <QCheckBox>
#include <QColor>

namespace keldo {

class ToggleSwitch : public QCheckBox {
    Q_OBJECT
    Q_PROPERTY(QColor trackOn MEMBER track_on_ NOTIFY colors_changed)
    Q_PROPERTY(QColor trackOff MEMBER track_off_ NOTIFY colors_changed)
    Q_PROPERTY(QColor knob MEMBER knob_ NOTIFY colors_changed)
    Q_PROPERTY(QColor knobOff MEMBER knob_off_ NOTIFY colors_changed)
    Q_PROPERTY(QColor outline MEMBER outline_ NOTIFY colors_changed)
    Q_PROPERTY(QColor focusRing MEMBER focus_ring_ NOTIFY colors_changed)

public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Where the knob's centre is drawn, for checking which side it shows.
    QPointF knob_centre() const;

signals:
    void colors_changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QRectF _track() const;

    QColor track_on_{QStringLiteral("#3B82F6")};
    QColor track_off_{QStringLiteral("#3A3A3A")};
    QColor knob_{Qt::white};
    QColor knob_off_{QStringLiteral("#F5F5F5")};
    QColor outline_{QStringLiteral("#8A8A8A")};
    QColor focus_ring_{QStringLiteral("#3B82F6")};
};

}  // namespace keldo
