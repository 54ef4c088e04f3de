#pragma once

// The circular application logo: the first usable image in assets/, cut to a circle and
// optionally tinted with the accent, or a "K" badge when there is none.

#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <optional>

namespace keldo {

// Candidate file names in assets/, in the order they are tried.
extern const QStringList LOGO_NAMES;

// The first candidate that exists and is larger than 64 bytes.
std::optional<QString> find_logo_path();

QPixmap make_circular_logo(int size = 64, const QString& accent = QStringLiteral("#3B82F6"),
                           bool tint = true);

class LogoLabel : public QLabel {
    Q_OBJECT

public:
    explicit LogoLabel(int size = 72, QWidget* parent = nullptr);

    void refresh(const QString& accent = QStringLiteral("#3B82F6"), bool tint = true);
    const QString& accent() const { return accent_; }

private:
    int size_;
    QString accent_;
};

}  // namespace keldo
