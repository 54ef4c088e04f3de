#pragma once

// The language of the user's system, for the few screens that speak it instead of the
// program's own language setting: the welcome screen and the administrator prompt.

#include <QString>

#include <optional>
#include <string>

namespace keldo {

// "de", "fr" or "es" when the locale's language begins with one of them (tested in this
// order), otherwise "en"; no locale at all gives "en".
QString prompt_language(const std::optional<std::string>& locale_name);

// prompt_language of the user's default locale.
QString system_language();

}  // namespace keldo
