#pragma once

// The first screen of a start with the login on: a name (or e-mail address) to personalise
// the window, the Discord sign-in in the browser, or going on as a guest. A sign-in is stored
// in the session store and announced with login_success; the guest link announces skip_login
// and stores nothing. Nothing typed here is logged. The page's texts are English.

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "auth/discord_auth.h"
#include "auth/user.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QVariantAnimation;

namespace keldo {

class ConfigManager;
class SessionManager;

// The softly lit background behind the login page: the theme's window colour with a glow of
// its text colour (plain with the background effects off). The sheet sets both colours.
class AmbientBackground : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor base MEMBER base_)
    Q_PROPERTY(QColor light MEMBER light_)

public:
    explicit AmbientBackground(bool effects, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool effects_;
    QColor base_{Qt::black};
    QColor light_{Qt::white};
};

class LoginPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFadeMs = 400;
    // How long a status message is kept to its first line and its first characters.
    static constexpr int kStatusLimit = 160;

    enum class StatusLook { Neutral, Success, Error };

    // `session` may be null (nothing is stored then).
    LoginPage(ConfigManager& config, SessionManager* session, QWidget* parent = nullptr);
    ~LoginPage() override;

    // Starts the fade-in at once (start-up calls it right after showing the page).
    void start_intro();

    // The port of the Discord flow's loopback listener (its registered redirect's port).
    void set_discord_port(int port) { discord_port_ = port; }
    // In a copy run by another account than the desktop's owner, why the provider sign-in
    // is refused: what the owner signs in with is protected for them alone.
    void set_sign_in_refusal(const QString& text) { sign_in_refusal_ = text; }

    QComboBox* lang_combo() const { return lang_combo_; }
    QLineEdit* email_edit() const { return email_edit_; }
    QPushButton* login_btn() const { return login_btn_; }
    QPushButton* discord_btn() const { return discord_btn_; }
    // Shown while a Discord sign-in waits: ends it at once.
    QPushButton* cancel_btn() const { return cancel_btn_; }
    QLabel* guest_link() const { return guest_link_; }
    QLabel* status() const { return status_; }
    StatusLook status_look() const { return status_look_; }
    bool discord_running() const { return discord_running_; }

    void _local_login();
    void _start_discord();

signals:
    // A DiscordUser or a LocalUser, already stored in the session store.
    void login_success(const keldo::User& user);
    void skip_login();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _build();
    void _fade_in();
    void _on_lang(int index);
    void _on_discord_ok(const DiscordUser& user);
    void _on_discord_err(const QString& message);
    void _emit_login(const User& user);
    // A status the page words itself: said again in the new language on a change.
    void _say(const std::function<QString()>& make_text, StatusLook look);
    // `make_text` empty: a text from elsewhere (a provider's message), shown as it came.
    void _set_status(const QString& text, StatusLook look,
                     const std::function<QString()>& make_text = {});
    void _build_cancel(QVBoxLayout* form);
    void _set_discord_running(bool running);
    void _cancel_discord();

    ConfigManager& config_;
    SessionManager* session_;
    std::unique_ptr<DiscordAuth> _auth;
    int discord_port_ = DiscordAuth::DEFAULT_PORT;
    bool discord_running_ = false;
    // Changes whenever a flow starts or ends: a result of another flow is dropped.
    int discord_flow_ = 0;
    // The status line as it was before the flow, given back when it is cancelled.
    QString resting_status_;
    std::function<QString()> resting_maker_;
    StatusLook resting_look_ = StatusLook::Neutral;
    QString sign_in_refusal_;

    AmbientBackground* background_ = nullptr;
    QComboBox* lang_combo_ = nullptr;
    QLineEdit* email_edit_ = nullptr;
    QPushButton* login_btn_ = nullptr;
    QPushButton* discord_btn_ = nullptr;
    QPushButton* cancel_btn_ = nullptr;
    QLabel* guest_link_ = nullptr;
    QLabel* status_ = nullptr;
    StatusLook status_look_ = StatusLook::Neutral;
    std::function<QString()> status_maker_;  // empty when the status came from elsewhere
    QPointer<QVariantAnimation> fade_;
};

// `text` with every path in it ("config/settings.json") kept on one line when wrapped.
QString keep_paths_whole(const QString& text);

// The first line of `message`, cut to its first `limit` characters.
QString first_line_cut(const QString& message, int limit = LoginPage::kStatusLimit);

}  // namespace keldo
