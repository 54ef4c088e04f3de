#pragma once

// The classic left-hand panel: title, page buttons, the signed-in user with a downloaded
// avatar, and the administrator state. The main window keeps it hidden but in step.

#include <QFrame>
#include <QMap>
#include <QString>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;

namespace keldo {

class AvatarLabel;

class Sidebar : public QFrame {
    Q_OBJECT

public:
    // One button per (page id, label), top to bottom; the first starts active.
    explicit Sidebar(const std::vector<std::pair<QString, QString>>& pages,
                     QWidget* parent = nullptr);
    ~Sidebar() override;

    void set_active(const QString& page_id);
    void set_admin_status(bool is_admin);
    void set_accent(const QString& accent);
    void set_user(const QString& display_name, const QString& username = QString(),
                  const QString& avatar_url = QString());
    // Back to the form with nobody signed in.
    void show_guest();

    // Ends a running avatar download at once; its picture is never shown.
    void _stop_avatar_thread();

    QPushButton* button(const QString& page_id) const { return buttons_.value(page_id); }
    QString active_page() const;
    QLabel* name_label() const { return name_; }
    QLabel* subline_label() const { return sub_; }
    AvatarLabel* avatar_label() const { return avatar_; }
    QLabel* admin_label() const { return admin_; }
    QLabel* logo_label() const { return logo_; }
    bool avatar_download_running() const;

signals:
    void page_changed(const QString& page_id);
    // After a download ended, whatever its outcome.
    void avatar_done(bool picture_shown);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void _on_click(const QString& page_id);
    // The user's lines and the rights line in the current language.
    void _show_texts();
    void _set_letter_avatar(const QString& letter);

    QMap<QString, QPushButton*> buttons_;
    // Kept as state, so a language change shows them again in the new language.
    bool guest_ = true;
    QString user_name_;
    QString user_handle_;
    int admin_state_ = -1;  // -1 not told yet, 0 standard user, 1 administrator
    QLabel* logo_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* sub_ = nullptr;
    AvatarLabel* avatar_ = nullptr;
    QLabel* admin_ = nullptr;
};

}  // namespace keldo
