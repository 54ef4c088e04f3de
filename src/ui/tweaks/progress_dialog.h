#pragma once

// The non-modal window that shows the progress of one apply run.

#include <QDialog>
#include <QStringList>

#include "core/tweak.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace keldo {

class ProgressDialog : public QDialog {
    Q_OBJECT

public:
    explicit ProgressDialog(QWidget* parent = nullptr);

    void update_progress(const QString& message, int current, int total);

    // With detailed output the dialog lists each tweak's outcome below the bar as it comes in;
    // without, the outcomes are kept but not shown.
    void set_detailed_output(bool on);
    bool detailed_output() const { return detailed_; }
    void add_outcome(const QString& name, const TweakResult& result);
    // One line per outcome added: a mark, the tweak's name and its message.
    const QStringList& outcome_lines() const { return outcome_lines_; }

    QLabel* status = nullptr;
    QProgressBar* bar = nullptr;
    QPlainTextEdit* details = nullptr;

private:
    bool detailed_ = false;
    QStringList outcome_lines_;
};

}  // namespace keldo
