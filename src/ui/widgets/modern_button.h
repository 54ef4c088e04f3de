#pragma once

// The push button of the interface in three kinds (primary, secondary, danger), chosen by
// object name so the style sheet colours it.

#include <QPushButton>

class QPropertyAnimation;

namespace keldo {

class ModernButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(qreal scale READ get_scale WRITE set_scale)

public:
    explicit ModernButton(const QString& text = QString(), QWidget* parent = nullptr,
                          bool primary = true, bool danger = false);

    qreal get_scale() const { return scale_; }
    void set_scale(qreal value);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void _animate_to(qreal target);

    qreal scale_ = 1.0;
    QPropertyAnimation* anim_ = nullptr;
};

}  // namespace keldo
