#pragma once

// The way the main window offers the restart with administrator rights. The prompt dialog
// installs itself here; while none is installed the window falls back to its own answers
// (a warning at start, the direct elevation request from the button).

#include <functional>

class QWidget;

namespace keldo {

// Shows the prompt over `parent` and returns true when it could be shown.
using AdminPromptPresenter = std::function<bool(QWidget* parent)>;

// Installing a presenter also forgets whether the prompt was shown this run.
void set_admin_prompt_presenter(AdminPromptPresenter presenter);

// False when no prompt is installed or it failed to show.
bool show_admin_prompt(QWidget* parent);

// Whether the prompt has been shown in this run: the offers made at start (the welcome screen,
// then the main window) make one between them, so the user is asked once.
bool admin_prompt_shown_this_run();

}  // namespace keldo
