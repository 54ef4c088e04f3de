#include "ui/shell/sidebar.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/widgets/avatar.h"
#include "ui/widgets/logo.h"

namespace keldo {

namespace {

constexpr int kAvatarSize = 40;
constexpr int kTimeoutMs = 8000;
const QByteArray kUserAgent = QByteArrayLiteral("VudavoReravuzid/1.1");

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
    set_accent(QStringLiteral("#3B82F6"));

    auto* title = new QLabel(QStringLiteral("KELDO'S"), this);
    title->setObjectName(QStringLiteral("AppTitle"));
    auto* subtitle = new QLabel(QStringLiteral("OPTIMIZER"), this);
    subtitle->setObjectName(QStringLiteral("AppSubtitle"));
    column->addWidget(title);
    column->addWidget(subtitle);
    column->addSpacing(20);

    for (const auto& [page_id, label] : pages) {
        auto* button = new QPushButton(QStringLiteral("  ") + label, this);
        button->setObjectName(QStringLiteral("SidebarButton"));
        button->setCursor(Qt::PointingHandCursor);
        button->setProperty("active", QStringLiteral("false"));
        const QString id = page_id;
        connect(button, &QPushButton::clicked, this, [this, id] { _on_click(id); });
        column->addWidget(button);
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
    name_ = new QLabel(QStringLiteral("Guest"), profile);
    name_->setObjectName(QStringLiteral("ProfileName"));
    name_->setWordWrap(true);
    sub_ = new QLabel(QStringLiteral("Not signed in"), profile);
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

    if (!pages.empty()) set_active(pages.front().first);
}

Sidebar::~Sidebar() {
    _stop_avatar_thread();
}

void Sidebar::set_active(const QString& page_id) {
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it) {
        QPushButton* button = it.value();
        button->setProperty("active",
                            it.key() == page_id ? QStringLiteral("true") : QStringLiteral("false"));
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

QString Sidebar::active_page() const {
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it) {
        if (it.value()->property("active").toString() == QLatin1String("true")) return it.key();
    }
    return QString();
}

void Sidebar::_on_click(const QString& page_id) {
    set_active(page_id);
    emit page_changed(page_id);
}

void Sidebar::set_admin_status(bool is_admin) {
    if (is_admin) {
        admin_->setText(QStringLiteral("● Administrator"));
        admin_->setStyleSheet(QStringLiteral("color: #22C55E;"));
    } else {
        admin_->setText(QStringLiteral("○ Standard User"));
        admin_->setStyleSheet(QStringLiteral("color: #F59E0B;"));
    }
}

void Sidebar::set_accent(const QString& accent) {
    const QPixmap logo = make_circular_logo(32, accent, true);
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
    const QString name = !display_name.isEmpty() ? display_name
                         : !username.isEmpty()   ? username
                                                 : QStringLiteral("User");
    name_->setText(name);
    const QString handle = user_handle(username);
    sub_->setText(handle.isEmpty() ? QStringLiteral("Signed in") : handle);
    // Any earlier download is superseded, even by a user without a picture.
    avatar_->load_url(avatar_url, avatar_letter(name));
}

void Sidebar::show_guest() {
    _stop_avatar_thread();
    name_->setText(QStringLiteral("Guest"));
    sub_->setText(QStringLiteral("Not signed in"));
    _set_letter_avatar(QStringLiteral("?"));
}

bool Sidebar::avatar_download_running() const {
    return avatar_->is_loading();
}

void Sidebar::_stop_avatar_thread() {
    avatar_->stop_loading();
}

void Sidebar::closeEvent(QCloseEvent* event) {
    _stop_avatar_thread();
    QFrame::closeEvent(event);
}

}  // namespace keldo
