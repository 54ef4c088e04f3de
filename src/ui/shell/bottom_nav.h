#pragma once

// The floating bottom bar of icon buttons, one per page, that selects the main window's pages.

#include <QFrame>
#include <QMap>
#include <QString>
#include <vector>

namespace keldo {

class IconButton;

struct NavItem {
    QString page_id;
    QString icon_id;
    QString tooltip;
};

class BottomNav : public QFrame {
    Q_OBJECT

public:
    // One button per item, left to right; the first starts active.
    explicit BottomNav(const std::vector<NavItem>& items, QWidget* parent = nullptr);

    // Marks exactly the button of that id active; an unknown id leaves none active.
    void set_active(const QString& page_id);

    IconButton* button(const QString& page_id) const { return buttons_.value(page_id); }
    // The page id of the active button, empty when none is.
    QString active_page() const;

signals:
    void page_changed(const QString& page_id);

private:
    void _click(const QString& page_id);

    QMap<QString, IconButton*> buttons_;
};

}  // namespace keldo
