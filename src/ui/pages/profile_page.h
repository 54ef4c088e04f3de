#pragma once

// The main window's page with who is signed in (name, handle, provider, avatar) and what was
// done in this run: the tweaks page's activity lines, newest first, with the session details.

#include <QString>
#include <QStringList>

#include "auth/endpoints.h"
#include "ui/pages/page.h"

class QLabel;

namespace keldo {

class Retranslated;

class AvatarLabel;
class SessionManager;
struct AppContext;

class ProfilePage : public Page {
    Q_OBJECT

public:
    static constexpr int kHistoryLimit = 30;

    ProfilePage(const AppContext& context, QWidget* parent = nullptr);
    // `session` may be null (the guest form). Discord's avatar addresses lie on `discord_cdn`.
    explicit ProfilePage(SessionManager* session,
                         QString discord_cdn = QString::fromUtf8(
                             DiscordEndpoints::cdn_url_key.fallback.data(),
                             static_cast<qsizetype>(DiscordEndpoints::cdn_url_key.fallback.size())),
                         QWidget* parent = nullptr);

    void page_shown() override { refresh(); }

    // Shows the session's current user, or the guest form.
    void refresh();
    // Records one action with the current time.
    void add_history(const QString& line);

    const QStringList& history() const { return _history; }
    AvatarLabel* big_avatar() const { return big_avatar_; }
    QString name_text() const;
    QString handle_text() const;
    QString provider_text() const;
    QString stats_text() const;
    QString history_text() const;
    QString details_text() const;

private:
    void _build();
    // The activity and session lines, from the history and the session.
    void _show_activity();
    // The name, handle and provider lines of the session's user, or of the guest.
    void _show_user_lines();

    SessionManager* session_;
    QString discord_cdn_;
    QStringList _history;
    Retranslated* texts_ = nullptr;

    AvatarLabel* big_avatar_ = nullptr;
    QLabel* name_lbl_ = nullptr;
    QLabel* handle_lbl_ = nullptr;
    QLabel* provider_lbl_ = nullptr;
    QLabel* stats_lbl_ = nullptr;
    QLabel* hist_lbl_ = nullptr;
    QLabel* detail_lbl_ = nullptr;
};

// "Windows 10", "Linux 6.1.0-18-amd64": the system's name and release.
QString platform_text();
// The same from the facts Qt reports: a Windows release Qt does not know by name shows its
// version number rather than "unknown".
QString describe_platform(const QString& product_type, const QString& product_version,
                          const QString& kernel_type, const QString& kernel_version);

}  // namespace keldo
