/*
 * Builds the round logo as a pixmap: a file search picks the picture, which is cropped to a
 * circle, washed with the accent if asked, and ringed in it. The label shows the result at a fixed
 * size. Nothing is cached, so each refresh searches the assets folder and draws again.
 */
#include "ui/widgets/logo.h"

#include <QColor>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/program_folder.h"

namespace keldo {

const QStringList LOGO_NAMES = {QStringLiteral("icon.ico"), QStringLiteral("logo.ico"),
                                QStringLiteral("logo.png"), QStringLiteral("icon.png"),
                                QStringLiteral("logo.jpg")};

std::optional<QString> find_logo_path() {
    const std::filesystem::path assets = platform::program_folder() / "assets";
    for (const QString& name : LOGO_NAMES) {
        const std::filesystem::path candidate = assets / name.toStdU16String();
        // Going through UTF-16 keeps folder names outside ASCII intact, whatever the system's
        // narrow encoding is.
        const QFileInfo info(QString::fromStdU16String(candidate.u16string()));
        // Tiny files are placeholders or broken downloads, never a real logo.
        if (info.isFile() && info.size() > 64) return info.filePath();
    }
    return std::nullopt;
}

QPixmap make_circular_logo(int size, const QString& accent, bool tint) {
    // A size of 0 or less would give a null pixmap, which cannot be painted on.
    size = std::max(1, size);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);

    const QColor accent_color(accent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    QPainterPath clip;
    clip.addEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
    painter.setClipPath(clip);

    if (const auto path = find_logo_path()) {
        const QImage image(*path);
        if (!image.isNull()) {
            const QImage scaled =
                image.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            // The scaled picture covers the square and its overhang is split evenly: a 200 by 100
            // image at size 64 becomes 128 by 64, so dx is 32 and the middle shows.
            const int dx = static_cast<int>(std::floor((scaled.width() - size) / 2.0));
            const int dy = static_cast<int>(std::floor((scaled.height() - size) / 2.0));
            painter.drawImage(QPoint(-std::max(0, dx), -std::max(0, dy)), scaled);
            if (tint) {
                // SourceAtop keeps the alpha already there, so the wash colours the picture but
                // not its transparent parts. The mode is put back below, or the ring would be held
                // to painted pixels too.
                painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
                QColor wash = accent_color;
                wash.setAlpha(55);
                painter.fillRect(QRect(0, 0, size, size), wash);
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
        }
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent_color);
        painter.drawEllipse(QRectF(0, 0, size, size));
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(std::max(1, static_cast<int>(size * 0.42)));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("K"));
    }

    // The clip must go before the ring is drawn: at size 64 the ring reaches radius 32 but the
    // clip stops at 31.5, which would shave its outer edge.
    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(accent_color, 2));
    painter.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    painter.end();
    return pixmap;
}

LogoLabel::LogoLabel(int size, QWidget* parent) : QLabel(parent), size_(size) {
    setFixedSize(size_, size_);
    setAlignment(Qt::AlignCenter);
    refresh(QStringLiteral("#3B82F6"));
}

void LogoLabel::refresh(const QString& accent, bool tint) {
    accent_ = accent;
    setPixmap(make_circular_logo(size_, accent, tint));
    setStyleSheet(QStringLiteral("background: transparent; border: none;"));
}

}  // namespace keldo
