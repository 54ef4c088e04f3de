#pragma once

// The preview of a run that changes tweaks: each tweak and each value with what it holds now
// and what it will hold. Nothing is written until the user confirms. The answer goes through
// one replaceable backend so that tests can give it without a modal dialog.

#include <QDialog>
#include <QString>

#include <memory>

#include "platform/replaceable.h"
#include "tweaks/change_plan.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace keldo {

// The plan as the dialog shows it: the command line's text form, in the window's language.
QString change_plan_text(const ChangePlan& plan);

class ChangePlanDialog : public QDialog {
public:
    ChangePlanDialog(const ChangePlan& plan, const QString& title, const QString& intro,
                     const QString& confirm_caption, QWidget* parent = nullptr);

    QLabel* intro = nullptr;
    QPlainTextEdit* plan_view = nullptr;
    QPushButton* confirm_button = nullptr;
    QPushButton* cancel_button = nullptr;
};

class PlanConfirmation {
public:
    virtual ~PlanConfirmation() = default;
    // True when the user confirms.
    virtual bool confirm(QWidget* parent, const ChangePlan& plan, const QString& title,
                         const QString& intro, const QString& confirm_caption) = 0;
};

platform::Replaceable<PlanConfirmation>& plan_confirmation_slot();
std::shared_ptr<PlanConfirmation> plan_confirmation();
using ScopedPlanConfirmation = platform::ScopedBackend<PlanConfirmation, &plan_confirmation_slot>;

}  // namespace keldo
