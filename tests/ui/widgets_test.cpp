/*
 * Checks the drawing and text widgets by their results: pixels, sizes, style sheet text and
 * signals. Most avatar tests script the download with a fake that answers an address after a given
 * delay, then run the event loop until the label reports; one test uses a real local socket. The
 * cropping tests share a banded picture whose green middle shows which part was kept. Label sizes
 * are compared with those of a plain QLabel. The logo tests write files into the program folder's
 * assets and remove them after each test, because the result depends on what lies there.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <filesystem>

#include "platform/program_folder.h"
#include "ui/shell/profile_chip.h"
#include "ui/support/fake_avatar_fetch.h"
#include "ui/widgets/avatar.h"
#include "ui/widgets/avatar_loader.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/logo.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/wrap_label.h"

namespace keldo {
namespace {

using test::FakeAvatarFetch;
using test::png_of;
using test::wait_until;

// A picture in three vertical bands, red | green | blue, the middle one twice as wide.
QImage three_bands(int w, int h) {
    // The width should be divisible by four so that the bands meet: 200 gives 50 red, 100 green
    // and 50 blue columns.
    QImage image(w, h, QImage::Format_ARGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 4, h, Qt::red);
    p.fillRect(w / 4, 0, w / 2, h, Qt::green);
    p.fillRect(3 * w / 4, 0, w - 3 * w / 4, h, Qt::blue);
    return image;
}

// Compares each colour channel by itself and ignores alpha. With the default tolerance, pure green
// still matches (40, 215, 40).
bool near(const QColor& a, const QColor& b, int tolerance = 40) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

TEST(MakeCircular, CutsTheCentreOfAWidePictureIntoACircle) {
    const QImage out = make_circular(QPixmap::fromImage(three_bands(200, 100)), 40).toImage();
    ASSERT_EQ(out.size(), QSize(40, 40));
    // 200 x 100 scales to 80 x 40; moved left by 20, the green middle fills the square.
    EXPECT_EQ(out.pixelColor(20, 20), QColor(Qt::green));
    // These two points tell cropping from squeezing: squeezed into 40 columns, the picture would
    // be red at 3 and blue at 36.
    EXPECT_EQ(out.pixelColor(3, 20), QColor(Qt::green));
    EXPECT_EQ(out.pixelColor(36, 20), QColor(Qt::green));
    EXPECT_EQ(out.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(out.pixelColor(39, 39).alpha(), 0);
}

// The picture grows ninefold, from 8 to 72. Just alpha is checked, since the source is never
// filled; RGB32 has no transparency, so the centre must be opaque whatever its colour.
TEST(MakeCircular, ScalesASmallPictureUpAndCopesWithNone) {
    const QImage out =
        make_circular(
            QPixmap::fromImage(
                QImage(8, 8, QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32)),
            72)
            .toImage();
    EXPECT_EQ(out.size(), QSize(72, 72));
    EXPECT_EQ(out.pixelColor(36, 36).alpha(), 255);
    EXPECT_EQ(out.pixelColor(70, 2).alpha(), 0);

    // A null pixmap still gives a square of the requested size, fully transparent, so a caller
    // need not test for it.
    const QImage empty = make_circular(QPixmap(), 40).toImage();
    EXPECT_EQ(empty.size(), QSize(40, 40));
    EXPECT_EQ(empty.pixelColor(20, 20).alpha(), 0);
}

// Scaled whole, this picture would need gigabytes and come out empty.
TEST(MakeCircular, LongThinPictureShowsItsCentre) {
    // At a width of 40 the whole picture would be 400,000,000 pixels high, about 64 GB at four
    // bytes a pixel. The centre must therefore be cut out before scaling.
    QImage thin(1, 10000000, QImage::Format_RGB32);
    thin.fill(Qt::blue);
    const QImage out = make_circular(QPixmap::fromImage(thin), 40).toImage();
    ASSERT_EQ(out.size(), QSize(40, 40));
    EXPECT_EQ(out.pixelColor(20, 20), QColor(Qt::blue));
    EXPECT_EQ(out.pixelColor(0, 0).alpha(), 0);
}

// The label upper-cases the letter and shows a question mark for an empty one. The corner radius
// is half the side, 20 for the default label and 36 for 72, which makes the square a disc.
TEST(AvatarLabel, LetterDisc) {
    AvatarLabel small;
    EXPECT_EQ(small.text(), "?");
    small.set_letter("kai");
    EXPECT_EQ(small.text(), "K");
    small.set_letter("");
    EXPECT_EQ(small.text(), "?");
    EXPECT_TRUE(small.styleSheet().contains("border-radius: 20px"));
    EXPECT_TRUE(small.styleSheet().contains("font-size: 16px"));

    AvatarLabel large(72);
    EXPECT_EQ(large.size(), QSize(72, 72));
    EXPECT_TRUE(large.styleSheet().contains("border-radius: 36px"));
    EXPECT_TRUE(large.styleSheet().contains("font-size: 30px"));
}

TEST(AvatarLabel, DownloadedPictureReplacesTheLetter) {
    FakeAvatarFetch fetch;
    // The first value is the delay in milliseconds, the second the bytes to deliver. The picture
    // is twice as wide as high, so it has to be cropped too.
    fetch.answer("https://cdn.test/a.png", {0, png_of(Qt::red, 120, 60)});
    AvatarLabel avatar(40);
    QSignalSpy done(&avatar, &AvatarLabel::load_done);
    avatar.load_url("https://cdn.test/a.png", "k");
    EXPECT_EQ(avatar.text(), "K");  // at once, before the picture
    ASSERT_TRUE(wait_until([&] { return done.count() == 1; }));
    EXPECT_TRUE(avatar.shows_picture());
    EXPECT_EQ(avatar.text(), "");
    EXPECT_EQ(avatar.pixmap().toImage().pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(fetch.last_agent(), "Mozilla/5.0 VudavoReravuzid/1.2");
    EXPECT_EQ(fetch.last_timeout(), 12000);
    // Loading may end a little after load_done, so this is waited for rather than read at once.
    ASSERT_TRUE(wait_until([&] { return !avatar.is_loading(); }));
}

// Covers three ways to fail: bytes that are no picture, a download without a result, and an
// address refused before any fetch. Each must still report once, with false, or a caller waiting
// for load_done would wait for ever.
TEST(AvatarLabel, FailedOrUndecodableDownloadsKeepTheLetter) {
    FakeAvatarFetch fetch;
    fetch.answer("https://cdn.test/html", {0, QByteArray("<!doctype html><p>error</p>")});
    fetch.answer("https://cdn.test/fail", {0, std::nullopt});
    for (const char* url : {"https://cdn.test/html", "https://cdn.test/fail",
                            "http://cdn.test/plain", "file:///etc/passwd", "not a url"}) {
        AvatarLabel avatar;
        QSignalSpy done(&avatar, &AvatarLabel::load_done);
        avatar.load_url(url, "Z");
        // Counting works even if a refused address reports inside load_url(); waiting for a
        // further signal would miss that.
        ASSERT_TRUE(wait_until([&] { return done.count() == 1; })) << url;
        EXPECT_FALSE(done.at(0).at(0).toBool()) << url;
        EXPECT_EQ(avatar.text(), "Z") << url;
        EXPECT_FALSE(avatar.shows_picture()) << url;
    }
    EXPECT_EQ(fetch.started(), 2);  // only the https addresses were fetched
}

TEST(AvatarLabel, TheLatestAddressWinsWhicheverEndsFirst) {
    FakeAvatarFetch fetch;
    fetch.answer("https://cdn.test/first", {600, png_of(Qt::red)});
    fetch.answer("https://cdn.test/second", {0, png_of(Qt::blue)});
    AvatarLabel avatar;
    QSignalSpy done(&avatar, &AvatarLabel::load_done);
    avatar.load_url("https://cdn.test/first", "a");
    // Gives the first download time to start, so that it is superseded while running and not
    // before.
    QTest::qWait(20);
    avatar.load_url("https://cdn.test/second", "b");
    fetch.wait_all_done();  // the superseded download ends last
    // Lets a late delivery from the first download reach the label, if there is one. The single
    // load_done then shows that the old result was dropped without a report.
    QTest::qWait(50);
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(avatar.pixmap().toImage().pixelColor(20, 20), QColor(Qt::blue));
}

TEST(AvatarLabel, DestroyedWhileDownloadingDropsTheResult) {
    FakeAvatarFetch fetch;
    fetch.answer("https://cdn.test/slow", {500, png_of(Qt::red)});
    auto avatar = std::make_unique<AvatarLabel>();
    avatar->load_url("https://cdn.test/slow", "a");
    QTest::qWait(20);
    avatar.reset();  // waits briefly, then leaves the thread to end on its own
    // The thread left behind still uses the fake, so the fake must live until that download has
    // ended.
    fetch.wait_all_done();
    EXPECT_EQ(fetch.done(), 1);
}

TEST(AvatarLoader, OnlyHttpsAddressesAreAllowed) {
    EXPECT_TRUE(AvatarLoader::is_allowed_url("https://cdn.example.com/avatars/1/a.png?size=256"));
    EXPECT_FALSE(AvatarLoader::is_allowed_url("http://cdn.example.com/a.png"));
    // The scheme matches in capitals as well; this address fails because it has no host.
    EXPECT_FALSE(AvatarLoader::is_allowed_url("HTTPS:/no-host"));
    EXPECT_FALSE(AvatarLoader::is_allowed_url("file:///etc/passwd"));
    EXPECT_FALSE(AvatarLoader::is_allowed_url(""));
}

// The real network path, against a local server that accepts and then says nothing: the
// request ends in failed() once its time-out passes.
TEST(AvatarLoader, SilentServerEndsInFailure) {
    QTcpServer server;
    // Without a port given, the system picks a free one, so serverPort() has a value to read only
    // after this call.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> held;
    // The connections are accepted and kept open without a byte sent, so the secure handshake
    // cannot complete and the request has to run into its time-out.
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (server.hasPendingConnections()) held << server.nextPendingConnection();
    });

    QObject context;
    // The loader belongs to context, which is destroyed before the server because it is declared
    // after it. The time-out is 300 ms, far below the 10 seconds allowed for failed().
    auto* loader =
        new AvatarLoader(QString("https://127.0.0.1:%1/avatar.png").arg(server.serverPort()),
                         "test/1.0", 300, &context);
    int failed = 0, finished = 0;
    // Connected before run(), which is called directly on this thread and could report before it
    // returns.
    QObject::connect(loader, &AvatarLoader::failed, &server, [&] { ++failed; });
    QObject::connect(loader, &AvatarLoader::finished, &server, [&] { ++finished; });
    loader->run();
    EXPECT_TRUE(wait_until([&] { return failed == 1; }, 10000));
    EXPECT_EQ(finished, 0);
}

TEST(ProfileChip, GuestFormAndUsers) {
    QWidget window;
    window.resize(1000, 700);
    ProfileChip chip(&window);
    window.show();
    EXPECT_EQ(chip.name_text(), "Guest");
    EXPECT_EQ(chip.subline_text(), "Not signed in");
    EXPECT_EQ(chip.avatar()->text(), "?");
    EXPECT_EQ(chip.height(), 56);

    // The leading underscore is skipped for the disc, and the label turns the x into a capital.
    chip.set_user("_x9");
    EXPECT_EQ(chip.name_text(), "_x9");
    EXPECT_EQ(chip.subline_text(), "Signed in");
    EXPECT_EQ(chip.avatar()->text(), "X");

    // With no display name the chip keeps the guest's name and question mark; the second argument
    // shows up in the line below and does not supply the letter.
    chip.set_user("", "kai");
    EXPECT_EQ(chip.name_text(), "Guest");
    EXPECT_EQ(chip.subline_text(), "@kai");
    EXPECT_EQ(chip.avatar()->text(), "?");

    const int narrow = chip.width();
    chip.set_user("A considerably longer display name", "someone");
    EXPECT_GT(chip.width(), narrow);
}

// Skips spaces and signs up to the first letter or digit, in any script, and keeps its case: "_x9"
// gives a small x, which AvatarLabel capitalises. With nothing usable the answer is a question
// mark.
TEST(AvatarLetter, FirstLetterOrDigit) {
    EXPECT_EQ(avatar_letter("  *Ann"), "A");
    EXPECT_EQ(avatar_letter("_x9"), "x");
    EXPECT_EQ(avatar_letter("#42"), "4");
    EXPECT_EQ(avatar_letter("Émile"), "É");
    EXPECT_EQ(avatar_letter("***"), "?");
    EXPECT_EQ(avatar_letter(""), "?");
}

// One combination of the two flags with the object name it must give. Both flags may be set;
// danger then decides.
struct ButtonCase {
    const char* name;
    bool primary, danger;
    const char* object_name;
};

class ButtonKind : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(ButtonKind, ChosenByObjectName) {
    const ButtonCase& c = GetParam();
    ModernButton button("Go", nullptr, c.primary, c.danger);
    EXPECT_EQ(button.objectName(), c.object_name);
    // Reached with Tab like every other action.
    EXPECT_EQ(button.focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(button.minimumHeight(), 40);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ButtonKind,
                         ::testing::Values(ButtonCase{"primary", true, false, "PrimaryButton"},
                                           ButtonCase{"secondary", false, false, "SecondaryButton"},
                                           ButtonCase{"danger_wins_over_primary", true, true,
                                                      "DangerButton"},
                                           ButtonCase{"danger", false, true, "DangerButton"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GlassCard, GlowIsADropShadowAndOptional) {
    GlassCard glowing;
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(glowing.graphicsEffect());
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->blurRadius(), 28);
    EXPECT_EQ(shadow->offset(), QPointF(0, 6));
    EXPECT_EQ(shadow->color(), QColor(0, 0, 0, 80));
    // A QWidget subclass needs this attribute for its style sheet background to be drawn, unless
    // it paints that itself.
    EXPECT_TRUE(glowing.testAttribute(Qt::WA_StyledBackground));

    GlassCard plain(nullptr, false);
    EXPECT_EQ(plain.graphicsEffect(), nullptr);
    EXPECT_EQ(plain.objectName(), "GlassCard");
    // Created without a parent: add_widget() must adopt the label, and the card then deletes it.
    auto* label = new QLabel("inside");
    plain.add_widget(label);
    EXPECT_EQ(label->parentWidget(), &plain);
}

// A plain word-wrapped QLabel of the same text, font and margins: what a WrapLabel must answer.
struct PlainSizes {
    QSize hint;
    QSize least;
    // Holds for the one width passed to plain_sizes(), unlike the two hints.
    int height;
};

// Builds a new QLabel for each question, so no size measured earlier can slip into the expected
// values.
PlainSizes plain_sizes(const QString& text, const QFont& font, int width, int margin = 0) {
    QLabel plain(text);
    plain.setWordWrap(true);
    plain.setFont(font);
    plain.setMargin(margin);
    return {plain.sizeHint(), plain.minimumSizeHint(), plain.heightForWidth(width)};
}

TEST(WrapLabel, SharedSizesMatchAPlainLabelAndFollowEachChange) {
    const QString long_text = QStringLiteral(
        "Turns off the background service that collects usage data and sends it on a schedule, "
        "which also stops its periodic disk activity.");
    const QString short_text = QStringLiteral("Disable telemetry");
    QFont big = QApplication::font();
    big.setPointSize(big.pointSize() + 6);

    WrapLabel first(long_text);
    // Takes the font from the label itself, so both are measured with the same one even if it
    // differs from the application's.
    const PlainSizes expected = plain_sizes(long_text, first.font(), 240);
    EXPECT_EQ(first.heightForWidth(240), expected.height);
    EXPECT_EQ(first.sizeHint(), expected.hint);
    EXPECT_EQ(first.minimumSizeHint(), expected.least);

    // A second label of the same text finds every size already measured.
    const qsizetype known = WrapLabel::shared_sizes();
    WrapLabel second(long_text);
    EXPECT_EQ(second.heightForWidth(240), expected.height);
    EXPECT_EQ(second.sizeHint(), expected.hint);
    EXPECT_EQ(second.minimumSizeHint(), expected.least);
    EXPECT_EQ(WrapLabel::shared_sizes(), known);

    // A text set through the base class (setText is not virtual) still gets its own height.
    static_cast<QLabel&>(second).setText(short_text);
    EXPECT_EQ(second.heightForWidth(240), plain_sizes(short_text, second.font(), 240).height);
    EXPECT_EQ(second.sizeHint(), plain_sizes(short_text, second.font(), 240).hint);

    // Another font, another margin: measured again, not taken from the label beside it.
    second.setText(long_text);
    second.setFont(big);
    const PlainSizes bigger = plain_sizes(long_text, big, 240);
    EXPECT_EQ(second.heightForWidth(240), bigger.height);
    // Guards the test itself: if both fonts gave the same height, a stale shared size would pass
    // the check above.
    EXPECT_GT(bigger.height, expected.height);
    EXPECT_EQ(second.minimumSizeHint(), bigger.least);
    // A margin of 10 leaves 220 of the 240 pixels for the text and adds 20 to the height, so a
    // size shared by text and font alone would be wrong.
    first.setMargin(10);
    EXPECT_EQ(first.heightForWidth(240), plain_sizes(long_text, first.font(), 240, 10).height);
    EXPECT_EQ(first.sizeHint(), plain_sizes(long_text, first.font(), 240, 10).hint);
}

// Logo files go into the test program folder's assets/ and are removed afterwards.
class LogoFiles : public ::testing::Test {
protected:
    void SetUp() override {
        assets_ = QString::fromStdU16String((platform::program_folder() / "assets").u16string());
        QDir().mkpath(assets_);
    }
    // Leaves no logo for the next test; the badge test and the first check for tiny files rely on
    // finding none.
    void TearDown() override { QDir(assets_).removeRecursively(); }

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = assets_ + "/" + name;
        QFile file(path);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
        // stand in a function that returns one. The file is closed on return, so its bytes are
        // written before a test reads them.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QString assets_;
};

QByteArray png_bytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The folder is searched again on each call, so every file written changes the next answer. Ten
// bytes are too few to count as a logo, while the 500 bytes of the undecodable logo further down
// are enough.
TEST_F(LogoFiles, TinyFilesAreSkipped) {
    EXPECT_FALSE(find_logo_path().has_value());
    write("icon.ico", QByteArray(10, 'x'));
    EXPECT_FALSE(find_logo_path().has_value());
    QByteArray big = png_bytes(three_bands(200, 100));
    // Zero bytes after the picture raise the file size however well the PNG was compressed; this
    // test is about finding the file, not decoding it.
    big.append(QByteArray(2048, '\0'));
    const QString logo = write("logo.png", big);
    ASSERT_TRUE(find_logo_path().has_value());
    // Canonical paths are compared because the same file can be reached under different spellings,
    // for instance through a linked temporary folder.
    EXPECT_EQ(QFileInfo(*find_logo_path()).canonicalFilePath(),
              QFileInfo(logo).canonicalFilePath());
}

TEST_F(LogoFiles, WideLogoShowsItsMiddle) {
    write("logo.png", png_bytes(three_bands(200, 100)));
    const QImage out = make_circular_logo(64, "#3B82F6", false).toImage();
    ASSERT_EQ(out.size(), QSize(64, 64));
    // 200 x 100 becomes 128 x 64 shifted left by 32: only the green middle band shows.
    EXPECT_TRUE(near(out.pixelColor(8, 32), Qt::green));
    EXPECT_TRUE(near(out.pixelColor(56, 32), Qt::green));
    EXPECT_EQ(out.pixelColor(0, 0).alpha(), 0);

    // Tinting washes the picture towards the accent.
    const QImage tinted = make_circular_logo(64, "#FF0000", true).toImage();
    // Pure green has no red in it, so a red tint must raise that channel at the same point.
    EXPECT_GT(tinted.pixelColor(32, 20).red(), out.pixelColor(32, 20).red());
}

// A file that is found but cannot be decoded does not fall back to the badge: the centre stays
// transparent and the ring is still drawn. The ring is checked at the very edge, hence the wider
// tolerance.
TEST_F(LogoFiles, UndecodableLogoLeavesAnEmptyRing) {
    write("logo.png", QByteArray(500, 'x'));
    const QImage out = make_circular_logo(64, "#3B82F6").toImage();
    EXPECT_EQ(out.pixelColor(32, 32).alpha(), 0);
    EXPECT_TRUE(near(out.pixelColor(1, 32), QColor("#3B82F6"), 80));
}

TEST_F(LogoFiles, WithoutALogoABadgeIsDrawnInTheAccent) {
    const QImage out = make_circular_logo(64, "#10B981").toImage();
    EXPECT_EQ(out.pixelColor(32, 8), QColor("#10B981"));  // above the letter
    EXPECT_EQ(out.pixelColor(0, 0).alpha(), 0);
    // The white letter sits in the middle.
    bool white = false;
    // Searches the middle row from column 20 to 43 instead of testing one pixel, since the place
    // of the strokes depends on the font.
    for (int x = 20; x < 44 && !white; ++x) white = out.pixelColor(x, 32) == QColor(Qt::white);
    EXPECT_TRUE(white);

    LogoLabel label(36);
    EXPECT_EQ(label.size(), QSize(36, 36));
    EXPECT_EQ(label.accent(), "#3B82F6");
    label.refresh("#EF4444");
    EXPECT_EQ(label.accent(), "#EF4444");
    // About an eighth of the way down, as with row 8 of 64 above, so the point lies over the
    // letter. It shows that refresh() redraws the picture and does not just store the accent.
    EXPECT_EQ(label.pixmap().toImage().pixelColor(18, 4), QColor("#EF4444"));
}

}  // namespace
}  // namespace keldo
