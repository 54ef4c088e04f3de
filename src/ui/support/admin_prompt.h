#pragma once

// The way the main window offers the restart with administrator rights. The prompt dialog
// installs itself here; while none is installed the window falls back to its own answers
// (a warning at start, the direct elevation request from the button).

#include <functional>

class QWidget;

namespace keldo {

// Shows the prompt over `parent` and returns true when it could be shown.
using AdminPromptPresenter = std::function<bool(QWidget* parent)>;

void set_admin_prompt_presenter(AdminPromptPresenter presenter);

// False when no prompt is installed or it failed to show.
bool show_admin_prompt(QWidget* parent);

}  // namespace keldo
