/*
 * Builds and runs the modal prompt that lets the user go on with standard rights or restart
 * elevated. The constructor picks one set of texts by language code and lays out header, body,
 * hint and footer on a card inside a clear window. Continuing and closing both reject the dialog;
 * the restart button records the choice, accepts, and leaves the elevation request to a timer, so
 * it runs after the dialog has closed. That request first checks for running work. The presenter
 * installed at the end connects the dialog to show_admin_prompt.
 */
#include "ui/support/admin_dialog.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/admin_rights.h"
#include "core/logging.h"
#include "ui/support/admin_prompt.h"
#include "ui/support/message_box.h"
#include "ui/support/running_work.h"
#include "ui/support/system_language.h"

namespace keldo {

namespace {

// Room around the card for its shadow (blur 48, offset 18 down).
constexpr int kShadowSide = 24;
constexpr int kShadowTop = 12;
constexpr int kShadowBottom = 40;
// The margins come on top of this: the window is 500 + 2 * 24 = 548 wide. The shadow falls 18
// down, so there is less room above the card (12) than below it (40).
constexpr int kCardWidth = 500;

}  // namespace

const AdminDialogTexts& admin_dialog_strings(const QString& language) {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The strings fill AdminDialogTexts by position: title, body, continue, restart, hint,
    // no_elevation. Swapping two would still compile and show the wrong text.
    static const AdminDialogTexts en{
        QStringLiteral("Administrator required"),
        QStringLiteral("You are running with standard user rights. Most optimizations change "
                       "protected system settings and registry keys that need Administrator "
                       "access.\n\nContinue with limited features, or restart elevated so every "
                       "tweak can apply correctly."),
        QStringLiteral("Continue anyway"),
        QStringLiteral("Restart as Administrator"),
        QStringLiteral("The current window will close after you accept the UAC prompt."),
        QStringLiteral("This system cannot restart the program as Administrator: start it with "
                       "administrator rights to apply every tweak.")};
    static const AdminDialogTexts de{
        QStringLiteral("Administrator erforderlich"),
        QStringLiteral("Sie arbeiten mit Standardbenutzerrechten. Die meisten Optimierungen "
                       "ändern geschützte Systemeinstellungen und Registrierungsschlüssel, die "
                       "Administratorzugriff benötigen.\n\nFahren Sie mit eingeschränkten "
                       "Funktionen fort, oder starten Sie erhöht neu, damit alle Tweaks korrekt "
                       "greifen."),
        QStringLiteral("Trotzdem fortfahren"),
        QStringLiteral("Als Administrator neu starten"),
        QStringLiteral("Das aktuelle Fenster schließt sich, sobald Sie die UAC-Abfrage "
                       "bestätigen."),
        QStringLiteral("Dieses System kann das Programm nicht als Administrator neu starten: "
                       "Starten Sie es mit Administratorrechten, damit alle Tweaks greifen.")};
    static const AdminDialogTexts fr{
        QStringLiteral("Administrateur requis"),
        QStringLiteral("Vous utilisez un compte standard. La plupart des optimisations "
                       "nécessitent les droits administrateur pour s'appliquer correctement."),
        QStringLiteral("Continuer quand même"),
        QStringLiteral("Redémarrer en administrateur"),
        QStringLiteral("La fenêtre actuelle se fermera après validation UAC."),
        QStringLiteral("Ce système ne peut pas redémarrer le programme en administrateur : "
                       "lancez-le avec les droits administrateur pour appliquer chaque tweak.")};
    static const AdminDialogTexts es{
        QStringLiteral("Se requiere administrador"),
        QStringLiteral("Estás usando permisos estándar. La mayoría de optimizaciones necesitan "
                       "administrador para aplicarse correctamente."),
        QStringLiteral("Continuar de todos modos"),
        QStringLiteral("Reiniciar como administrador"),
        QStringLiteral("La ventana actual se cerrará tras aceptar el UAC."),
        QStringLiteral("Este sistema no puede reiniciar el programa como administrador: "
                       "inícialo con permisos de administrador para aplicar cada tweak.")};
    // The match is exact: "de" finds the German texts, while "DE" or "de-AT" falls through to
    // English.
    if (language == QStringLiteral("de")) return de;
    if (language == QStringLiteral("fr")) return fr;
    if (language == QStringLiteral("es")) return es;
    return en;
}

QString _lang() {
    return system_language();
}

ShieldIcon::ShieldIcon(QWidget* parent) : QWidget(parent) {
    // The painting below uses fixed coordinates for this size, so a change here needs the tile and
    // the path changed with it.
    setFixedSize(44, 44);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ShieldIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!painter.isActive()) return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Alpha 28 of 255 is about 11 percent, so what lies behind the tile shows through the tint.
    painter.setBrush(QColor(239, 68, 68, 28));
    painter.drawRoundedRect(QRectF(0, 0, 44, 44), 12, 12);

    // The outline mirrors around x = 22, the middle of the tile: 10 px to either side, from y = 10
    // at the top to the point at y = 36. A change on one side needs the same on the other.
    QPainterPath shield;
    shield.moveTo(22, 10);
    shield.lineTo(32, 14);
    shield.lineTo(32, 24);
    shield.quadTo(32, 32, 22, 36);
    shield.quadTo(12, 32, 12, 24);
    shield.lineTo(12, 14);
    shield.closeSubpath();
    // The pen is set only now so that the tile gets no outline; the empty brush leaves the tint
    // visible inside the shield.
    painter.setPen(QPen(QColor(QStringLiteral("#EF4444")), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shield);
}

AdminDialog::AdminDialog(QWidget* parent, const QString& language) : QDialog(parent) {
    const AdminDialogTexts& texts = admin_dialog_strings(language);
    setObjectName(QStringLiteral("AdminDialog"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    setModal(true);
    setWindowTitle(texts.title);
    // The rounded card and its shadow are painted by the card; the window around it is clear.
    setAttribute(Qt::WA_TranslucentBackground);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kShadowSide, kShadowTop, kShadowSide, kShadowBottom);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("AdminCard"));
    card->setFixedWidth(kCardWidth);
    // The colours of the card and everything on it come from the window's sheet (#AdminCard
    // and the other names below), so the dialog reads in every theme.
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(48);
    shadow->setOffset(0, 18);
    shadow->setColor(QColor(0, 0, 0, 180));
    card->setGraphicsEffect(shadow);
    outer->addWidget(card);

    auto* content = new QVBoxLayout(card);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 22, 16, 8);
    header->setSpacing(0);
    header->addWidget(new ShieldIcon(card));
    header->addSpacing(12);
    title_ = new QLabel(texts.title, card);
    title_->setObjectName(QStringLiteral("AdminTitle"));
    title_->setStyleSheet(
        QStringLiteral("font-size: 18px; font-weight: 700; background: transparent;"));
    // A long title (a translation, a wide fallback font) wraps instead of pushing the close
    // button under it.
    title_->setWordWrap(true);
    // The title takes the spare width, which keeps the close button at the right edge.
    header->addWidget(title_, 1);
    close_btn_ = new QPushButton(QStringLiteral("×"), card);
    close_btn_->setFixedSize(34, 34);
    close_btn_->setCursor(Qt::PointingHandCursor);
    close_btn_->setAccessibleName(QStringLiteral("Close"));
    close_btn_->setObjectName(QStringLiteral("AdminClose"));
    // The sheet's sizes would override the fixed size: its contents are 30 px square, within
    // the 2 px ring the focus fills in.
    close_btn_->setStyleSheet(
        QStringLiteral("QPushButton { font-size: 18px; padding: 0; min-width: 30px; "
                       "max-width: 30px; min-height: 30px; max-height: 30px; }"));
    header->addWidget(close_btn_);
    content->addLayout(header);

    auto* body_block = new QVBoxLayout;
    body_block->setContentsMargins(24, 8, 24, 8);
    auto* frame = new QFrame(card);
    frame->setObjectName(QStringLiteral("AdminBody"));
    auto* frame_layout = new QVBoxLayout(frame);
    frame_layout->setContentsMargins(18, 16, 18, 16);
    body_ = new QLabel(frame);
    body_->setWordWrap(true);
    body_->setTextFormat(Qt::RichText);
    // Escaping has to come before the line breaks are replaced, or the break tags would be escaped
    // too and show as text. The double newline in the English body becomes two breaks, which
    // leaves an empty line between its paragraphs.
    body_->setText(
        QStringLiteral("<div style=\"line-height:155%;\">%1</div>")
            .arg(texts.body.toHtmlEscaped().replace(QStringLiteral("\n"), QStringLiteral("<br>"))));
    // Plain text for screen readers, without the markup the label holds.
    body_->setAccessibleName(texts.body);
    body_->setObjectName(QStringLiteral("AdminBodyText"));
    body_->setStyleSheet(QStringLiteral("font-size: 13.5px; background: transparent;"));
    frame_layout->addWidget(body_);
    body_block->addWidget(frame);
    content->addLayout(body_block);

    auto* hint_row = new QHBoxLayout;
    hint_row->setContentsMargins(24, 0, 24, 0);
    hint_ = new QLabel(texts.hint, card);
    hint_->setWordWrap(true);
    hint_->setObjectName(QStringLiteral("AdminHint"));
    hint_->setStyleSheet(QStringLiteral("font-size: 12px; background: transparent;"));
    hint_row->addWidget(hint_);
    content->addLayout(hint_row);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(24, 14, 24, 22);
    footer->setSpacing(10);
    footer->addStretch();
    continue_btn_ = new QPushButton(texts.continue_text, card);
    continue_btn_->setFixedHeight(44);
    continue_btn_->setCursor(Qt::PointingHandCursor);
    continue_btn_->setObjectName(QStringLiteral("AdminContinue"));
    continue_btn_->setStyleSheet(
        QStringLiteral("QPushButton { padding: 0 19px; font-weight: 600; font-size: 13px; }"));
    restart_btn_ = new QPushButton(texts.restart, card);
    restart_btn_->setFixedHeight(44);
    restart_btn_->setCursor(Qt::PointingHandCursor);
    // The theme's error colour with the words that read on it, and a ring of those words'
    // colour for the focus.
    restart_btn_->setObjectName(QStringLiteral("AdminRestart"));
    restart_btn_->setStyleSheet(
        QStringLiteral("QPushButton { padding: 0 18px; font-weight: 700; font-size: 13px; }"));
    footer->addWidget(continue_btn_);
    footer->addWidget(restart_btn_);
    content->addLayout(footer);
    if (!can_request_elevation()) {
        // A button that cannot work is not offered; the hint says what to do instead.
        hint_->setText(texts.no_elevation);
        // A hidden widget takes no room in the layout, so the footer shrinks to the continue
        // button when adjustSize runs below.
        restart_btn_->hide();
    }

    // Both end in reject, as Escape does in a QDialog, and leave restart_chosen_ false; only the
    // restart button sets it.
    connect(close_btn_, &QPushButton::clicked, this, &QDialog::reject);
    connect(continue_btn_, &QPushButton::clicked, this, &QDialog::reject);
    connect(restart_btn_, &QPushButton::clicked, this, &AdminDialog::_on_restart);
    adjustSize();
}

// The flag is set before accept so that it is there when exec returns and show_admin_dialog reads
// it. The timer hangs on the application object, not on this dialog: show_admin_dialog keeps the
// dialog on its stack, and a timer bound to it would be dropped when that function returns.
void AdminDialog::_on_restart() {
    restart_chosen_ = true;
    accept();
    // From the event loop, after the dialog has gone: the request may end this process.
    QTimer::singleShot(kRestartDelayMs, QCoreApplication::instance(),
                       [] { request_restart_as_admin(); });
}

// Running work is looked up when this runs, not when the button is pressed, so work begun during
// the delay still stops the restart. The warning boxes go over whichever window is active, because
// the dialog that led here is no longer there to be their parent.
void request_restart_as_admin() {
    if (const auto running = RunningWork::current()) {
        // Restarting ends this process, which would cut the work off halfway through.
        const QString text = refusal_text(*running, CutOffAction::restart);
        get_logger("MainWindow")->warn("Restart as Administrator refused: {}", text.toStdString());
        message_boxes()->warning(QApplication::activeWindow(), QStringLiteral("KELDO'S OPTIMIZER"),
                                 text);
        return;
    }
    // A declined or failed request would otherwise end in silence, the dialog already gone.
    if (const std::string why_not = request_admin_explained({}, true); !why_not.empty()) {
        message_boxes()->warning(QApplication::activeWindow(), QStringLiteral("KELDO'S OPTIMIZER"),
                                 QString::fromStdString(why_not));
    }
}

bool show_admin_dialog(QWidget* parent) {
    AdminDialog dialog(parent);
    dialog.adjustSize();
    if (parent != nullptr) {
        const QWidget* window = parent->window();
        const QRect over = window->frameGeometry();
        // The dialog's own rect starts at 0,0, so its centre is half its size. For a 548 x 400
        // dialog over a window centred at 960,540 the corner lands at 960 - 273 = 687 and 540 -
        // 199 = 341. The clear margins count as well, which puts the card itself 14 px above the
        // middle, half of 40 - 12.
        dialog.move(over.center() - dialog.rect().center());
    }
    dialog.exec();
    return dialog.restart_chosen();
}

void install_admin_dialog() {
    // The true returned here says that the prompt was shown, not what the user chose, so
    // show_admin_prompt marks it as shown after Continue as well.
    set_admin_prompt_presenter([](QWidget* parent) {
        show_admin_dialog(parent);
        return true;
    });
}

}  // namespace keldo
