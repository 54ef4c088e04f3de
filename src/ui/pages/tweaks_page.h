#pragma once

// The page on which the user browses the tweaks by category, switches single tweaks, applies a
// selection or the recommended set, reads a tweak's description and restores a tweak. Applying,
// restoring and reading states run in the background; one run at a time.

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tweaks/catalog_engine.h"
#include "tweaks/state_reader.h"
#include "ui/pages/page.h"
#include "ui/tweaks/apply_run.h"
#include "ui/tweaks/progress_dialog.h"
#include "ui/tweaks/tweak_card_grid.h"
#include "ui/tweaks/undo_all_run.h"

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QPushButton;

namespace keldo {

class ConfigManager;
class ModernButton;
class TweakCard;
class TweakEngine;
struct AppContext;

class TweaksPage : public Page {
    Q_OBJECT

public:
    static constexpr int kRecommendedCount = 18;

    TweaksPage(const AppContext& context, QWidget* parent = nullptr);
    // ReadByCards: each card reads its own state; Given: the cards show `states` (a tweak
    // missing from it reads its own); Later: the states follow through show_states.
    TweaksPage(std::shared_ptr<TweakEngine> engine, ConfigManager& config,
               StateSource source = StateSource::ReadByCards, const TweakStates& states = {},
               QWidget* parent = nullptr);
    ~TweaksPage() override;

    std::optional<WorkKind> running_work() const override;
    // Work of another page (the dashboard's "Apply again" or "Undo all changes…") may have
    // changed tweaks: the registry tweaks' states and the marks are read again.
    void page_shown() override;

    // The widget showing the tweak's card, bound for it if it is scrolled away; it stays
    // bound while it is on screen or among the last few asked for.
    TweakCard* card(const QString& id) const {
        _ensure_cards();
        return cards_->card(id);
    }
    const QStringList& card_order() const {
        _ensure_cards();
        return cards_->ids();
    }
    TweakCardGrid* card_grid() const { return cards_; }
    // Whether the cards have been made (they are, when the page is first shown).
    bool cards_built() const { return cards_built_; }
    const QSet<QString>& selected() const { return selected_; }
    QPushButton* category_button(const QString& key) const { return _cat_buttons.value(key); }
    const QString& active_category() const { return _active_category; }
    QString title_text() const;
    QString subtitle_text() const;
    QString stats_text() const;
    bool apply_busy() const { return _apply_busy; }
    bool restore_busy() const { return !restoring_.isEmpty(); }
    ProgressDialog* progress_dialog() const { return _progress_dialog; }
    ModernButton* apply_selected_button() const { return apply_selected_btn_; }
    ModernButton* quick_button() const { return quick_btn_; }
    ModernButton* undo_all_button() const { return undo_all_btn_; }
    ModernButton* export_button() const { return export_btn_; }
    ModernButton* import_button() const { return import_btn_; }
    bool undo_busy() const { return undo_busy_; }
    QLineEdit* search_field() const { return search_edit_; }
    QScrollArea* cards_scroll() const { return cards_scroll_; }

    // Shows states that were read after the cards were built.
    void show_states(const TweakStates& states);
    // Marks the cards of the tweaks the check found changed back, and clears the others.
    void show_drift(const DriftSummary& summary);
    // Checks the applied tweaks in the background and marks the cards (after every run).
    void check_drift();

signals:
    // The run has ended and the page has shown its outcome.
    void apply_done();
    // A restore has ended and its card shows the state read afterwards.
    void restore_done(const QString& id);
    // An undo of all changes has ended and the cards show the states read afterwards.
    void undo_done();
    // A check of the applied tweaks has ended and the cards show its marks.
    void drift_checked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // `to_top`: the list starts at its beginning (a new category); a refresh keeps its place.
    void _select_category(const QString& key, bool to_top = false);
    void _apply_selected();
    void _apply_recommended();
    void _apply_one(const QString& id);
    void _restore_one(const QString& id);
    void _undo_all();
    void _show_info(const QString& id);

    void _ensure_cards() const;
    void _name_twins();
    bool _shows_applied(const QString& id) const;
    void _build();
    // The controls beside the titles where the page is wide enough, else below them in as
    // many rows as the width needs.
    void _fit_header();
    // The search and the five header buttons, in the order they are laid out.
    std::vector<QWidget*> _header_controls() const;
    void _populate(StateSource source, const TweakStates& states);
    void _filter(const QString& category);
    void _on_select(const QString& id, bool selected);
    // The administrator warning, then the preview of `ids`: the ids to apply, or nothing when
    // the user cancelled. Without confirm_before_apply there is no preview, unless `always`.
    std::optional<std::vector<std::string>> _confirm(const std::vector<std::string>& ids,
                                                     const QString& title,
                                                     const QStringList& unknown = {},
                                                     bool always = false);
    // Each switch of `ids` shows its tweak's state as read now: on only for an applied one.
    void _show_real_states(const std::vector<std::string>& ids);
    void _export_profile();
    void _import_profile();
    void _run_apply(const std::vector<std::string>& ids);
    bool _refuse_while_busy();
    void _set_header_enabled(bool enabled);
    void _clear_card_effects();
    void _on_apply_finished(const ApplyOutcome& outcome);
    void _on_restored(const QString& id, const TweakResult& result, const QString& error,
                      const TweakStates& states);
    QString _category_label(const QString& label, int count) const;
    void _show_read_state(const QString& id, const StateReading& reading);
    void _report_failures(const TweakResults& results);

    std::shared_ptr<TweakEngine> engine_;
    ConfigManager& config_;
    bool cards_built_ = false;
    // Each category button's texts, set again on a language change.
    std::vector<std::function<void()>> category_texts_;
    StateSource pending_source_;
    TweakStates pending_states_;

    TweakCardGrid* cards_ = nullptr;
    QSet<QString> selected_;
    QHash<QString, QPushButton*> _cat_buttons;
    QString _active_category = QStringLiteral("All");

    std::vector<std::string> _last_applied_ids;
    // The tweaks in effect when the latest run began, so its summary counts what changed.
    QSet<QString> applied_before_;
    bool _apply_busy = false;
    // The id of the tweak being restored, empty when none is.
    QString restoring_;
    QPointer<ProgressDialog> _progress_dialog;

    QBoxLayout* header_row_ = nullptr;
    QVBoxLayout* header_controls_ = nullptr;  // the rows of the search and buttons
    std::vector<QHBoxLayout*> header_rows_;   // as many as there are controls; most stay empty
    QLabel* title_lbl_ = nullptr;
    QLabel* subtitle_lbl_ = nullptr;
    QLabel* stats_lbl_ = nullptr;
    ModernButton* apply_selected_btn_ = nullptr;
    ModernButton* quick_btn_ = nullptr;
    ModernButton* undo_all_btn_ = nullptr;
    ModernButton* export_btn_ = nullptr;
    ModernButton* import_btn_ = nullptr;
    bool undo_busy_ = false;
    DriftSummary drift_;
    QScrollArea* cards_scroll_ = nullptr;
    QLineEdit* search_edit_ = nullptr;
};

}  // namespace keldo
