/*
 * Shows a letter on a disc and swaps it for a round picture once a download has delivered one.
 * load_url puts the letter up first, ends any earlier download and starts a new one, whose bytes
 * go through _on_data and make_circular. A generation number, raised by each _stop, ties callbacks
 * to the download that started them, so late results are ignored. The free functions derive
 * handles and letters from names.
 */
#include "ui/widgets/avatar.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/widgets/avatar_loader.h"

namespace keldo {

namespace {

constexpr int kTimeoutMs = 12000;
const QByteArray kUserAgent = QByteArrayLiteral("Mozilla/5.0 VudavoReravuzid/1.2");

// Upper-casing can lengthen the text: "ß" becomes "SS".
QString first_upper(const QString& letter) {
    if (letter.isEmpty()) return QStringLiteral("?");
    // A letter outside the basic plane is two UTF-16 units; keep them together.
    const qsizetype n = (letter.size() > 1 && letter[0].isHighSurrogate()) ? 2 : 1;
    return letter.left(n).toUpper();
}

}  // namespace

QString user_handle(const QString& username) {
    QString handle;
    for (const QChar c : username) {
        if (!c.isSpace()) handle += c;
    }
    // A name made only of blanks gives an empty handle, not a lone "@".
    return handle.isEmpty() ? QString() : QStringLiteral("@") + handle.toLower();
}

QString avatar_letter(const QString& name) {
    // Walks whole code points, so a letter stored as two UTF-16 units is tested as one. "_7up"
    // gives "7"; the case is left as it is.
    for (uint point : name.toUcs4()) {
        const char32_t cp = point;
        if (QChar::isLetterOrNumber(cp)) return QString::fromUcs4(&cp, 1);
    }
    return QStringLiteral("?");
}

QPixmap make_circular(const QPixmap& picture, int size) {
    size = std::max(1, size);
    QPixmap canvas(size, size);
    canvas.fill(Qt::transparent);
    if (picture.isNull()) return canvas;

    // Only the centre square can show inside the circle. Cutting it out before scaling keeps
    // a long, thin picture (one pixel wide and a hundred thousand high is a tiny file) from
    // being blown up into an intermediate picture of hundreds of megabytes.
    const int side = std::min(picture.width(), picture.height());
    // A 300 x 200 picture has side 200 and is cut from x = 50, y = 0.
    const QPixmap square =
        picture.copy((picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
    const QPixmap scaled =
        square.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, size, size));
    painter.setClipPath(clip);
    const int dx = std::max(0, (scaled.width() - size) / 2);
    const int dy = std::max(0, (scaled.height() - size) / 2);
    painter.drawPixmap(-dx, -dy, scaled);
    painter.end();
    return canvas;
}

AvatarLabel::AvatarLabel(int size, QWidget* parent)
    : QLabel(parent), size_(std::max(1, size)), user_agent_(kUserAgent), timeout_ms_(kTimeoutMs) {
    setFixedSize(size_, size_);
    setAlignment(Qt::AlignCenter);
    setScaledContents(false);
    set_letter(QStringLiteral("?"));
}

AvatarLabel::~AvatarLabel() {
    // The callbacks capture this, so the download is ended while the members still exist.
    _stop();
}

void AvatarLabel::set_download(const QByteArray& user_agent, int timeout_ms) {
    user_agent_ = user_agent;
    timeout_ms_ = timeout_ms;
}

bool AvatarLabel::is_loading() const {
    // The pointer turns null by itself if the loader is deleted.
    return download_ && download_->running();
}

void AvatarLabel::set_letter(const QString& letter) {
    showing_picture_ = false;
    setPixmap(QPixmap());
    setText(first_upper(letter));
    // A label of 40 gets 16 px text and a radius of 20; for 24 the division gives 10, so the
    // minimum of 12 applies.
    const int font_px = std::max(12, static_cast<int>(size_ / 2.4));
    setStyleSheet(QStringLiteral("background: #5865F2; border-radius: %1px; color: white; "
                                 "font-size: %2px; font-weight: 700;")
                      .arg(size_ / 2)
                      .arg(font_px));
}

void AvatarLabel::load_url(const QString& url, const QString& fallback_letter) {
    set_letter(fallback_letter);
    // Even a call without an address supersedes an earlier download: only the latest call
    // decides what the label shows.
    _stop();
    if (url.isEmpty()) return;

    // Copied after _stop has raised the number. If the first load holds 1 and a second call raises
    // it to 2, the first load's callbacks no longer match and do nothing.
    const quint64 generation = generation_;
    download_ = start_avatar_download(
        url, user_agent_, timeout_ms_, this,
        [this, generation](const QByteArray& data) {
            if (generation == generation_) _on_data(data);
        },
        [this, generation] {
            if (generation == generation_) _on_fail();
        });
}

void AvatarLabel::_on_data(const QByteArray& data) {
    const QImage image = QImage::fromData(data);
    // Bytes that do not decode as an image leave the letter standing and count as a failed load.
    if (image.isNull()) {
        emit load_done(false);
        return;
    }
    setText(QString());
    setPixmap(make_circular(QPixmap::fromImage(image), size_));
    // Replaces the letter's style, whose coloured background would otherwise show through the
    // picture's transparent parts.
    setStyleSheet(QStringLiteral("border-radius: %1px; background: transparent;").arg(size_ / 2));
    // Set before the signal, so a slot that asks shows_picture() gets the new state.
    showing_picture_ = true;
    emit load_done(true);
}

void AvatarLabel::_on_fail() {
    emit load_done(false);
}

void AvatarLabel::_stop() {
    // Raised before abort(), so a callback triggered by the abort itself would already be out of
    // date.
    ++generation_;
    if (download_) download_->abort();
    download_ = nullptr;
}

}  // namespace keldo
