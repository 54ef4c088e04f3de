#include "ui/shell/profile_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/strings.h"
#include "ui/support/retranslated.h"
#include "ui/widgets/avatar.h"

namespace keldo {

ProfileChip::ProfileChip(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("ProfileChip"));
    setFixedHeight(56);
    setMinimumWidth(180);
    // The border's width and the shape are the chip's own; its opaque background and the
    // border's colour come from the window's theme sheet.
    setStyleSheet(QStringLiteral(
        "#ProfileChip { border-width: 1px; border-style: solid; border-radius: 16px; }"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 16, 8);
    row->setSpacing(12);

    avatar_ = new AvatarLabel(40, this);
    row->addWidget(avatar_);

    auto* column = new QVBoxLayout;
    column_ = column;
    column->setSpacing(2);
    column->setContentsMargins(0, 0, 0, 0);
    name_ = new QLabel(this);
    name_->setStyleSheet(
        QStringLiteral("font-size:13px; font-weight:700; background:transparent;"));
    sub_ = new QLabel(this);
    sub_->setStyleSheet(QStringLiteral("font-size:11px; background:transparent;"));
    sub_->setProperty("tone", QStringLiteral("secondary"));
    // Names come from the sign-in provider: shown as written, never as markup.
    name_->setTextFormat(Qt::PlainText);
    sub_->setTextFormat(Qt::PlainText);
    column->addWidget(name_);
    column->addWidget(sub_);
    row->addLayout(column, 1);
    (new Retranslated(this))->add([this] { _show_texts(); });
}

void ProfileChip::_show_texts() {
    if (guest_) {
        name_->setText(QString::fromStdString(t("guest")));
        sub_->setText(QString::fromStdString(t("not_signed_in")));
    } else {
        name_->setText(user_name_.isEmpty() ? QString::fromStdString(t("guest")) : user_name_);
        sub_->setText(user_handle_.isEmpty() ? QString::fromStdString(t("signed_in"))
                                             : user_handle_);
    }
    // The width follows the name; the main window keeps the position. The text column
    // caches its size, so it is told first that the labels changed.
    column_->invalidate();
    adjustSize();
}

void ProfileChip::set_user(const QString& name, const QString& username,
                           const QString& avatar_url) {
    guest_ = false;
    user_name_ = name;
    user_handle_ = user_handle(username);
    _show_texts();
    avatar_->load_url(avatar_url, avatar_letter(name));
}

void ProfileChip::show_guest() {
    guest_ = true;
    _show_texts();
    avatar_->load_url(QString(), QStringLiteral("?"));
}

QString ProfileChip::name_text() const {
    return name_->text();
}

QString ProfileChip::subline_text() const {
    return sub_->text();
}

}  // namespace keldo
