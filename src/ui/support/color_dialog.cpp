#include "ui/support/color_dialog.h"

#include <QColorDialog>
#include <QIcon>
#include <QPushButton>

namespace keldo {

namespace {

class QtColorDialog final : public ColorDialogBackend {
public:
    std::optional<QColor> choose(QWidget* parent, const QColor& initial,
                                 const QString& title) override {
        // Styled by the window's sheet; the platform's pictures on OK and Cancel would be the
        // only things in the dialog that are not.
        QColorDialog dialog(initial, parent);
        dialog.setWindowTitle(title);
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) button->setIcon(QIcon());
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QColor chosen = dialog.selectedColor();
        if (!chosen.isValid()) return std::nullopt;
        return chosen;
    }
};

}  // namespace

platform::Replaceable<ColorDialogBackend>& color_dialog_slot() {
    static platform::Replaceable<ColorDialogBackend> slot(
        [] { return std::make_shared<QtColorDialog>(); });
    return slot;
}

std::shared_ptr<ColorDialogBackend> color_dialogs() {
    return color_dialog_slot().current();
}

}  // namespace keldo
