/*
 * Keeps the installed presenter and the shown-this-run flag in function-local statics, and runs
 * the presenter with its exceptions turned into false.
 */
#include "ui/support/admin_prompt.h"

#include <exception>

namespace keldo {

namespace {

AdminPromptPresenter& presenter() {
    static AdminPromptPresenter current;
    return current;
}

bool& shown_this_run() {
    static bool shown = false;
    return shown;
}

}  // namespace

void set_admin_prompt_presenter(AdminPromptPresenter p) {
    presenter() = std::move(p);
    shown_this_run() = false;
}

bool admin_prompt_shown_this_run() {
    return shown_this_run();
}

bool show_admin_prompt(QWidget* parent) {
    if (!presenter()) {
        return false;
    }
    try {
        const bool shown = presenter()(parent);
        // Once true it stays true: a later failed attempt does not clear it, only installing a
        // presenter does.
        shown_this_run() = shown_this_run() || shown;
        return shown;
    } catch (const std::exception&) {
        return false;
    } catch (...) {
        return false;
    }
}

}  // namespace keldo
