#include "ui/support/interface_language.h"

#include <QCoreApplication>
#include <QTranslator>

#include <memory>
#include <string>

#include "core/logging.h"
#include "core/strings.h"

namespace keldo {

namespace {

struct Translators {
    std::unique_ptr<QTranslator> own;
    std::unique_ptr<QTranslator> qt;
    QString language;
};

Translators& translators() {
    static Translators installed;
    return installed;
}

// A translator for the file, or none when it is missing or broken: the window then shows the
// texts as written, which is English, rather than failing.
std::unique_ptr<QTranslator> load(const QString& name) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(name, QStringLiteral(":/translations"))) {
        get_logger("Language")->warn("Translation {} not found", name.toStdString());
        return nullptr;
    }
    return translator;
}

void install(const QString& language) {
    Translators& current = translators();
    if (current.language == language) return;
    if (current.own) QCoreApplication::removeTranslator(current.own.get());
    if (current.qt) QCoreApplication::removeTranslator(current.qt.get());
    // English needs its own file only for plural forms; Qt's texts are English already.
    current.own = load(QStringLiteral("keldo_") + language);
    current.qt = language == QStringLiteral("en") ? nullptr
                                                   : load(QStringLiteral("qtbase_") + language);
    if (current.qt) QCoreApplication::installTranslator(current.qt.get());
    if (current.own) QCoreApplication::installTranslator(current.own.get());
    current.language = language;
}

}  // namespace

void follow_interface_language() {
    install(QString::fromStdString(get_language()));
    set_language_listener(
        [](const std::string& language) { install(QString::fromStdString(language)); });
}

QString installed_interface_language() {
    return translators().language;
}

}  // namespace keldo
