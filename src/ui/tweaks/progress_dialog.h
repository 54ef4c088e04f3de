#pragma once

// The non-modal window that shows the progress of one apply run.

#include <QDialog>

class QLabel;
class QProgressBar;

namespace keldo {

class ProgressDialog : public QDialog {
    Q_OBJECT

public:
    explicit ProgressDialog(QWidget* parent = nullptr);

    void update_progress(const QString& message, int current, int total);

    QLabel* status = nullptr;
    QProgressBar* bar = nullptr;
};

}  // namespace keldo
