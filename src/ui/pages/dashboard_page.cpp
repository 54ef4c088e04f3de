#include "ui/pages/dashboard_page.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "core/acting_user.h"
#include "core/strings.h"
#include "core/tweak_engine.h"
#include "ui/pages/app_context.h"
#include "ui/support/background.h"
#include "ui/support/restore_point_action.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/page_scroll.h"

namespace keldo {

namespace {

const QString kNone = QStringLiteral("\u2014");  // —

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

QString tr_key(const char* key) {
    return q(t(key));
}

// Rounded from the exact binary value, ties to even (10.25 gives 10.2), whatever the locale.
QString one_decimal(double value) {
    char text[512];  // room for the largest double in fixed notation
    const auto [end, ec] =
        std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 1);
    if (ec != std::errc()) return kNone;
    return QString::fromLatin1(text, static_cast<int>(end - text));
}

// The integer part of a percentage; 0 for a value that is no number at all.
int whole_percent(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::clamp(std::trunc(value), -1000.0, 1000.0));
}

// The privilege line's colour is the theme's status colour of the same meaning.
QString privilege_tone(const QString& colour) {
    if (colour == QLatin1String("#4ADE80")) return QStringLiteral("success");
    if (colour == QLatin1String("#FBBF24")) return QStringLiteral("warning");
    return QStringLiteral("secondary");
}

void show_privilege_tone(QLabel* label, const QString& colour) {
    label->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600;"));
    label->setProperty("tone", privilege_tone(colour));
    label->style()->unpolish(label);
    label->style()->polish(label);
}

struct CardPlace {
    const char* key;
    const char* caption_key;
    int row;
    int column;
    bool bar;
};

constexpr CardPlace kCards[] = {
    {"os", "os", 0, 0, false},  {"cpu", "cpu", 0, 1, false},         {"gpu", "gpu", 0, 2, false},
    {"ram", "ram", 1, 0, true}, {"storage", "storage", 1, 1, false}, {"net", "net", 1, 2, false},
};

}  // namespace

DashboardTexts dashboard_texts(const SystemInfo& info, std::size_t tweak_count) {
    DashboardTexts texts;

    texts.os = info.windows_version.empty() ? QStringLiteral("Windows") : q(info.windows_version);
    if (!info.windows_build.empty()) {
        texts.os += QStringLiteral("  \u00b7  Build ") + q(info.windows_build);
    }

    if (info.is_admin) {
        texts.privilege = QStringLiteral("\u25cf ") + tr_key("admin_yes");
        texts.privilege_colour = QStringLiteral("#4ADE80");
    } else {
        texts.privilege = QStringLiteral("\u25cb ") + tr_key("admin_no");
        texts.privilege_colour = QStringLiteral("#FBBF24");
    }
    texts.tweak_count =
        QString::number(tweak_count) + QLatin1Char(' ') + tr_key("tweaks_status").toLower();

    texts.cpu = info.cpu_name.empty() ? kNone : q(info.cpu_name);
    texts.gpu = info.gpu_name.empty() ? kNone : q(info.gpu_name);

    const double total = info.ram_total_gb;
    const double used = std::max(0.0, total - info.ram_available_gb);
    const int pct = whole_percent(info.ram_used_percent);
    texts.ram = total != 0.0 ? QStringLiteral("%1 / %2 GB  (%3%)")
                                   .arg(one_decimal(used), one_decimal(total))
                                   .arg(pct)
                             : kNone;
    texts.ram_bar = std::clamp(pct, 0, 100);

    // A device mounted at several places (Linux binds, for one) is one device: named once.
    QStringList volumes;
    QStringList devices;
    for (std::size_t i = 0; i < info.storage.size() && volumes.size() < 3; ++i) {
        const VolumeEntry& volume = info.storage[i];
        if (devices.contains(q(volume.device))) continue;
        devices << q(volume.device);
        volumes << q(volume.device) + QLatin1Char(' ') + one_decimal(volume.percent) +
                       QLatin1Char('%');
    }
    texts.storage = volumes.isEmpty() ? kNone : volumes.join(QStringLiteral(" \u00b7 "));

    QStringList adapters;
    for (std::size_t i = 0; i < info.network_adapters.size() && i < 2; ++i) {
        adapters << q(info.network_adapters[i]);
    }
    texts.net = adapters.isEmpty() ? kNone : adapters.join(QStringLiteral(", "));
    return texts;
}

DashboardPage::DashboardPage(const AppContext& context, QWidget* parent)
    : DashboardPage(context.engine, parent) {
    if (context.acting != nullptr && !context.acting->notice.empty()) {
        hero_acting_->setText(QString::fromStdString(context.acting->notice));
        hero_acting_->show();
    }
}

DashboardPage::DashboardPage(std::shared_ptr<TweakEngine> engine, QWidget* parent)
    : Page(parent), engine_(std::move(engine)) {
    _build();
    connect(this, &DashboardPage::open_tweaks, this,
            [this] { emit open_page(QStringLiteral("tweaks")); });
    connect(this, &DashboardPage::create_restore, this, &DashboardPage::_create_restore_point);
    refresh();
}

// A gather still running owns its record; its result is dropped with the page.
DashboardPage::~DashboardPage() = default;

void DashboardPage::_build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(32, 28, 32, 28);
    root->setSpacing(20);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    title_ = new QLabel(tr_key("dashboard"), this);
    title_->setStyleSheet(
        QStringLiteral("font-size: 28px; font-weight: 800; letter-spacing: -0.6px;"));
    subtitle_ = new QLabel(tr_key("dashboard_sub"), this);
    subtitle_->setStyleSheet(QStringLiteral("font-size: 13px;"));
    subtitle_->setProperty("tone", QStringLiteral("secondary"));
    subtitle_->setWordWrap(true);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    refresh_caption_ = tr_key("refresh");
    refresh_btn_ = new ModernButton(refresh_caption_, this, false);
    refresh_btn_->setFixedHeight(40);
    refresh_btn_->setAccessibleName(refresh_caption_);
    refresh_btn_->setAccessibleDescription(QStringLiteral("Gathers the system information again"));
    connect(refresh_btn_, &QPushButton::clicked, this, &DashboardPage::refresh);
    header->addWidget(refresh_btn_, 0, Qt::AlignTop);
    root->addLayout(header);

    const auto [scroll, content, column] =
        make_page_scroll(this, QStringLiteral("DashboardContent"), {0, 0, 4, 76}, 16);
    root->addWidget(scroll, 1);

    // The cards go without the drop shadow: a shadow is blurred anew in every frame of the page
    // fade, and seven of them held the interface thread for about 20 ms a frame. The cards'
    // borders still set them apart.
    hero_ = new GlassCard(content, false);
    auto* hero_row = new QHBoxLayout;
    hero_row->setSpacing(24);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(6);
    hero_os_ = new QLabel(kNone, hero_);
    hero_os_->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    hero_os_->setWordWrap(true);
    hero_admin_ = new QLabel(kNone, hero_);
    show_privilege_tone(hero_admin_, QString());
    hero_admin_->setWordWrap(true);
    hero_tweaks_ = new QLabel(kNone, hero_);
    hero_tweaks_->setStyleSheet(QStringLiteral("font-size: 13px;"));
    hero_tweaks_->setProperty("tone", QStringLiteral("secondary"));
    hero_tweaks_->setWordWrap(true);
    hero_acting_ = new QLabel(hero_);
    hero_acting_->setObjectName(QStringLiteral("ElevationNotice"));
    hero_acting_->setStyleSheet(QStringLiteral("font-size: 13px;"));
    hero_acting_->setProperty("tone", QStringLiteral("warning"));
    hero_acting_->setWordWrap(true);
    hero_acting_->hide();
    lines->addWidget(hero_os_);
    lines->addWidget(hero_admin_);
    lines->addWidget(hero_acting_);
    lines->addWidget(hero_tweaks_);
    lines->addStretch();
    hero_row->addLayout(lines, 1);

    auto* actions = new QVBoxLayout;
    actions->setSpacing(8);
    btn_tweaks_ = new ModernButton(tr_key("open_tweaks"), hero_, true);
    btn_tweaks_->setFixedHeight(40);
    btn_tweaks_->setAccessibleName(tr_key("open_tweaks"));
    btn_tweaks_->setAccessibleDescription(QStringLiteral("Shows the tweaks page"));
    connect(btn_tweaks_, &QPushButton::clicked, this, &DashboardPage::open_tweaks);
    restore_caption_ = tr_key("create_restore");
    btn_restore_ = new ModernButton(restore_caption_, hero_, false);
    btn_restore_->setFixedHeight(40);
    btn_restore_->setAccessibleName(restore_caption_);
    btn_restore_->setAccessibleDescription(
        QStringLiteral("Creates a Windows System Restore point (needs administrator rights)"));
    connect(btn_restore_, &QPushButton::clicked, this, &DashboardPage::create_restore);
    actions->addWidget(btn_tweaks_);
    actions->addWidget(btn_restore_);
    actions->addStretch();
    hero_row->addLayout(actions);
    hero_->add_layout(hero_row);
    column->addWidget(hero_);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(14);
    for (const CardPlace& place : kCards) {
        grid->addWidget(
            _make_card(QString::fromLatin1(place.key), q(t(place.caption_key)), place.bar),
            place.row, place.column);
    }
    // Three columns of one width, whatever their texts.
    for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
    column->addLayout(grid);
    // The only stretch factor of the column: all spare height goes below the cards, none into
    // the cards, whose own stretches would otherwise claim a share.
    column->addStretch(1);
}

GlassCard* DashboardPage::_make_card(const QString& key, const QString& caption, bool with_bar) {
    auto* card = new GlassCard(nullptr, false);
    auto* caption_label = new QLabel(caption.toUpper(), card);
    caption_label->setStyleSheet(
        QStringLiteral("font-size: 11px; font-weight: 700; letter-spacing: 0.8px;"));
    caption_label->setProperty("tone", QStringLiteral("muted"));
    caption_label->setWordWrap(true);
    card->add_widget(caption_label);

    auto* value = new QLabel(kNone, card);
    value->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600; padding-top: 4px;"));
    value->setWordWrap(true);
    // With padding in its sheet a label would also indent its text; it lines up with the
    // caption instead.
    value->setIndent(0);
    card->add_widget(value);
    _values.insert(key, value);

    if (with_bar) {
        auto* bar = new QProgressBar(card);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        bar->setAccessibleName(caption);
        // The trough and the fill take the theme's colours from the window's sheet.
        bar->setStyleSheet(
            QStringLiteral("QProgressBar, QProgressBar::chunk { border-radius: 3px; }"));
        card->add_widget(bar);
        _bars.insert(key, bar);
    }
    // A card beside a taller one keeps its texts at the top. (An alignment instead would lay
    // the texts out at their one-line height and cut wrapped ones.)
    card->card_layout()->addStretch();
    return card;
}

void DashboardPage::refresh() {
    if (refreshing_) return;
    _set_refreshing(true);
    run_in_background(
        this, [] { return SystemInfo::gather(); },
        [this](SystemInfo info) {
            _set_refreshing(false);
            show_info(info);
            emit refreshed();
        },
        [this](const QString&) {
            // The record shown stays as it was.
            _set_refreshing(false);
            emit refreshed();
        });
}

void DashboardPage::show_info(const SystemInfo& info) {
    info_ = info;
    const std::size_t count = engine_ ? engine_->get_all().size() : 0;
    const DashboardTexts texts = dashboard_texts(info_, count);
    hero_os_->setText(texts.os);
    hero_admin_->setText(texts.privilege);
    show_privilege_tone(hero_admin_, texts.privilege_colour);
    hero_tweaks_->setText(texts.tweak_count);
    _values.value(QStringLiteral("os"))->setText(texts.os);
    _values.value(QStringLiteral("cpu"))->setText(texts.cpu);
    _values.value(QStringLiteral("gpu"))->setText(texts.gpu);
    _values.value(QStringLiteral("ram"))->setText(texts.ram);
    _bars.value(QStringLiteral("ram"))->setValue(texts.ram_bar);
    _values.value(QStringLiteral("storage"))->setText(texts.storage);
    _values.value(QStringLiteral("net"))->setText(texts.net);
}

void DashboardPage::_set_refreshing(bool refreshing) {
    refreshing_ = refreshing;
    refresh_btn_->setEnabled(!refreshing);
    refresh_btn_->setText(refreshing ? refresh_caption_ + QStringLiteral("\u2026")
                                     : refresh_caption_);
}

void DashboardPage::_create_restore_point() {
    if (restore_busy_) return;
    restore_busy_ = true;
    btn_restore_->setEnabled(false);
    btn_restore_->setText(restore_caption_ + QStringLiteral("\u2026"));
    const bool started = create_restore_point_in_background(
        this, engine_,
        [this](bool ok, const QString& message) { _on_restore_point_done(ok, message); });
    restore_needs_rights_ = !started;
}

void DashboardPage::_on_restore_point_done(bool ok, const QString& message) {
    restore_busy_ = false;
    btn_restore_->setEnabled(true);
    btn_restore_->setText(restore_caption_);
    const QString level = ok                      ? QStringLiteral("success")
                          : restore_needs_rights_ ? QStringLiteral("warning")
                                                  : QStringLiteral("error");
    emit notify(message, level);
    emit restore_done(ok);
}

}  // namespace keldo
