#pragma once

// The floating chip in the main window's lower left corner with the signed-in user (or the
// guest form when nobody is signed in).

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace keldo {

class AvatarLabel;

class ProfileChip : public QFrame {
    Q_OBJECT

public:
    explicit ProfileChip(QWidget* parent = nullptr);

    void set_user(const QString& name, const QString& username = QString(),
                  const QString& avatar_url = QString());
    // Back to the form with nobody signed in.
    void show_guest();

    QString name_text() const;
    QString subline_text() const;
    AvatarLabel* avatar() const { return avatar_; }

private:
    // The two lines in the current language; the width follows them.
    void _show_texts();

    // Kept as state, so a language change shows them again in the new language.
    bool guest_ = true;
    QString user_name_;
    QString user_handle_;
    AvatarLabel* avatar_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* sub_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};

}  // namespace keldo
