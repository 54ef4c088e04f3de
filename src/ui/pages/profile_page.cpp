/*
 * Builds a scrolling page of four cards (who is signed in, activity, recent actions, session
 * details) and fills them from the session and a list kept in memory. The public constructors end
 * in one that builds the widgets and then calls refresh, so the labels exist before they are
 * written. refresh writes the user lines first and the picture second, because the avatar's letter
 * is taken from the name label. add_history feeds the list, from which the recent lines and the
 * activity count are made again. A language change goes through one callback that rewrites
 * headings, activity and user lines.
 */
#include "ui/pages/profile_page.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSysInfo>
#include <QVBoxLayout>

#include <exception>
#include <utility>

#include "auth/session_manager.h"
#include "core/admin_rights.h"
#include "core/config_manager.h"
#include "core/strings.h"
#include "ui/pages/app_context.h"
#include "ui/support/retranslated.h"
#include "ui/widgets/avatar.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/page_scroll.h"

namespace keldo {

namespace {

// The rest of the word is lowered as well, so "linux" and "LINUX" both give "Linux".
QString capitalised(const QString& word) {
    if (word.isEmpty()) return word;
    return word.left(1).toUpper() + word.mid(1).toLower();
}

}  // namespace

QString describe_platform(const QString& product_type, const QString& product_version,
                          const QString& kernel_type, const QString& kernel_version) {
    if (product_type == QStringLiteral("windows")) {
        // A Windows release Qt does not know by name (Windows 7, as Wine reports itself by
        // default) has a version number all the same.
        if (product_version.isEmpty() || product_version == QStringLiteral("unknown")) {
            // A free function has no tr() of its own, so the page's translation context is named
            // in full. With kernel version 6.1.7601 the text is "Windows (version 6.1.7601)".
            return QCoreApplication::translate("keldo::ProfilePage", "Windows (version %1)")
                .arg(kernel_version);
        }
        return QStringLiteral("Windows ") + product_version;
    }
    // Other systems are named by their kernel; the product name and version are not used here.
    return capitalised(kernel_type) + QLatin1Char(' ') + kernel_version;
}

QString platform_text() {
    return describe_platform(QSysInfo::productType(), QSysInfo::productVersion(),
                             QSysInfo::kernelType(), QSysInfo::kernelVersion());
}

// The address is read from the config once and kept as a string, so a page that already exists
// does not follow a later change of that setting.
ProfilePage::ProfilePage(const AppContext& context, QWidget* parent)
    : ProfilePage(context.session,
                  QString::fromStdString(DiscordEndpoints::from_settings(context.config).cdn_url),
                  parent) {}

// The session is kept as a plain pointer and asked again at each refresh, so it must outlive the
// page.
ProfilePage::ProfilePage(SessionManager* session, QString discord_cdn, QWidget* parent)
    : Page(parent), session_(session), discord_cdn_(std::move(discord_cdn)) {
    _build();
    refresh();
}

void ProfilePage::_build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(28, 24, 28, 24);
    root->setSpacing(16);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("SectionTitle"));
    auto* subtitle = new QLabel(this);
    subtitle->setObjectName(QStringLiteral("SectionSubtitle"));
    root->addWidget(title);
    root->addWidget(subtitle);

    const auto [scroll, holder, content] =
        make_page_scroll(this, QStringLiteral("ProfileContent"), {0, 0, 10, kOverlayRoom}, 14);
    root->addWidget(scroll, 1);

    auto label = [holder](const QString& text, const char* object_name) {
        auto* l = new QLabel(text, holder);
        l->setObjectName(QString::fromLatin1(object_name));
        // Names and lines come from sign-in providers and pages: shown as written.
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        return l;
    };

    auto* identity = new GlassCard(holder);
    auto* identity_row = new QHBoxLayout;
    identity_row->setSpacing(16);
    big_avatar_ = new AvatarLabel(72, holder);
    identity_row->addWidget(big_avatar_);
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    name_lbl_ = label(QString(), "SectionTitle");
    handle_lbl_ = label(QString(), "MutedLabel");
    provider_lbl_ = label(QString(), "SectionSubtitle");
    names->addWidget(name_lbl_);
    names->addWidget(handle_lbl_);
    names->addWidget(provider_lbl_);
    identity_row->addLayout(names, 1);
    identity->add_layout(identity_row);
    content->addWidget(identity);

    // Puts a heading above the given body and returns the heading, still empty, so that the
    // language callback can fill it.
    auto card = [&](QLabel* body) {
        auto* c = new GlassCard(holder);
        QLabel* heading = label(QString(), "CardTitle");
        c->add_widget(heading);
        c->add_widget(body);
        content->addWidget(c);
        return heading;
    };
    // These labels must exist before the callback below is added, since it writes to them through
    // _show_activity. The dashes stand until the first action is recorded.
    stats_lbl_ = label(QString(), "SectionSubtitle");
    hist_lbl_ = label(QStringLiteral("—"), "MutedLabel");
    detail_lbl_ = label(QStringLiteral("—"), "MutedLabel");
    QLabel* activity = card(stats_lbl_);
    QLabel* recent = card(hist_lbl_);
    QLabel* details = card(detail_lbl_);
    content->addStretch();
    texts_ = new Retranslated(this);
    texts_->add([this, title, subtitle, activity, recent, details] {
        title->setText(tr("Profile"));
        subtitle->setText(tr("Your account and recent activity"));
        activity->setText(tr("Activity"));
        recent->setText(tr("Recent actions"));
        details->setText(tr("Session details"));
        _show_activity();
        // The picture stays; only the lines change language.
        _show_user_lines();
    });
}

// Leaves the avatar alone, which lets the language callback use it without loading the picture
// again. A null session and a session with no user both give the guest form.
void ProfilePage::_show_user_lines() {
    if (session_ == nullptr || !session_->user()) {
        name_lbl_->setText(QString::fromStdString(t("guest")));
        handle_lbl_->setText(QString::fromStdString(t("not_signed_in")));
        provider_lbl_->setText(tr("Sign in from the login screen to link an account."));
        return;
    }
    const User& user = *session_->user();
    // The display name comes first, then the username, then a general word: a user with only the
    // username "ada" is shown as "ada", one with neither as "User".
    QString name = QString::fromStdString(user.display_name());
    if (name.isEmpty()) name = QString::fromStdString(user.username);
    if (name.isEmpty()) name = tr("User");
    name_lbl_->setText(name);
    handle_lbl_->setText(user_handle(QString::fromStdString(user.username)));
    provider_lbl_->setText(
        tr("Signed in with %1")
            .arg(capitalised(QString::fromLatin1(provider_name(user.provider())))));
}

void ProfilePage::refresh() {
    _show_user_lines();
    if (session_ == nullptr || !session_->user()) {
        big_avatar_->load_url(QString(), QStringLiteral("?"));
        return;
    }
    const User& user = *session_->user();
    // Read back from the label, so the letter fits the name on screen even when that is the
    // fallback "User".
    const QString name = name_lbl_->text();
    QString url;
    try {
        // No address and a failed lookup end alike: the url stays empty and the letter is still
        // handed over.
        if (const auto address = user.avatar_url(discord_cdn_.toStdString())) {
            url = QString::fromStdString(*address);
        }
    } catch (const std::exception&) {
        // The letter alone, then.
    }
    big_avatar_->load_url(url, avatar_letter(name));
}

void ProfilePage::add_history(const QString& line) {
    // Both values go into one arg call, which fills the places in a single pass, so a "%1" inside
    // the line stays as written. With 30 lines held, a 31st goes in front and the oldest drops off
    // the end.
    _history.prepend(QStringLiteral("[%1] %2").arg(
        QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")), line));
    while (_history.size() > kHistoryLimit) _history.removeLast();
    hist_lbl_->setText(_history.join(QLatin1Char('\n')));
    _show_activity();
}

void ProfilePage::_show_activity() {
    // With nothing recorded only this line is written, and the details label is not touched.
    if (_history.isEmpty()) {
        stats_lbl_->setText(tr("No tweaks applied this session yet."));
        return;
    }
    try {
        const bool signed_in = session_ != nullptr && session_->user().has_value();
        detail_lbl_->setText(
            tr("Signed in: %1\nPrivileges: %2\nPlatform: %3\nActions this session: %4")
                .arg(signed_in ? tr("Yes") : tr("No (guest)"),
                     is_admin() ? tr("Administrator") : tr("Standard user"), platform_text(),
                     QString::number(_history.size())));
    } catch (const std::exception&) {
        // The details keep what they showed.
    }
    // Written after the try block, so the count is updated even when the details could not be. The
    // number also picks the plural form in the current language.
    stats_lbl_->setText(tr("%n action(s) recorded this session.", nullptr, int(_history.size())));
}

// This accessor and those below read the labels themselves, so they return what is on screen, in
// the language shown.
QString ProfilePage::name_text() const {
    return name_lbl_->text();
}
QString ProfilePage::handle_text() const {
    return handle_lbl_->text();
}
QString ProfilePage::provider_text() const {
    return provider_lbl_->text();
}
QString ProfilePage::stats_text() const {
    return stats_lbl_->text();
}
QString ProfilePage::history_text() const {
    return hist_lbl_->text();
}
QString ProfilePage::details_text() const {
    return detail_lbl_->text();
}

}  // namespace keldo
