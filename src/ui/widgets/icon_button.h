#pragma once

// A text-less bottom-bar button whose icon is painted from a few vector strokes.

#include <QColor>
#include <QPushButton>

namespace keldo {

class IconButton : public QPushButton {
    Q_OBJECT
    // The theme sheet sets the icon's colours, so it reads on light and dark bars.
    Q_PROPERTY(QColor iconColor MEMBER icon_color_)
    Q_PROPERTY(QColor iconHover MEMBER icon_hover_)
    Q_PROPERTY(QColor iconActive MEMBER icon_active_)
    Q_PROPERTY(QColor focusRing MEMBER focus_ring_)

public:
    IconButton(const QString& icon_id, const QString& tooltip, QWidget* parent = nullptr);

    const QString& icon_id() const { return icon_id_; }
    bool is_active() const;
    // The colour the icon is drawn in right now.
    QColor icon_color() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The look under the pointer follows the hover effects setting.
    void _apply_sheet();

    QString icon_id_;
    bool hovered_ = false;
    QColor icon_color_{QStringLiteral("#A3A3A3")};
    QColor icon_hover_{QStringLiteral("#E5E5E5")};
    QColor icon_active_{QStringLiteral("#FFFFFF")};
    QColor focus_ring_{QStringLiteral("#3B82F6")};
};

}  // namespace keldo
