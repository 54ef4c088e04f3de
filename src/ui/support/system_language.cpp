/*
 * Chooses the language for prompts from the system locale, with English for a locale that is
 * absent, not listed or fails to be read.
 */
#include "ui/support/system_language.h"

#include "platform/user_locale.h"

namespace keldo {

QString prompt_language(const std::optional<std::string>& locale_name) {
    if (!locale_name) return QStringLiteral("en");
    const std::string language = platform::locale_language(*locale_name);
    for (const char* code : {"de", "fr", "es"}) {
        // A prefix test, so "deu" also gives "de".
        if (language.starts_with(code)) return QString::fromLatin1(code);
    }
    return QStringLiteral("en");
}

QString system_language() {
    try {
        return prompt_language(platform::user_default_locale_name());
    } catch (...) {
        return QStringLiteral("en");
    }
}

}  // namespace keldo
