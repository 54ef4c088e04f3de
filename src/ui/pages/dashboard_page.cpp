/*
 * Turns a gathered system record and a summary of the applied tweaks into the texts, bar and
 * buttons of the page. A refresh starts two separate background jobs: a drift check that ends in
 * show_drift, and a gather whose record passes through dashboard_texts into the labels by way of
 * show_info. Both results are kept in drift_ and info_, so a language change redraws them without
 * new work. Busy flags keep a job from being started twice. _build has to create the widgets
 * before anything is refreshed or translated, because those steps write through the member
 * pointers.
 */
#include "ui/pages/dashboard_page.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "core/acting_user.h"
#include "core/config_manager.h"
#include "core/strings.h"
#include "core/tweak_engine.h"
#include "ui/pages/app_context.h"
#include "ui/support/background.h"
#include "ui/support/message_box.h"
#include "ui/support/restore_point_action.h"
#include "ui/support/retranslated.h"
#include "ui/support/running_work.h"
#include "ui/tweaks/progress_dialog.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/page_scroll.h"

namespace keldo {

namespace {

const QString kNone = QStringLiteral("\u2014");  // —

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Looks up the key table of core/strings, which is separate from Qt's tr(); the page uses both.
QString tr_key(const char* key) {
    return q(t(key));
}

// Rounded from the exact binary value, ties to even (10.25 gives 10.2), whatever the locale.
QString one_decimal(double value) {
    // The longest result is a sign, 309 digits, the point and one decimal, 312 characters in all.
    char text[512];  // room for the largest double in fixed notation
    const auto [end, ec] =
        std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 1);
    if (ec != std::errc()) return kNone;
    // to_chars writes no terminating zero, so the length has to come from the end pointer.
    return QString::fromLatin1(text, static_cast<int>(end - text));
}

// The integer part of a percentage; 0 for a value that is no number at all.
int whole_percent(double value) {
    // NaN and infinity have no int value, and converting them would be undefined behaviour.
    if (!std::isfinite(value)) return 0;
    // Cuts towards zero, so 37.9 gives 37. The clamp comes before the cast because a double
    // outside the range of int cannot be converted either; 1e12 ends as 1000.
    return static_cast<int>(std::clamp(std::trunc(value), -1000.0, 1000.0));
}

// The privilege line's colour is the theme's status colour of the same meaning.
QString privilege_tone(const QString& colour) {
    // These strings have to match the ones dashboard_texts writes. A colour changed in only one of
    // the two places falls through to "secondary".
    if (colour == QLatin1String("#4ADE80")) return QStringLiteral("success");
    if (colour == QLatin1String("#FBBF24")) return QStringLiteral("warning");
    return QStringLiteral("secondary");
}

// Also called with an empty colour by _build, for the dash shown before the first record.
void show_privilege_tone(QLabel* label, const QString& colour) {
    label->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600;"));
    label->setProperty("tone", privilege_tone(colour));
    // Qt does not evaluate property selectors again when a property changes on a styled widget.
    // Removing and reapplying the style makes the new tone visible.
    label->style()->unpolish(label);
    label->style()->polish(label);
}

// One card of the facts grid: the key under which its widgets are stored, the string key of its
// caption, its cell, and whether it has a bar.
struct CardPlace {
    const char* key;
    const char* caption_key;
    int row;
    int column;
    bool bar;
};

// show_info looks these keys up and uses the labels without a null check, so a key renamed or
// removed here must change there too. The same holds for the bar of "ram", the only card that has
// one.
constexpr CardPlace kCards[] = {
    {"os", "os", 0, 0, false},  {"cpu", "cpu", 0, 1, false},         {"gpu", "gpu", 0, 2, false},
    {"ram", "ram", 1, 0, true}, {"storage", "storage", 1, 1, false}, {"net", "net", 1, 2, false},
};

}  // namespace

// Works on the record alone and touches no widget; the result depends only on the arguments and
// the current language.
DashboardTexts dashboard_texts(const SystemInfo& info, std::size_t tweak_count) {
    DashboardTexts texts;

    texts.os = info.windows_version.empty() ? QStringLiteral("Windows") : q(info.windows_version);
    if (!info.windows_build.empty()) {
        // The context is spelled out because this is a free function, without the tr() of the
        // class. It has to stay the class's full name for the translations to be found.
        texts.os += QCoreApplication::translate("keldo::DashboardPage", "  ·  Build %1")
                        .arg(q(info.windows_build));
    }

    if (info.is_admin) {
        texts.privilege = QStringLiteral("\u25cf ") + tr_key("admin_yes");
        // The colour serves as a key here: show_privilege_tone turns it into a tone name and does
        // not paint with it.
        texts.privilege_colour = QStringLiteral("#4ADE80");
    } else {
        texts.privilege = QStringLiteral("\u25cb ") + tr_key("admin_no");
        texts.privilege_colour = QStringLiteral("#FBBF24");
    }
    // A count with its plural form: "1 tweak loaded", "150 Tweaks geladen".
    const int loaded = static_cast<int>(tweak_count);
    texts.tweak_count =
        QCoreApplication::translate("keldo::DashboardPage", "%n tweak(s) loaded", nullptr, loaded);

    texts.cpu = info.cpu_name.empty() ? kNone : q(info.cpu_name);
    texts.gpu = info.gpu_name.empty() ? kNone : q(info.gpu_name);

    const double total = info.ram_total_gb;
    // Never negative, even if the record reports more available than total memory.
    const double used = std::max(0.0, total - info.ram_available_gb);
    const int pct = whole_percent(info.ram_used_percent);
    // A total of zero counts as unknown and gives the dash. With 31.9 in total, 20.0 available and
    // 37.3 percent, used is 11.9 and the text reads "11.9 / 31.9 GB  (37%)". The percentage comes
    // from the record and is not computed from the two amounts shown.
    texts.ram = total != 0.0 ? QStringLiteral("%1 / %2 GB  (%3%)")
                                   .arg(one_decimal(used), one_decimal(total))
                                   .arg(pct)
                             : kNone;
    // The text may show a percentage outside 0 to 100, but the bar's range is fixed, so only the
    // bar's value is limited.
    texts.ram_bar = std::clamp(pct, 0, 100);

    // A device mounted at several places (Linux binds, for one) is one device: named once.
    QStringList volumes;
    QStringList devices;
    // The limit counts volumes taken, not entries read, so repeats use up no place: devices C:,
    // C:, D:, E:, F: give C:, D: and E:.
    for (std::size_t i = 0; i < info.storage.size() && volumes.size() < 3; ++i) {
        const VolumeEntry& volume = info.storage[i];
        if (devices.contains(q(volume.device))) continue;
        devices << q(volume.device);
        volumes << q(volume.device) + QLatin1Char(' ') + one_decimal(volume.percent) +
                       QLatin1Char('%');
    }
    texts.storage = volumes.isEmpty() ? kNone : volumes.join(QStringLiteral(" \u00b7 "));

    QStringList adapters;
    // Here the limit is on entries read: the first two adapters are shown as they come, repeats
    // included.
    for (std::size_t i = 0; i < info.network_adapters.size() && i < 2; ++i) {
        adapters << q(info.network_adapters[i]);
    }
    texts.net = adapters.isEmpty() ? kNone : adapters.join(QStringLiteral(", "));
    return texts;
}

// The delegated constructor has already built the page and started the first refresh when this
// body runs. That is why hero_acting_ exists here, and config_ may come late because only the
// apply and undo runs read it.
DashboardPage::DashboardPage(const AppContext& context, QWidget* parent)
    : DashboardPage(context.engine, parent) {
    config_ = &context.config;
    // The notice label is hidden by _build and shown only here, so without a notice it takes no
    // room in the hero card.
    if (context.acting != nullptr && !context.acting->notice.empty()) {
        hero_acting_->setText(QString::fromStdString(context.acting->notice));
        hero_acting_->show();
    }
}

DashboardPage::DashboardPage(std::shared_ptr<TweakEngine> engine, QWidget* parent)
    : Page(parent), engine_(std::move(engine)) {
    _build();
    // The buttons emit the page's own signals and the page listens to them itself, so emitting
    // open_tweaks or create_restore has the same effect as a click.
    connect(this, &DashboardPage::open_tweaks, this,
            [this] { emit open_page(QStringLiteral("tweaks")); });
    connect(this, &DashboardPage::create_restore, this, &DashboardPage::_create_restore_point);
    // Starts the first gather before the page is shown. If page_shown comes while it still runs,
    // that call starts no second gather.
    refresh();
}

// A gather still running owns its record; its result is dropped with the page.
DashboardPage::~DashboardPage() = default;

// Creates the widgets without their translated texts; those come from _retranslate, which is
// registered last because it writes to nearly all of them.
void DashboardPage::_build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(32, 28, 32, 28);
    root->setSpacing(20);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    title_ = new QLabel(this);
    title_->setStyleSheet(
        QStringLiteral("font-size: 28px; font-weight: 800; letter-spacing: -0.6px;"));
    subtitle_ = new QLabel(this);
    subtitle_->setStyleSheet(QStringLiteral("font-size: 13px;"));
    subtitle_->setProperty("tone", QStringLiteral("secondary"));
    subtitle_->setWordWrap(true);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    refresh_btn_ = new ModernButton(QString(), this, false);
    refresh_btn_->setFixedHeight(40);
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
    // No privilege is known yet, so the line starts in the neutral tone.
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
    // A hidden widget is skipped by the layout, so the lines around it close up.
    hero_acting_->hide();
    lines->addWidget(hero_os_);
    lines->addWidget(hero_admin_);
    lines->addWidget(hero_acting_);
    lines->addWidget(hero_tweaks_);
    lines->addStretch();
    hero_row->addLayout(lines, 1);

    auto* actions = new QVBoxLayout;
    actions->setSpacing(8);
    btn_tweaks_ = new ModernButton(QString(), hero_, true);
    btn_tweaks_->setFixedHeight(40);
    connect(btn_tweaks_, &QPushButton::clicked, this, &DashboardPage::open_tweaks);
    btn_restore_ = new ModernButton(QString(), hero_, false);
    btn_restore_->setFixedHeight(40);
    connect(btn_restore_, &QPushButton::clicked, this, &DashboardPage::create_restore);
    actions->addWidget(btn_tweaks_);
    actions->addWidget(btn_restore_);
    actions->addStretch();
    hero_row->addLayout(actions);
    hero_->add_layout(hero_row);
    column->addWidget(hero_);
    // Placed between the hero and the grid: the order of additions to the column is the order on
    // screen.
    _build_status_card(column, content);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(14);
    for (const CardPlace& place : kCards) {
        // The cards are made without a parent; Qt's layouts give them one when the grid joins the
        // column of a widget.
        grid->addWidget(_make_card(QString::fromLatin1(place.key), place.bar), place.row,
                        place.column);
    }
    // Three columns of one width, whatever their texts.
    for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
    column->addLayout(grid);
    // The only stretch factor of the column: all spare height goes below the cards, none into
    // the cards, whose own stretches would otherwise claim a share.
    column->addStretch(1);
    (new Retranslated(this))->add([this] { _retranslate(); });
}

// The key table's texts and the page's own, looked up again; what the page shows of the
// system and of its runs is shown again from what it holds.
void DashboardPage::_retranslate() {
    title_->setText(tr_key("dashboard"));
    subtitle_->setText(tr_key("dashboard_sub"));
    // The captions are kept without the ellipsis, so that a running job can add it and its end can
    // take it away again.
    refresh_caption_ = tr_key("refresh");
    refresh_btn_->setAccessibleName(refresh_caption_);
    refresh_btn_->setAccessibleDescription(tr("Gathers the system information again"));
    // Passes the present state back in, which changes no state but rebuilds the caption, with its
    // ellipsis if a gather is running.
    _set_refreshing(refreshing_);
    btn_tweaks_->setText(tr_key("open_tweaks"));
    btn_tweaks_->setAccessibleName(tr_key("open_tweaks"));
    btn_tweaks_->setAccessibleDescription(tr("Shows the tweaks page"));
    restore_caption_ = tr_key("create_restore");
    // A restore point may be in progress while the language changes; its ellipsis has to survive
    // the new caption.
    btn_restore_->setText(restore_busy_ ? restore_caption_ + QStringLiteral("\u2026")
                                        : restore_caption_);
    btn_restore_->setAccessibleName(restore_caption_);
    btn_restore_->setAccessibleDescription(
        tr("Creates a Windows System Restore point (needs administrator rights)"));
    for (const CardPlace& place : kCards) {
        const QString key = QString::fromLatin1(place.key);
        const QString caption = tr_key(place.caption_key);
        // The caption is shown in capitals, while the bar's accessible name keeps normal case.
        if (QLabel* label = captions_.value(key)) label->setText(caption.toUpper());
        // Only cards built with a bar have an entry; for the others the hash returns null.
        if (QProgressBar* bar = _bars.value(key)) bar->setAccessibleName(caption);
    }
    status_caption_->setText(tr("Optimization status").toUpper());
    status_card_->setAccessibleName(tr("Optimization status"));
    const auto describe = [](ModernButton* button, const QString& text,
                             const QString& description) {
        button->setText(text);
        button->setAccessibleName(text);
        button->setAccessibleDescription(description);
    };
    describe(btn_apply_again_, tr("Apply again"),
             tr("Applies the tweaks that were changed back again"));
    describe(btn_show_drifted_, tr("Show which"), tr("Lists the tweaks that were changed back"));
    describe(btn_undo_all_, tr("Undo all changes…"),
             tr("Restores every tweak this program applied to how it was before, after a "
                "preview"));
    // Hands the page's own summary back in, so the counts are worded anew without another check.
    show_drift(drift_);
    // Before the first record arrives the cards keep their dashes, instead of texts made from a
    // record that was never gathered.
    if (info_shown_) show_info(info_);
}

// Registers the caption, value and optional bar under `key`, which is how _retranslate and
// show_info find them later. The card is returned without a parent, for the caller to place.
GlassCard* DashboardPage::_make_card(const QString& key, bool with_bar) {
    auto* card = new GlassCard(nullptr, false);
    auto* caption_label = new QLabel(card);
    captions_.insert(key, caption_label);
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
        // Matches ram_bar, which dashboard_texts limits to 0..100.
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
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

// Leaves the card in its state before any check: no drift line, the two drift buttons hidden, and
// undo disabled. show_drift changes this once there is a summary.
void DashboardPage::_build_status_card(QVBoxLayout* column, QWidget* content) {
    status_card_ = new GlassCard(content, false);
    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(6);
    status_caption_ = new QLabel(status_card_);
    status_caption_->setStyleSheet(
        QStringLiteral("font-size: 11px; font-weight: 700; letter-spacing: 0.8px;"));
    status_caption_->setProperty("tone", QStringLiteral("muted"));
    status_applied_ = new QLabel(status_card_);
    status_applied_->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    status_applied_->setWordWrap(true);
    status_drifted_ = new QLabel(status_card_);
    status_drifted_->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600;"));
    // The theme's colour for a warning, readable on its cards.
    status_drifted_->setProperty("tone", QStringLiteral("warning"));
    status_drifted_->setWordWrap(true);
    status_drifted_->hide();
    lines->addWidget(status_caption_);
    lines->addWidget(status_applied_);
    lines->addWidget(status_drifted_);
    lines->addStretch();
    row->addLayout(lines, 1);

    auto* actions = new QVBoxLayout;
    actions->setSpacing(8);
    // Makes the buttons without text; _retranslate gives them caption, accessible name and
    // description together.
    auto button = [this](bool primary) {
        auto* b = new ModernButton(QString(), status_card_, primary);
        b->setFixedHeight(40);
        return b;
    };
    btn_apply_again_ = button(true);
    btn_show_drifted_ = button(false);
    btn_undo_all_ = button(false);
    btn_apply_again_->hide();
    btn_show_drifted_->hide();
    // Nothing is known to be applied yet; _set_runs_enabled enables it when a summary counts at
    // least one applied tweak.
    btn_undo_all_->setEnabled(false);
    connect(btn_apply_again_, &QPushButton::clicked, this, &DashboardPage::_apply_again);
    connect(btn_show_drifted_, &QPushButton::clicked, this, &DashboardPage::_show_drifted);
    connect(btn_undo_all_, &QPushButton::clicked, this, &DashboardPage::_undo_all);
    actions->addWidget(btn_apply_again_);
    actions->addWidget(btn_show_drifted_);
    actions->addWidget(btn_undo_all_);
    actions->addStretch();
    row->addLayout(actions);
    status_card_->add_layout(row);
    column->addWidget(status_card_);
}

void DashboardPage::check_drift() {
    // Without an engine there is nothing to check, and drift_checked is not emitted. A request
    // made during a check is dropped, not queued.
    if (!engine_ || checking_) return;
    checking_ = true;
    // The job holds its own share of the engine, so the engine lives until the check ends, even if
    // the page goes first.
    run_in_background(
        this, [engine = engine_] { return read_drift(*engine); },
        [this](const DriftSummary& summary) {
            // Cleared on failure too; otherwise the guard above would refuse every later check.
            checking_ = false;
            show_drift(summary);
            emit drift_checked();
        },
        [this](const QString&) {
            checking_ = false;
            // A failed check leaves the former summary on the card but still emits the signal, so
            // whoever waits for the end is not left waiting.
            emit drift_checked();
        });
}

// Stores the summary and derives the whole card from it. With 12 applied and 3 drifted the lines
// read "12 applied by this program" and "3 changed back since", and both drift buttons appear.
// With none drifted, the second line and those buttons are hidden.
void DashboardPage::show_drift(const DriftSummary& summary) {
    drift_ = summary;
    const auto drifted = drift_.drifted();
    const int m = static_cast<int>(drifted.size());
    status_applied_->setText(tr("%1 applied by this program").arg(drift_.applied));
    status_drifted_->setText(tr("%1 changed back since").arg(m));
    status_drifted_->setVisible(m > 0);
    btn_apply_again_->setVisible(m > 0);
    btn_show_drifted_->setVisible(m > 0);
    // The drift line is left out of the spoken description when it is hidden on screen.
    status_card_->setAccessibleDescription(m > 0 ? status_applied_->text() + QStringLiteral(", ") +
                                                       status_drifted_->text()
                                                 : status_applied_->text());
    _set_runs_enabled();
}

// The one place that decides whether the two run buttons can be used. An apply and an undo exclude
// each other, so either flag disables both. It has to be called after a change of apply_busy_,
// undo_busy_ or drift_.
void DashboardPage::_set_runs_enabled() {
    const bool idle = !apply_busy_ && !undo_busy_;
    // Needs no count of drifted tweaks: the button is hidden when there are none.
    btn_apply_again_->setEnabled(idle);
    btn_undo_all_->setEnabled(idle && drift_.applied > 0);
}

// Lists the summary already held, one line per tweak, and starts no new check.
void DashboardPage::_show_drifted() {
    QStringList lines;
    for (const DriftReport* report : drift_.drifted()) {
        lines << QStringLiteral("%1 — %2").arg(q(report->name),
                                               report->status == DriftStatus::Partial
                                                   ? tr("Partly changed back")
                                                   : tr("Changed back since you applied it"));
    }
    if (lines.isEmpty()) return;
    message_boxes()->information(this, tr("Changed back since"), lines.join(QLatin1Char('\n')));
}

// Applies the drifted tweaks once more in the background, with a progress dialog. The steps are:
// refuse if busy, collect ids, lock the buttons, read the settings, run, then report through
// `finish` and check again.
void DashboardPage::_apply_again() {
    if (!engine_ || apply_busy_ || undo_busy_) return;
    // The busy flags cover only this page; RunningWork also tells of work registered elsewhere,
    // and then the user gets a notice instead of a run.
    if (const auto work = RunningWork::current()) {
        emit notify(refusal_text(*work, CutOffAction::retry), QStringLiteral("warning"));
        return;
    }
    std::vector<std::string> ids;
    // Copies the ids, because drift_ and the reports it holds may be replaced by another check
    // while the run goes on.
    for (const DriftReport* report : drift_.drifted()) ids.push_back(report->id);
    if (ids.empty()) return;
    // Set only after the early returns above, since from here on `finish` is what clears it.
    apply_busy_ = true;
    _set_runs_enabled();
    // The settings are read now and passed by value, so a change made during the run does not
    // affect it. Without a config manager the settings' own defaults apply.
    const bool restore_point = config_ ? config_->get(settings::auto_restore_point)
                                       : settings::auto_restore_point.fallback;
    const bool backup =
        config_ ? config_->get(settings::auto_backup) : settings::auto_backup.fallback;
    const int keep = config_ ? config_->get(settings::backups_kept_per_tweak)
                             : settings::backups_kept_per_tweak.fallback;
    // The dialog may be destroyed while messages for it are still under way; the QPointer then
    // becomes null and the checks below skip it.
    QPointer<ProgressDialog> dialog = new ProgressDialog(this);
    dialog->show();
    const UiChannel progress(this);
    const ApplyProgress report = [dialog, progress](const QString& message, int current,
                                                    int total) {
        // The report is called from the background job, and widgets may be touched only on the
        // interface thread, so the update is posted there. The message is captured by value
        // because it is used after this call has returned.
        progress.post([dialog, message, current, total] {
            if (dialog) dialog->update_progress(message, current, total);
        });
    };
    // Shared by both endings, so the dialog, the flag and the buttons are reset in one way whether
    // the run returned results or failed as a whole.
    auto finish = [this, dialog](const ApplyOutcome& outcome) {
        if (dialog) {
            dialog->close();
            dialog->deleteLater();
        }
        // Has to precede the next call, which reads the flag.
        apply_busy_ = false;
        _set_runs_enabled();
        int ok = 0;
        QStringList failed;
        // Successes are only counted, while each failure keeps its message. Three results with one
        // failure give "2 applied again, 1 failed:" followed by that message.
        for (std::size_t i = 0; i < outcome.results.size(); ++i) {
            if (outcome.results[i].success) {
                ++ok;
            } else {
                failed << q(outcome.results[i].message);
            }
        }
        // An error of the run as a whole takes precedence over the single results.
        if (!outcome.error.isEmpty()) {
            emit notify(tr("Apply error: %1").arg(outcome.error), QStringLiteral("error"));
        } else if (failed.isEmpty()) {
            emit notify(tr("✓  %n tweak(s) applied again.", nullptr, ok),
                        QStringLiteral("success"));
        } else {
            emit notify(tr("%1 applied again, %2 failed: %3")
                            .arg(ok)
                            .arg(failed.size())
                            .arg(failed.join(QStringLiteral("; "))),
                        QStringLiteral("warning"));
        }
        emit history_line(tr("Applied %n tweak(s) again", nullptr, ok));
        // Only starts the check. At run_done the card may still show the old counts; drift_checked
        // tells when the new ones are in.
        check_drift();
        emit run_done();
    };
    run_in_background(
        this,
        [engine = engine_, ids, restore_point, backup, keep, report, progress] {
            // The number of backups to keep is handed to the engine before the run begins.
            engine->set_backups_kept_per_tweak(keep);
            ApplyOutcome outcome = run_apply(*engine, ids, restore_point, backup, report);
            // Closed once run_apply, the caller of `report`, has returned.
            progress.close();
            return outcome;
        },
        finish,
        [finish](const QString& error) {
            // Wraps the error in an outcome without results, so that `finish` needs no second
            // form.
            ApplyOutcome failed;
            failed.error = error;
            finish(failed);
        });
}

// Only supplies the page's side of the undo: start_undo_all does the work and reports back through
// the hooks. The page is marked busy by the `running` hook, not by the click.
void DashboardPage::_undo_all() {
    if (!engine_ || apply_busy_ || undo_busy_) return;
    const bool restore_point = config_ ? config_->get(settings::auto_restore_point)
                                       : settings::auto_restore_point.fallback;
    UndoAllHooks hooks;
    hooks.notify = [this](const QString& message, const QString& level) {
        emit notify(message, level);
    };
    hooks.history = [this](const QString& line) { emit history_line(line); };
    // Follows the run in both directions: true locks the two run buttons, false releases them.
    hooks.running = [this](bool running) {
        undo_busy_ = running;
        _set_runs_enabled();
    };
    // The outcome is not read here; the card is brought up to date by a fresh check instead.
    hooks.done = [this](const UndoAllOutcome&) {
        check_drift();
        emit run_done();
    };
    start_undo_all(this, engine_, restore_point, std::move(hooks));
}

void DashboardPage::refresh() {
    // Comes before the guard, so the drift is checked even while a gather is still running;
    // check_drift has a guard of its own.
    check_drift();
    if (refreshing_) return;
    _set_refreshing(true);
    run_in_background(
        this, [] { return SystemInfo::gather(); },
        [this](SystemInfo info) {
            // Reset before refreshed is emitted, so a listener already finds refreshing() false
            // and may ask for another refresh.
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

// Keeps the record, then fills the hero and the cards from one set of texts; the Windows line
// therefore reads the same in both places.
void DashboardPage::show_info(const SystemInfo& info) {
    info_ = info;
    info_shown_ = true;
    // A page without an engine shows a count of zero.
    const std::size_t count = engine_ ? engine_->get_all().size() : 0;
    const DashboardTexts texts = dashboard_texts(info_, count);
    hero_os_->setText(texts.os);
    hero_admin_->setText(texts.privilege);
    // Follows the text in the same step, so symbol, wording and tone belong to the same record.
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

// Keeps flag, button and caption together. The ellipsis is added to the stored caption, not to the
// button's present text, so repeated calls do not pile it up.
void DashboardPage::_set_refreshing(bool refreshing) {
    refreshing_ = refreshing;
    refresh_btn_->setEnabled(!refreshing);
    refresh_btn_->setText(refreshing ? refresh_caption_ + QStringLiteral("\u2026")
                                     : refresh_caption_);
}

void DashboardPage::_create_restore_point() {
    // The button is disabled during a request, but the create_restore signal can also be emitted
    // without it.
    if (restore_busy_) return;
    restore_busy_ = true;
    btn_restore_->setEnabled(false);
    btn_restore_->setText(restore_caption_ + QStringLiteral("\u2026"));
    const bool started = create_restore_point_in_background(
        this, engine_,
        [this](bool ok, const QString& message) { _on_restore_point_done(ok, message); });
    // Written on each request, so an earlier refusal does not colour a later failure.
    // _on_restore_point_done reads it to choose the level, so the answer has to come after this
    // line.
    restore_needs_rights_ = !started;
}

void DashboardPage::_on_restore_point_done(bool ok, const QString& message) {
    // The state is reset before the signals go out, so their listeners see the page ready for
    // another request.
    restore_busy_ = false;
    btn_restore_->setEnabled(true);
    btn_restore_->setText(restore_caption_);
    // Missing rights are a warning, because nothing was attempted; a request that ran and failed
    // is an error.
    const QString level = ok                      ? QStringLiteral("success")
                          : restore_needs_rights_ ? QStringLiteral("warning")
                                                  : QStringLiteral("error");
    emit notify(message, level);
    emit restore_done(ok);
}

}  // namespace keldo
