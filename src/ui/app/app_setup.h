#pragma once

// The application-wide preparations of start-up: the fonts shipped in assets/fonts, the
// interface font and the window icon.

#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

namespace keldo {

// Which of the shipped fonts to load. The start-up screens use the regular and the bold face
// only; each further face read before their first paint delays it by a few milliseconds.
enum class FontSet {
    all,
    first_paint,  // the faces named "-Regular" and "-Bold"
    others,       // the rest, once the first page is painted
};

// Adds every *.ttf and *.otf of `folder` (one list, sorted by path) in `which` to the
// application's font database and reports each on standard output. Returns the families
// loaded, in order. A missing folder or a broken file never stops the start-up.
QStringList load_fonts(const QString& folder, FontSet which = FontSet::all);

// The loaded family at 10 points; with none, "Inter", or "Segoe UI" when Inter is not there.
QFont choose_application_font(const QStringList& families);

// The first of icon.ico, logo.ico, logo.png, icon.png in `assets` that is larger than 64 bytes.
std::optional<QString> find_window_icon(const QString& assets);

}  // namespace keldo
