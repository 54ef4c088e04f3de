#pragma once

// The window's translators: the program's own texts (and English plural forms) and Qt's
// texts for its standard buttons and dialogs, embedded under :/translations/.

#include <QString>

namespace keldo {

// Installs the translators for the language set_language chose and keeps them following
// every later set_language, so each change sends QEvent::LanguageChange to every widget.
// Needs the application object; calling it again changes nothing.
void follow_interface_language();

// The language whose translators are installed: "en", "de", or empty before the first call.
QString installed_interface_language();

}  // namespace keldo
