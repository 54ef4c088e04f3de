#pragma once

// Where a profile is saved to or read from: the platform's file dialogs, behind one
// replaceable backend so that tests can name the file without a modal dialog.

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "platform/replaceable.h"

class QWidget;

namespace keldo {

class TweakEngine;

class ProfileFiles {
public:
    virtual ~ProfileFiles() = default;
    // The file to save the profile to, or empty when the user cancelled.
    virtual QString save_path(QWidget* parent, const QString& suggested_name) = 0;
    // The profile to read, or empty when the user cancelled.
    virtual QString open_path(QWidget* parent) = 0;
};

platform::Replaceable<ProfileFiles>& profile_files_slot();
std::shared_ptr<ProfileFiles> profile_files();
// A profile read for the window: its ids split into those the catalog holds (each once, in
// the profile's order) and those it does not; or why the file is no usable profile.
struct ImportedProfile {
    QString name;
    std::vector<std::string> known;
    QStringList unknown;
    QString error;
};
ImportedProfile import_profile(const TweakEngine& engine, const QString& path);

// Writes a profile of `ids` to `path` (atomically); the reason when it could not be written.
QString export_profile(const QString& path, const std::vector<std::string>& ids);

using ScopedProfileFiles = platform::ScopedBackend<ProfileFiles, &profile_files_slot>;

}  // namespace keldo
