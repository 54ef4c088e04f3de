/*
 * Builds a column of page buttons, a user row and a rights line once, then changes them in place.
 * A click goes through _on_click(), which marks the button and emits page_changed; set_active() on
 * its own marks without a signal, so a caller can follow a page change made elsewhere. The user
 * and rights setters store their values and then call _show_texts(), which is also registered for
 * language changes, so both routes write the same texts. Avatar downloads belong to AvatarLabel;
 * this class starts and stops them and passes on their end.
 */
#include "ui/shell/sidebar.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/strings.h"
#include "ui/shell/page_table.h"
#include "ui/support/retranslated.h"
#include "ui/widgets/avatar.h"
#include "ui/widgets/logo.h"

namespace keldo {

namespace {

constexpr int kAvatarSize = 40;
constexpr int kTimeoutMs = 8000;
const QByteArray kUserAgent = QByteArrayLiteral("VudavoReravuzid/1.1");

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

Sidebar::Sidebar(const std::vector<std::pair<QString, QString>>& pages, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("Sidebar"));
    setFixedWidth(230);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 24, 16, 16);
    column->setSpacing(6);

    auto* brand = new QHBoxLayout;
    logo_ = new QLabel(this);
    logo_->setFixedHeight(36);
    logo_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    logo_->setStyleSheet(QStringLiteral("background: transparent;"));
    brand->addWidget(logo_);
    brand->addStretch();
    column->addLayout(brand);
    // Needs logo_, which it fills at once, so it cannot move above the label's creation.
    set_accent(QStringLiteral("#3B82F6"));

    auto* title = new QLabel(QStringLiteral("KELDO'S"), this);
    title->setObjectName(QStringLiteral("AppTitle"));
    auto* subtitle = new QLabel(QStringLiteral("OPTIMIZER"), this);
    subtitle->setObjectName(QStringLiteral("AppSubtitle"));
    column->addWidget(title);
    column->addWidget(subtitle);
    column->addSpacing(20);

    auto* texts = new Retranslated(this);
    for (const auto& [page_id, label] : pages) {
        auto* button = new QPushButton(this);
        // Copied into a plain variable, as is the id below: the lambdas outlive this loop and
        // perhaps `pages`, and C++17 lambdas cannot capture a structured binding.
        const QString caption = label;
        texts->add([button, caption] {
            button->setText(QStringLiteral("  ") + translated_caption(caption));
        });
        button->setObjectName(QStringLiteral("SidebarButton"));
        button->setCursor(Qt::PointingHandCursor);
        button->setProperty("active", QStringLiteral("false"));
        const QString id = page_id;
        connect(button, &QPushButton::clicked, this, [this, id] { _on_click(id); });
        column->addWidget(button);
        // Page ids must be unique: a second row with the same id would replace the first button
        // here, and set_active() would no longer reach it.
        buttons_.insert(page_id, button);
    }
    column->addStretch();

    auto* profile = new QFrame(this);
    profile->setObjectName(QStringLiteral("ProfileFrame"));
    auto* profile_row = new QHBoxLayout(profile);
    profile_row->setContentsMargins(6, 10, 6, 10);
    profile_row->setSpacing(10);
    avatar_ = new AvatarLabel(kAvatarSize, profile);
    avatar_->set_download(kUserAgent, kTimeoutMs);
    connect(avatar_, &AvatarLabel::load_done, this, &Sidebar::avatar_done);
    profile_row->addWidget(avatar_);
    auto* text_column = new QVBoxLayout;
    text_column->setSpacing(2);
    name_ = new QLabel(profile);
    name_->setObjectName(QStringLiteral("ProfileName"));
    name_->setWordWrap(true);
    sub_ = new QLabel(profile);
    sub_->setObjectName(QStringLiteral("MutedLabel"));
    // Names come from the sign-in provider: shown as written, never as markup.
    name_->setTextFormat(Qt::PlainText);
    sub_->setTextFormat(Qt::PlainText);
    text_column->addWidget(name_);
    text_column->addWidget(sub_);
    profile_row->addLayout(text_column, 1);
    column->addWidget(profile);
    _set_letter_avatar(QStringLiteral("?"));

    admin_ = new QLabel(QString(), this);
    admin_->setObjectName(QStringLiteral("MutedLabel"));
    admin_->setWordWrap(true);
    column->addWidget(admin_);
    // Registered after name_, sub_ and admin_ exist, because _show_texts() writes to them without
    // a null check.
    texts->add([this] { _show_texts(); });

    // front() is undefined on an empty list, so a sidebar without pages starts with nothing
    // active.
    if (!pages.empty()) set_active(pages.front().first);
}

Sidebar::~Sidebar() {
    // Done here because avatar_ is still alive: child widgets are deleted later, by the QWidget
    // base destructor.
    _stop_avatar_thread();
}

// Writes every button, not just the old and new one, so at most one ends up "true". An id without
// a button clears them all, and active_page() then returns an empty string.
void Sidebar::set_active(const QString& page_id) {
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it) {
        QPushButton* button = it.value();
        button->setProperty("active",
                            it.key() == page_id ? QStringLiteral("true") : QStringLiteral("false"));
        // Qt does not reapply style sheet rules when a dynamic property changes; without this pair
        // the button would keep its old look.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

// The buttons' property is the only record of the active page, so there is no second field to keep
// in step.
QString Sidebar::active_page() const {
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it) {
        if (it.value()->property("active").toString() == QLatin1String("true")) return it.key();
    }
    return QString();
}

void Sidebar::_on_click(const QString& page_id) {
    // Marked before the signal, so a slot that asks active_page() already gets the new page.
    // Clicking the active button emits again.
    set_active(page_id);
    emit page_changed(page_id);
}

void Sidebar::set_admin_status(bool is_admin) {
    admin_state_ = is_admin ? 1 : 0;
    admin_->setStyleSheet(is_admin ? QStringLiteral("color: #22C55E;")
                                   : QStringLiteral("color: #F59E0B;"));
    _show_texts();
}

void Sidebar::_show_texts() {
    // Handled before the guest return below, so the rights line follows the language with or
    // without a user. While the state is -1 the label stays empty.
    if (admin_state_ >= 0) {
        admin_->setText(admin_state_ == 1 ? tr("● Administrator") : tr("○ Standard User"));
    }
    if (guest_) {
        name_->setText(q(t("guest")));
        sub_->setText(q(t("not_signed_in")));
        return;
    }
    name_->setText(user_name_.isEmpty() ? tr("User") : user_name_);
    sub_->setText(user_handle_.isEmpty() ? q(t("signed_in")) : user_handle_);
}

void Sidebar::set_accent(const QString& accent) {
    const QPixmap logo = make_circular_logo(32, accent, true);
    // Setting a text, even an empty one, drops the label's pixmap, so a failed drawing leaves no
    // logo in the old accent.
    if (logo.isNull()) {
        logo_->setText(QString());
    } else {
        logo_->setPixmap(logo);
    }
}

void Sidebar::_set_letter_avatar(const QString& letter) {
    avatar_->set_letter(letter);
}

void Sidebar::set_user(const QString& display_name, const QString& username,
                       const QString& avatar_url) {
    guest_ = false;
    // With an empty display name and the username "ann", the name line shows "ann"; the generic
    // text appears only when both are empty.
    user_name_ = !display_name.isEmpty() ? display_name : username;
    user_handle_ = user_handle(username);
    // Must come before load_url() below, which takes the avatar's letter from the name label and
    // so covers the fallback names too.
    _show_texts();
    // Any earlier download is superseded, even by a user without a picture.
    avatar_->load_url(avatar_url, avatar_letter(name_->text()));
}

void Sidebar::show_guest() {
    // Stopped first, so a picture still on its way cannot replace the "?". The stored name stays
    // but is not shown while guest_ is true.
    _stop_avatar_thread();
    guest_ = true;
    _show_texts();
    _set_letter_avatar(QStringLiteral("?"));
}

bool Sidebar::avatar_download_running() const {
    return avatar_->is_loading();
}

void Sidebar::_stop_avatar_thread() {
    avatar_->stop_loading();
}

void Sidebar::closeEvent(QCloseEvent* event) {
    // Closing a widget normally only hides it, so the destructor may not run for a long time and
    // cannot be relied on to end the download.
    _stop_avatar_thread();
    QFrame::closeEvent(event);
}

}  // namespace keldo
