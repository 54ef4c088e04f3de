#include "ui/shell/sidebar.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/shell/profile_chip.h"
#include "ui/widgets/avatar.h"
#include "ui/widgets/avatar_loader.h"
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
    avatar_ = new QLabel(profile);
    avatar_->setFixedSize(kAvatarSize, kAvatarSize);
    avatar_->setAlignment(Qt::AlignCenter);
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
    avatar_->setPixmap(QPixmap());
    // A letter outside the basic plane is two UTF-16 units; keep them together.
    const qsizetype n = (letter.size() > 1 && letter[0].isHighSurrogate()) ? 2 : 1;
    const QString shown = letter.isEmpty() ? QStringLiteral("?") : letter.left(n).toUpper();
    avatar_->setText(shown);
    avatar_->setStyleSheet(
        QStringLiteral("background: #5865F2; border-radius: 20px; color: white; "
                       "font-weight: 700; font-size: 16px;"));
}

void Sidebar::set_user(const QString& display_name, const QString& username,
                       const QString& avatar_url) {
    const QString name = !display_name.isEmpty() ? display_name
                         : !username.isEmpty()   ? username
                                                 : QStringLiteral("User");
    name_->setText(name);
    sub_->setText(username.isEmpty() ? QStringLiteral("Signed in")
                                     : QStringLiteral("@") + username);
    _set_letter_avatar(avatar_letter(name));

    // Any earlier download is superseded, even by a user without a picture.
    _stop_avatar_thread();
    if (avatar_url.isEmpty()) return;

    const quint64 generation = generation_;
    _avatar_download = start_avatar_download(
        avatar_url, kUserAgent, kTimeoutMs, this,
        [this, generation](const QByteArray& data) {
            if (generation == generation_) _on_avatar_data(data);
        },
        [this, generation] {
            if (generation == generation_) _on_avatar_failed();
        });
}

void Sidebar::show_guest() {
    _stop_avatar_thread();
    name_->setText(QStringLiteral("Guest"));
    sub_->setText(QStringLiteral("Not signed in"));
    _set_letter_avatar(QStringLiteral("?"));
}

bool Sidebar::avatar_download_running() const {
    return _avatar_download && _avatar_download->running();
}

void Sidebar::_on_avatar_data(const QByteArray& data) {
    const QImage image = QImage::fromData(data);
    if (image.isNull()) {
        emit avatar_done(false);
        return;
    }
    avatar_->setText(QString());
    avatar_->setPixmap(_circular_pixmap(QPixmap::fromImage(image), kAvatarSize));
    avatar_->setStyleSheet(QStringLiteral("border-radius: 20px; background: transparent;"));
    emit avatar_done(true);
}

void Sidebar::_on_avatar_failed() {
    emit avatar_done(false);
}

QPixmap Sidebar::_circular_pixmap(const QPixmap& pix, int size) {
    return make_circular(pix, size);
}

void Sidebar::_stop_avatar_thread() {
    ++generation_;
    if (_avatar_download) _avatar_download->abort();
    _avatar_download = nullptr;
}

void Sidebar::closeEvent(QCloseEvent* event) {
    _stop_avatar_thread();
    QFrame::closeEvent(event);
}

}  // namespace keldo
