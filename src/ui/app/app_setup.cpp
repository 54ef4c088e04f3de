/*
 * Registers font files with Qt, picks the interface font and looks for a window icon on disk.
 * load_fonts filters a folder by file name, sorts the paths and returns the family names Qt
 * reports. choose_application_font takes the first of these, so the path order decides the
 * interface font. A file Qt cannot load is printed and passed over.
 */
#include "ui/app/app_setup.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>

#include <cstdio>
#include <exception>

namespace keldo {

namespace {

void print_line(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString family_list(const QStringList& families) {
    QStringList quoted;
    for (const QString& family : families) {
        quoted << QStringLiteral("'%1'").arg(family);
    }
    return QStringLiteral("[%1]").arg(quoted.join(QStringLiteral(", ")));
}

}  // namespace

static bool needed_for_first_paint(const QFileInfo& file) {
    // Only the last suffix is dropped, and the hyphen must match: "Inter-Bold.ttf" passes,
    // "Inter-SemiBold.ttf" and "Inter-BoldItalic.ttf" do not.
    const QString base = file.completeBaseName();
    return base.endsWith(QLatin1String("-Regular"), Qt::CaseInsensitive) ||
           base.endsWith(QLatin1String("-Bold"), Qt::CaseInsensitive);
}

QStringList load_fonts(const QString& folder, FontSet which) {
    QStringList loaded;
    const QDir dir(folder);
    if (!dir.exists()) {
        return loaded;
    }
    QStringList paths;
    for (const QFileInfo& info :
         dir.entryInfoList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)) {
        // For a "-Bold" file the test is true: first_paint compares true with true and keeps it,
        // others compares true with false and skips it. The two sets therefore never overlap and
        // together make up all.
        if (which != FontSet::all &&
            needed_for_first_paint(info) != (which == FontSet::first_paint))
            continue;
        paths << info.absoluteFilePath();
    }
    paths.sort();
    for (const QString& path : paths) {
        try {
            const int id = QFontDatabase::addApplicationFont(path);
            if (id < 0) {
                print_line(QStringLiteral("[Fonts] Failed to load %1").arg(path));
                continue;
            }
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            // Duplicates stay: a regular and a bold file of one family add its name twice.
            loaded << families;
            print_line(QStringLiteral("[Fonts] Loaded %1 -> %2")
                           .arg(QFileInfo(path).fileName(), family_list(families)));
        } catch (const std::exception& e) {
            print_line(QStringLiteral("[Fonts] Error loading %1: %2").arg(path, e.what()));
        }
    }
    return loaded;
}

QFont choose_application_font(const QStringList& families) {
    if (!families.isEmpty()) {
        return QFont(families.front(), 10);
    }
    QFont inter(QStringLiteral("Inter"), 10);
    // QFontInfo describes the font Qt really resolved, so a substitute for a missing Inter fails
    // here.
    if (QFontInfo(inter).exactMatch()) {
        return inter;
    }
    return QFont(QStringLiteral("Segoe UI"), 10);
}

std::optional<QString> find_window_icon(const QString& assets) {
    for (const char* name : {"icon.ico", "logo.ico", "logo.png", "icon.png"}) {
        const QFileInfo info(QDir(assets).filePath(QLatin1String(name)));
        if (info.isFile() && info.size() > 64) {
            return info.absoluteFilePath();
        }
    }
    return std::nullopt;
}

}  // namespace keldo
