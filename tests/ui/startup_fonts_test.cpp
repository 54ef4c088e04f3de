// The fonts of assets/fonts as the start-up loads them, through whichever font database the
// platform has: fontconfig and FreeType on Linux, the system's on Windows (and Wine's there).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>

#include "ui/app/app_setup.h"

namespace keldo {
namespace {

// Lays font files in a temporary folder, runs load_fonts over it and checks the family names that
// come back, then the font choose_application_font makes of them. The two font sets are told apart
// by the file names load_fonts prints to standard output, so a change to that report changes what
// these tests see. Each test has its own folder and depends on no files left by another.
TEST(StartupFonts, TheShippedInterIsLoadedAndBecomesTheApplicationFont) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* weight : {"Regular", "Bold"}) {
        const QString name = QStringLiteral("Inter-%1.otf").arg(QLatin1String(weight));
        ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(KELDO_FONTS_DIR)).filePath(name),
                                folder.filePath(name)))
            << name.toStdString();
    }
    // A broken file beside them is skipped, not fatal.
    QFile broken(folder.filePath(QStringLiteral("Broken.ttf")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a font");
    // Closing flushes the bytes, so load_fonts meets a file with wrong content rather than an
    // empty one.
    broken.close();

    const QStringList families = load_fonts(folder.path());
    // Stops here on an empty list, because front() below needs at least one family.
    ASSERT_FALSE(families.isEmpty());
    EXPECT_TRUE(families.contains(QStringLiteral("Inter"))) << families.join(',').toStdString();
    const QFont font = choose_application_font(families);
    // QFontInfo tells which font the platform really matched, so a family that was named but not
    // registered would show up here as its substitute.
    EXPECT_EQ(QFontInfo(font).family(), families.front());
    EXPECT_EQ(font.pointSize(), 10);
}

TEST(StartupFonts, TheFirstPaintReadsOnlyTheRegularAndBoldFaces) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QStringList names = {"Inter-Bold.otf", "Inter-ExtraBold.otf", "Inter-Medium.otf",
                               "Inter-Regular.otf", "Inter-SemiBold.otf"};
    for (const QString& name : names) {
        ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(KELDO_FONTS_DIR)).filePath(name),
                                folder.filePath(name)))
            << name.toStdString();
    }
    // Each call gets a capture of its own; reading the captured text ends the capture, which keeps
    // the two reports apart.
    testing::internal::CaptureStdout();
    const QStringList first = load_fonts(folder.path(), FontSet::first_paint);
    const std::string first_report = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    const QStringList rest = load_fonts(folder.path(), FontSet::others);
    const std::string rest_report = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(first.contains(QStringLiteral("Inter"))) << first_report;
    EXPECT_FALSE(rest.isEmpty()) << rest_report;
    for (const char* face : {"Inter-Regular.otf", "Inter-Bold.otf"}) {
        EXPECT_NE(first_report.find(face), std::string::npos) << face;
        EXPECT_EQ(rest_report.find(face), std::string::npos) << face;
    }
    // Together with the loop above this splits the five copied faces two to three, each named in
    // exactly one report.
    for (const char* face : {"Inter-ExtraBold.otf", "Inter-SemiBold.otf", "Inter-Medium.otf"}) {
        EXPECT_EQ(first_report.find(face), std::string::npos) << face;
        EXPECT_NE(rest_report.find(face), std::string::npos) << face;
    }
}

TEST(StartupFonts, AMissingFolderLoadsNothing) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // filePath only puts the path together and creates nothing, so load_fonts gets a folder that
    // does not exist.
    EXPECT_TRUE(load_fonts(folder.filePath(QStringLiteral("missing"))).isEmpty());
}

}  // namespace
}  // namespace keldo
