#include "ui/widgets/notification_banner.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>

#include <algorithm>

#include "ui/support/interface_effects.h"

namespace keldo {

namespace {

QString known_level(const QString& level) {
    static const QStringList levels = {"success", "warning", "error", "info"};
    return levels.contains(level) ? level : QStringLiteral("info");
}

}  // namespace

QString notification_icon(const QString& level) {
    const QString known = known_level(level);
    if (known == QLatin1String("success")) return QString(QChar(0x2713));
    if (known == QLatin1String("warning")) return QStringLiteral("!");
    if (known == QLatin1String("error")) return QString(QChar(0x2715));
    return QString(QChar(0x2139));
}

NotificationBanner::NotificationBanner(const QString& message, const QString& level,
                                       QWidget* parent)
    : QFrame(parent), level_(known_level(level)) {
    // The window's sheet colours the banner by its level: the theme's surface washed with
    // the level's colour, a border and an icon in it, and the words in the text colour.
    setObjectName(QStringLiteral("NotificationBanner"));
    setProperty("level", level_);
    setMinimumWidth(320);
    setMaximumWidth(480);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);

    icon_ = new QLabel(notification_icon(level_), this);
    icon_->setObjectName(QStringLiteral("NotificationIcon"));
    icon_->setProperty("level", level_);
    icon_->setStyleSheet(
        QStringLiteral("font-size: 18px; font-weight: 800; background: transparent;"));
    // The icon is the tick already; a message that opens with one would show it twice.
    QString shown = message;
    if (level_ == QLatin1String("success") && shown.startsWith(QStringLiteral("✓ "))) {
        shown = shown.mid(2).trimmed();
    }
    message_ = message;
    text_ = new QLabel(shown, this);
    text_->setWordWrap(true);
    // Messages carry tool output and tweak names; shown as written, never as markup.
    text_->setTextFormat(Qt::PlainText);
    text_->setObjectName(QStringLiteral("NotificationText"));
    text_->setStyleSheet(
        QStringLiteral("font-size: 14px; font-weight: 600; background: transparent;"));
    row->addWidget(icon_);
    row->addWidget(text_, 1);
    _fit_text();

    opacity_effect_ = new QGraphicsOpacityEffect(this);
    opacity_effect_->setOpacity(0.0);
    setGraphicsEffect(opacity_effect_);

    fade_ = new QPropertyAnimation(opacity_effect_, "opacity", this);
    fade_->setDuration(kFadeMs);
    fade_->setEasingCurve(QEasingCurve::OutCubic);
}

void NotificationBanner::_fit_text() {
    // The sheets set the fonts when polished; the sizes below are measured in them.
    ensurePolished();
    icon_->ensurePolished();
    text_->ensurePolished();
    const QMargins margins = layout()->contentsMargins();
    constexpr int kBorder = 2;  // the sheet's 1 px border on either side
    const int chrome = margins.left() + margins.right() + icon_->sizeHint().width() +
                       layout()->spacing() + kBorder;
    const int natural = text_->fontMetrics().horizontalAdvance(text_->text()) + 2 + chrome;
    const int width = std::clamp(natural, minimumWidth(), maximumWidth());
    const int text_height = text_->heightForWidth(width - chrome);
    setFixedSize(width, std::max(text_height, icon_->sizeHint().height()) + margins.top() +
                            margins.bottom() + kBorder);
}

void NotificationBanner::fade_in() {
    fade_->stop();
    if (!interface_effects().fades()) {
        opacity_effect_->setOpacity(1.0);
        return;
    }
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    fade_->start();
}

void NotificationBanner::fade_out(std::function<void()> finished_callback) {
    fade_->stop();
    if (!interface_effects().fades()) {
        opacity_effect_->setOpacity(0.0);
        if (finished_callback) finished_callback();
        return;
    }
    fade_->setStartValue(opacity_effect_->opacity());
    fade_->setEndValue(0.0);
    if (finished_callback) {
        disconnect(fade_, &QPropertyAnimation::finished, nullptr, nullptr);
        // Bound to this banner: the callback cannot run once the banner is gone.
        connect(fade_, &QPropertyAnimation::finished, this, std::move(finished_callback));
    }
    fade_->start();
}

QString NotificationBanner::message() const {
    return message_;
}

QString NotificationBanner::shown_text() const {
    return text_->text();
}

QString NotificationBanner::icon_text() const {
    return icon_->text();
}

}  // namespace keldo
