#pragma once

// The thirteen colour palettes the program can be styled with.

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

namespace keldo {

using ColorMap = QMap<QString, QString>;

// One palette: its id and its 21 keys (`name` plus 20 colour texts).
struct ThemePalette {
    QString id;
    ColorMap colors;
};

// Every palette, in the order in which the settings page lists them.
extern const std::vector<ThemePalette> THEMES;

// The palette of `theme_id`, or nullptr when there is none.
const ThemePalette* find_theme(const QString& theme_id);

// The keys every palette carries, in table order (`name` first).
const QStringList& palette_keys();

}  // namespace keldo
