#pragma once

// The first page: what machine the program runs on (Windows version and build, privilege
// level, number of tweaks, processor, graphics, memory with a bar, storage, network) and two
// actions, opening the tweaks and creating a restore point. The facts are gathered in the
// background each time the page is shown; the texts follow the interface language.

#include <QHash>
#include <QString>

#include <cstddef>
#include <memory>

#include "core/system_info.h"
#include "ui/pages/page.h"
#include "ui/tweaks/undo_all_run.h"

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace keldo {

class ConfigManager;
class GlassCard;
class ModernButton;
class ProgressDialog;
class TweakEngine;
struct AppContext;

// What the page shows for one record; "—" stands for a missing value.
struct DashboardTexts {
    QString os;         // the hero's first line and the operating-system card
    QString privilege;  // "● Administrator" or "○ Standard user"
    QString privilege_colour;
    QString tweak_count;  // "150 tweaks loaded"
    QString cpu;
    QString gpu;
    QString ram;      // "11.9 / 31.9 GB  (37%)"
    int ram_bar = 0;  // 0..100
    QString storage;  // up to three volumes
    QString net;      // up to two adapters
};

// The texts for `info` in the current interface language, with `tweak_count` tweaks loaded.
DashboardTexts dashboard_texts(const SystemInfo& info, std::size_t tweak_count);

class DashboardPage : public Page {
    Q_OBJECT

public:
    DashboardPage(const AppContext& context, QWidget* parent = nullptr);
    // `engine` may be null: no tweaks, and restore points through a manager of the page's own.
    explicit DashboardPage(std::shared_ptr<TweakEngine> engine, QWidget* parent = nullptr);
    ~DashboardPage() override;

    void page_shown() override { refresh(); }
    // A restore point being made, an apply or an undo is not cut off by closing the window.
    std::optional<WorkKind> running_work() const override {
        if (apply_busy_) return WorkKind::apply;
        if (undo_busy_) return WorkKind::restore;
        return restore_busy_ ? std::optional(WorkKind::restore_point) : std::nullopt;
    }

    // Gathers the facts again in the background and shows them when they arrive. A refresh
    // asked for while one runs is not started again.
    void refresh();
    // Shows a gathered record (what a refresh does when its record arrives).
    void show_info(const SystemInfo& info);
    // Checks in the background whether what the program applied still holds, and shows it
    // on the status card (each refresh does, and every run of the card).
    void check_drift();
    void show_drift(const DriftSummary& summary);
    const DriftSummary& drift() const { return drift_; }

    bool refreshing() const { return refreshing_; }
    bool restore_busy() const { return restore_busy_; }
    const SystemInfo& info() const { return info_; }

    QLabel* title() const { return title_; }
    QLabel* subtitle() const { return subtitle_; }
    ModernButton* refresh_button() const { return refresh_btn_; }
    QLabel* hero_os() const { return hero_os_; }
    QLabel* hero_admin() const { return hero_admin_; }
    QLabel* hero_tweaks() const { return hero_tweaks_; }
    // Who approved the elevation and whose settings the tweaks change; hidden when the
    // program simply runs as the user at the desktop.
    QLabel* hero_acting() const { return hero_acting_; }
    ModernButton* tweaks_button() const { return btn_tweaks_; }
    ModernButton* restore_button() const { return btn_restore_; }
    // The "Optimization status" card.
    GlassCard* status_card() const { return status_card_; }
    QLabel* status_applied() const { return status_applied_; }
    QLabel* status_drifted() const { return status_drifted_; }
    ModernButton* apply_again_button() const { return btn_apply_again_; }
    ModernButton* show_drifted_button() const { return btn_show_drifted_; }
    ModernButton* undo_all_button() const { return btn_undo_all_; }
    // The value label of a card ("os", "cpu", "gpu", "ram", "storage", "net").
    QLabel* value(const QString& key) const { return _values.value(key); }
    QProgressBar* bar(const QString& key) const { return _bars.value(key); }

signals:
    void open_tweaks();
    void create_restore();
    // A refresh has ended and its record is shown.
    void refreshed();
    // A restore point request has been answered (after the notification).
    void restore_done(bool ok);
    // A check of the applied tweaks has ended and the status card shows it.
    void drift_checked();
    // "Apply again" or "Undo all changes…" has ended (after its summary).
    void run_done();

private:
    void _build();
    void _retranslate();
    GlassCard* _make_card(const QString& key, bool with_bar);
    void _set_refreshing(bool refreshing);
    void _create_restore_point();
    void _on_restore_point_done(bool ok, const QString& message);
    void _build_status_card(QVBoxLayout* column, QWidget* content);
    void _apply_again();
    void _show_drifted();
    void _undo_all();
    void _set_runs_enabled();

    std::shared_ptr<TweakEngine> engine_;
    // The settings a run follows (restore point, backups); null: the defaults.
    ConfigManager* config_ = nullptr;
    DriftSummary drift_;
    bool apply_busy_ = false;
    bool undo_busy_ = false;
    bool checking_ = false;
    // The record shown; each refresh gathers a fresh one and replaces it.
    SystemInfo info_;
    bool info_shown_ = false;
    bool refreshing_ = false;
    bool restore_busy_ = false;
    // The last request was answered without running anything: the process lacks the rights.
    bool restore_needs_rights_ = false;

    // The button captions in the language of the moment the page was built.
    QString refresh_caption_;
    QString restore_caption_;
    QHash<QString, QLabel*> _values;
    QHash<QString, QProgressBar*> _bars;
    QHash<QString, QLabel*> captions_;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    ModernButton* refresh_btn_ = nullptr;
    GlassCard* hero_ = nullptr;
    QLabel* hero_os_ = nullptr;
    QLabel* hero_admin_ = nullptr;
    QLabel* hero_tweaks_ = nullptr;
    QLabel* hero_acting_ = nullptr;
    ModernButton* btn_tweaks_ = nullptr;
    ModernButton* btn_restore_ = nullptr;
    GlassCard* status_card_ = nullptr;
    QLabel* status_applied_ = nullptr;
    QLabel* status_drifted_ = nullptr;
    QLabel* status_caption_ = nullptr;
    ModernButton* btn_apply_again_ = nullptr;
    ModernButton* btn_show_drifted_ = nullptr;
    ModernButton* btn_undo_all_ = nullptr;
};

}  // namespace keldo
