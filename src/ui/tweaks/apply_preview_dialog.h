#pragma once

// The preview of an apply run: every tweak of the run with what it will change, value by
// value, before anything is written. Tweaks already in effect are marked and left out unless
// the user takes them in. The answer goes through one replaceable backend so that tests can
// give it without a modal dialog.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/replaceable.h"
#include "tweaks/change_plan.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace keldo {

struct ApplyPreviewRequest {
    ChangePlan plan;
    // Ids the run was asked for that the catalog does not hold: named, never applied.
    QStringList unknown_ids;
    QString title;
    QString intro;
};

// The preview of applying `ids`, with `applied` the ids whose cards show them in effect (the
// plan marks the same ones, and reads no state of its own).
ApplyPreviewRequest make_apply_preview(const TweakEngine& engine,
                                       const std::vector<std::string>& ids,
                                       const QStringList& applied, bool restore_point,
                                       bool value_backup, const QString& title,
                                       const QStringList& unknown_ids = {});

// The lines of one tweak's plan as the preview and a card's details show them:
// "key: now → new (type)", the start type, the script, the entries switched along.
QStringList planned_change_lines(const PlannedTweak& tweak);

// What switching one tweak on would change, read now, as the end of its card's details:
// "<br><br><b>What it will change:</b><br>" and its lines, in HTML; empty for an unknown id.
QString planned_change_html(const TweakEngine& engine, const std::string& id, bool applied);

class ApplyPreviewDialog : public QDialog {
    Q_OBJECT

public:
    explicit ApplyPreviewDialog(const ApplyPreviewRequest& request, QWidget* parent = nullptr);

    // The ids whose boxes are ticked, in the plan's order.
    std::vector<std::string> chosen_ids() const;
    // The whole plan as text, as "Copy as text" puts it on the clipboard.
    QString plan_text() const;
    QString count_text() const;

    QLabel* intro = nullptr;
    QLabel* unknown_label = nullptr;
    QTreeWidget* tree = nullptr;
    QCheckBox* include_applied = nullptr;
    QLabel* count_label = nullptr;
    QPushButton* copy_button = nullptr;
    QPushButton* confirm_button = nullptr;
    QPushButton* cancel_button = nullptr;

private:
    void _update_count();
    void _include_applied(bool include);

    ApplyPreviewRequest request_;
    std::vector<QTreeWidgetItem*> items_;  // one per planned tweak, in the plan's order
};

class ApplyPreview {
public:
    virtual ~ApplyPreview() = default;
    // The ids the user chose to apply, or nothing when the user cancelled.
    virtual std::optional<std::vector<std::string>> choose(QWidget* parent,
                                                           const ApplyPreviewRequest& request) = 0;
};

platform::Replaceable<ApplyPreview>& apply_preview_slot();
std::shared_ptr<ApplyPreview> apply_preview();
using ScopedApplyPreview = platform::ScopedBackend<ApplyPreview, &apply_preview_slot>;

}  // namespace keldo
