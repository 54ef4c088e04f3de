#include "ui/support/admin_prompt.h"

#include <exception>

namespace keldo {

namespace {

AdminPromptPresenter& presenter() {
    static AdminPromptPresenter current;
    return current;
}

}  // namespace

void set_admin_prompt_presenter(AdminPromptPresenter p) {
    presenter() = std::move(p);
}

bool show_admin_prompt(QWidget* parent) {
    if (!presenter()) {
        return false;
    }
    try {
        return presenter()(parent);
    } catch (const std::exception&) {
        return false;
    } catch (...) {
        return false;
    }
}

}  // namespace keldo
