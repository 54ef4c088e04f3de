#pragma once

// A text-less bottom-bar button whose icon is painted from a few vector strokes.

#include <QColor>
#include <QPushButton>

namespace keldo {

class IconButton : public QPushButton {
    Q_OBJECT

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
};

}  // namespace keldo
