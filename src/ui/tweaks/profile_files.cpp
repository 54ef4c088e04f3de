/*
 * Moves lists of tweak ids between profile files and the program. The replaceable ProfileFiles
 * backend asks for a path, while import_profile and export_profile do the reading and writing
 * without any window. Both report failure as text in their result.
 */
#include "ui/tweaks/profile_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>

#include "core/profile.h"
#include "core/tweak_engine.h"
#include "platform/text_encoding.h"

namespace keldo {

namespace {

QString profile_filter() {
    return QCoreApplication::translate("ProfileFiles", "Profiles (*.json);;All files (*)");
}

// Both methods return an empty string when the user cancels the file dialog, so callers check for
// that before they import or export.
class DialogProfileFiles final : public ProfileFiles {
public:
    QString save_path(QWidget* parent, const QString& suggested_name) override {
        return QFileDialog::getSaveFileName(
            parent, QCoreApplication::translate("ProfileFiles", "Export profile"),
            QDir::home().filePath(suggested_name), profile_filter());
    }
    QString open_path(QWidget* parent) override {
        return QFileDialog::getOpenFileName(
            parent, QCoreApplication::translate("ProfileFiles", "Import profile"), QDir::homePath(),
            profile_filter());
    }
};

}  // namespace

// When loading fails, error is the one field that gets filled.
ImportedProfile import_profile(const TweakEngine& engine, const QString& path) {
    ImportedProfile imported;
    const LoadedProfile loaded = load_profile(platform::path_from_utf8(path.toStdString()));
    if (!loaded.profile) {
        imported.error = QString::fromStdString(loaded.error);
        return imported;
    }
    imported.name = QString::fromStdString(loaded.profile->name);
    // Ids the catalog does not hold are kept apart rather than dropped, so the caller can name
    // them.
    ProfileIds ids = split_profile_ids(engine, *loaded.profile);
    imported.known = std::move(ids.known);
    for (const std::string& id : ids.unknown) imported.unknown << QString::fromStdString(id);
    return imported;
}

// An empty string means the profile was saved; otherwise it is the error text.
QString export_profile(const QString& path, const std::vector<std::string>& ids) {
    Profile profile;
    const QString version = QCoreApplication::applicationVersion();
    // The version field is never left empty, even when the application has set none.
    profile.program_version = version.isEmpty() ? std::string("unknown") : version.toStdString();
    profile.tweak_ids = ids;
    const auto error = save_profile(platform::path_from_utf8(path.toStdString()), profile);
    return error ? QString::fromStdString(*error) : QString();
}

platform::Replaceable<ProfileFiles>& profile_files_slot() {
    static platform::Replaceable<ProfileFiles> slot(
        [] { return std::make_shared<DialogProfileFiles>(); });
    return slot;
}

std::shared_ptr<ProfileFiles> profile_files() {
    return profile_files_slot().current();
}

}  // namespace keldo
