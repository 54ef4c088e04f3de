#pragma once

// The prompt shown to a user without administrator rights: most tweaks need them, so it
// offers to go on with limited features or to restart the program elevated. It speaks the
// language of the user's system (English, German, French or Spanish), not the program's
// language setting. It does not test the rights itself: callers show it only without them.

#include <QDialog>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace keldo {

struct AdminDialogTexts {
    QString title;
    QString body;
    QString continue_text;
    QString restart;
    QString hint;
    // The hint where the system cannot restart the program elevated (no restart button then).
    QString no_elevation;
};

// The texts for a language code; any code but "de", "fr" and "es" gives the English ones.
const AdminDialogTexts& admin_dialog_strings(const QString& language);

// The language of the user's system: "de", "fr", "es" or "en".
QString _lang();

// The red shield on a tinted square, 44 x 44.
class ShieldIcon : public QWidget {
    Q_OBJECT

public:
    explicit ShieldIcon(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class AdminDialog : public QDialog {
    Q_OBJECT

public:
    // Delay between closing on the restart button and asking for the elevated restart, so the
    // dialog is gone from the screen first.
    static constexpr int kRestartDelayMs = 80;

    explicit AdminDialog(QWidget* parent = nullptr, const QString& language = _lang());

    // True once the restart button was chosen.
    bool restart_chosen() const { return restart_chosen_; }

    QPushButton* close_button() const { return close_btn_; }
    QPushButton* continue_button() const { return continue_btn_; }
    QPushButton* restart_button() const { return restart_btn_; }
    QLabel* title_label() const { return title_; }
    QLabel* body_label() const { return body_; }
    QLabel* hint_label() const { return hint_; }

private:
    void _on_restart();

    bool restart_chosen_ = false;
    QLabel* title_ = nullptr;
    QLabel* body_ = nullptr;
    QLabel* hint_ = nullptr;
    QPushButton* close_btn_ = nullptr;
    QPushButton* continue_btn_ = nullptr;
    QPushButton* restart_btn_ = nullptr;
};

// Shows the dialog modally over `parent`'s window and returns true when the user chose the
// restart. The elevation request follows 80 ms later from the event loop, after this has
// returned; it is refused while tweaks are being applied, since the restart ends this process.
bool show_admin_dialog(QWidget* parent = nullptr);

// The elevation request made after the restart button: refused with a warning box while a
// page of the program runs work that must not be cut off; otherwise request_admin.
void request_restart_as_admin();

// Makes the dialog the program's administrator prompt (the window's button and its start-up
// check, the welcome screen).
void install_admin_dialog();

}  // namespace keldo
