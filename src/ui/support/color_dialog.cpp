#include "ui/support/color_dialog.h"

#include <QColorDialog>

namespace keldo {

namespace {

class QtColorDialog final : public ColorDialogBackend {
public:
    std::optional<QColor> choose(QWidget* parent, const QColor& initial,
                                 const QString& title) override {
        const QColor chosen = QColorDialog::getColor(initial, parent, title);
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
