/*
 * Shows a full-window greeting that fades in over a painted background, with one button to move on
 * and one to create a restore point. The constructor picks the texts by system language, builds
 * the widgets and leaves the content fully transparent, so start() has to be called before
 * anything but the background can be seen. Opening just emits finished and leaves the next step to
 * the listener. A restore request travels through the create_restore signal into a background job,
 * whose callback updates the page and then emits restore_done. restore_running_ spans that job: it
 * blocks a second request and is what the page reports to RunningWork.
 */
#include "ui/app/welcome_page.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadialGradient>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "core/admin_rights.h"
#include "core/config_manager.h"
#include "ui/support/admin_prompt.h"
#include "ui/support/restore_point_action.h"
#include "ui/support/running_work.h"
#include "ui/support/system_language.h"

namespace keldo {

namespace {

// A one-line label that cuts its text with an ellipsis to the width it is given, instead of
// asking for the width of the whole text (a long typed name must not widen the window).
class ElidedLabel : public QLabel {
public:
    // The parameter has been moved from by the time the body runs, so the body reads full_. The
    // whole text is set first and gets cut at the first resize.
    ElidedLabel(QString full, QWidget* parent) : QLabel(parent), full_(std::move(full)) {
        // A typed name that contains markup is shown letter for letter instead of being rendered
        // as rich text.
        setTextFormat(Qt::PlainText);
        // Ignored makes the layout disregard the text's width hint. This also keeps the setText in
        // resizeEvent from changing the width and causing another resize.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(full_);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // Cuts from full_, not from the text on show, so the hidden letters return when the label
        // gets wider again.
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
};

QColor with_alpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

// The status line below the buttons in the sheet's tone: progress, success or failure.
void set_tone(QLabel* label, const char* tone) {
    label->setProperty("tone", QString::fromLatin1(tone));
    // A style sheet rule that selects on a property is matched when the widget is polished.
    // Without this pair the label would keep the colour of its previous tone.
    label->style()->unpolish(label);
    label->style()->polish(label);
}

}  // namespace

// The code is compared exactly, so "de-DE" or "DE" would give English. The returned reference
// points at a function-level static and stays valid after the call.
const WelcomeTexts& welcome_strings(const QString& language) {
    // The strings fill WelcomeTexts by position: welcome, first, guest, sub, open, restore,
    // working. A field added or moved in the struct needs the same change in all four tables.
    static const WelcomeTexts en{
        QStringLiteral("Welcome back,"),
        QStringLiteral("Welcome,"),
        QStringLiteral("Welcome!"),
        QStringLiteral("Exclusive Windows optimizations for a flawless, high-framerate "
                       "experience.\nEvery change is reversible."),
        QStringLiteral("Open tweaks  →"),
        QStringLiteral("Create restore point"),
        QStringLiteral("Creating restore point…")};
    static const WelcomeTexts de{
        QStringLiteral("Willkommen zurück,"),
        QStringLiteral("Willkommen,"),
        QStringLiteral("Willkommen!"),
        QStringLiteral("Exklusive Windows-Optimierungen für ein sauberes, hochperformantes "
                       "System.\nJede Änderung ist rückgängig machbar."),
        QStringLiteral("Tweaks öffnen  →"),
        QStringLiteral("Wiederherstellungspunkt"),
        QStringLiteral("Wiederherstellungspunkt wird erstellt…")};
    static const WelcomeTexts fr{
        QStringLiteral("Bon retour,"),
        QStringLiteral("Bienvenue,"),
        QStringLiteral("Bienvenue !"),
        QStringLiteral("Optimisations Windows exclusives pour une expérience fluide.\nChaque "
                       "changement est réversible."),
        QStringLiteral("Ouvrir les tweaks  →"),
        QStringLiteral("Point de restauration"),
        QStringLiteral("Création du point de restauration…")};
    static const WelcomeTexts es{
        QStringLiteral("Bienvenido de nuevo,"),
        QStringLiteral("Bienvenido,"),
        QStringLiteral("¡Bienvenido!"),
        QStringLiteral("Optimizaciones de Windows para una experiencia limpia y fluida.\nCada "
                       "cambio es reversible."),
        QStringLiteral("Abrir tweaks  →"),
        QStringLiteral("Punto de restauración"),
        QStringLiteral("Creando punto de restauración…")};
    if (language == QStringLiteral("de")) return de;
    if (language == QStringLiteral("fr")) return fr;
    if (language == QStringLiteral("es")) return es;
    return en;
}

DepthBG::DepthBG(bool effects, QWidget* parent) : QWidget(parent), effects_(effects) {
    // The background covers the whole page, so it lets mouse events through instead of taking them
    // itself.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Paints the plain base first, then lays three translucent gradients of the light colour over it.
// The order matters because the base fill is opaque.
void DepthBG::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!painter.isActive()) return;
    // At least 1, so that the gradient radii below stay above zero for a widget without a size.
    const qreal w = std::max(1, width());
    const qreal h = std::max(1, height());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), base_);
    if (!effects_) return;

    // A dark text colour on a light theme shades rather than lights: half as strong, so the
    // greeting on the light keeps its contrast.
    const int strength = light_.lightness() < base_.lightness() ? 1 : 2;
    // A wide glow a little below the middle. At 1000 x 800 its centre is (500, 440) and its radius
    // 750; with strength 2 the alpha runs from 10 of 255 through 4 to 0.
    QRadialGradient depth(QPointF(0.5 * w, 0.55 * h), 0.75 * std::max(w, h));
    depth.setColorAt(0.0, with_alpha(light_, 5 * strength));
    depth.setColorAt(0.45, with_alpha(light_, 2 * strength));
    depth.setColorAt(1.0, with_alpha(light_, 0));
    painter.fillRect(rect(), depth);

    // A smaller, brighter spot left of the middle: at 1000 x 800 the centre is (420, 384) and the
    // radius 350, with alpha 28 at the centre for strength 2 and 14 for strength 1.
    QRadialGradient light(QPointF(0.42 * w, 0.48 * h), 0.35 * std::max(w, h));
    light.setColorAt(0.0, with_alpha(light_, 14 * strength));
    light.setColorAt(0.4, with_alpha(light_, 4 * strength));
    light.setColorAt(1.0, with_alpha(light_, 0));
    painter.fillRect(rect(), light);

    // A rise of light towards the bottom edge. At a height of 800 it starts at 576; above that the
    // gradient continues its first stop, which has alpha 0, so filling the whole rectangle leaves
    // the upper part as it was.
    QLinearGradient floor(QPointF(0, 0.72 * h), QPointF(0, h));
    floor.setColorAt(0.0, with_alpha(light_, 0));
    floor.setColorAt(1.0, with_alpha(light_, 7 * strength));
    painter.fillRect(rect(), floor);
}

QString WelcomePage::_system_lang() {
    return system_language();
}

// A guest's name is dropped even if one was passed, and an empty name otherwise becomes "Keldo",
// so name_ is empty exactly for guests. Language and look are read once here; a later change of
// the settings does not reach this page.
WelcomePage::WelcomePage(const QString& name, const ConfigManager& config, QWidget* parent,
                         WelcomeGreeting greeting)
    : QWidget(parent),
      name_(greeting == WelcomeGreeting::guest ? QString()
            : name.isEmpty()                   ? QStringLiteral("Keldo")
                                               : name),
      language_(_system_lang()),
      animations_(config.get(settings::animations_enabled)) {
    setObjectName(QStringLiteral("WelcomeWindow"));
    // The callback reads the flag each time it is called, so the answer follows the job without
    // any further registration. No value means the page has nothing running.
    RunningWork::add(this, [this]() -> std::optional<WorkKind> {
        if (restore_running_) return WorkKind::restore_point;
        return std::nullopt;
    });
    const WelcomeTexts& texts = welcome_strings(language_);

    // The background is in no layout, because it has to lie under the content and reach past the
    // margins; resizeEvent gives it its size.
    background_ = new DepthBG(config.get(settings::background_effects), this);
    background_->lower();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(72, 72, 72, 72);
    // With 2 parts of stretch above and 3 below, the block sits somewhat above the middle. The
    // 1:2:1 split of the row gives the content about half the width between the margins.
    root->addStretch(2);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    content_ = new QWidget(this);
    row->addWidget(content_, 2);
    row->addStretch(1);
    root->addLayout(row);
    root->addStretch(3);

    auto* block = new QVBoxLayout(content_);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(14);
    welcome_lbl_ = new QLabel(greeting == WelcomeGreeting::guest   ? texts.guest
                              : greeting == WelcomeGreeting::first ? texts.first
                                                                   : texts.welcome,
                              content_);
    welcome_lbl_->setStyleSheet(
        QStringLiteral("font-size: 54px; font-weight: 300; letter-spacing: -1.4px; "
                       "background: transparent;"));
    welcome_lbl_->setWordWrap(true);
    block->addWidget(welcome_lbl_);

    name_lbl_ = new ElidedLabel(name_, content_);
    name_lbl_->setStyleSheet(
        QStringLiteral("font-size: 56px; font-weight: 800; letter-spacing: -1.6px; "
                       "background: transparent;"));
    // The label may show a cut name, so screen readers and the tool tip get the whole one.
    name_lbl_->setAccessibleName(name_);
    name_lbl_->setToolTip(name_);
    block->addWidget(name_lbl_);
    // Hidden for a guest, whose greeting then stands alone.
    name_lbl_->setVisible(!name_.isEmpty());

    sub_lbl_ = new QLabel(texts.sub, content_);
    sub_lbl_->setWordWrap(true);
    sub_lbl_->setMaximumWidth(520);
    // Set before the label is first styled, so the repolish that set_tone does is not needed here.
    sub_lbl_->setProperty("tone", QStringLiteral("secondary"));
    sub_lbl_->setStyleSheet(QStringLiteral("font-size: 15px; background: transparent;"));
    block->addWidget(sub_lbl_);

    block->addSpacing(10);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    open_btn_ = new QPushButton(texts.open, content_);
    open_btn_->setFixedHeight(48);
    open_btn_->setMinimumWidth(168);
    open_btn_->setCursor(Qt::PointingHandCursor);
    // The window's own buttons, in the theme's colours; the focus ring of the sheet follows
    // their rounded shape.
    open_btn_->setObjectName(QStringLiteral("PrimaryButton"));
    open_btn_->setStyleSheet(
        QStringLiteral("QPushButton { padding: 0 20px; font-weight: 700; font-size: 14px; }"));
    restore_btn_ = new QPushButton(texts.restore, content_);
    restore_btn_->setFixedHeight(48);
    restore_btn_->setCursor(Qt::PointingHandCursor);
    restore_btn_->setObjectName(QStringLiteral("SecondaryButton"));
    restore_btn_->setStyleSheet(
        QStringLiteral("QPushButton { padding: 0 17px; font-weight: 600; font-size: 13px; }"));
    buttons->addWidget(open_btn_);
    buttons->addWidget(restore_btn_);
    buttons->addStretch();
    block->addLayout(buttons);

    restore_status_ = new QLabel(content_);
    restore_status_->setWordWrap(true);
    restore_status_->setTextFormat(Qt::PlainText);
    restore_status_->setMaximumWidth(520);
    restore_status_->setProperty("tone", QStringLiteral("secondary"));
    restore_status_->setStyleSheet(QStringLiteral("font-size: 13px; background: transparent;"));
    // Its room is kept while it is hidden, so the block stays put when a status shows.
    QSizePolicy keep = restore_status_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    restore_status_->setSizePolicy(keep);
    // The metrics are taken from a copy of the font set to 13 pixels, the size in the style sheet
    // above; the two numbers have to change together. Two lines are reserved, so a message that
    // wraps once does not move the block.
    QFont status_font = restore_status_->font();
    status_font.setPixelSize(13);
    restore_status_->setMinimumHeight(2 * QFontMetrics(status_font).lineSpacing());
    restore_status_->hide();
    block->addWidget(restore_status_);

    // The effect sits on the content and not on the page, so the background is fully visible from
    // the start while the text and buttons fade in.
    content_effect_ = new QGraphicsOpacityEffect(content_);
    content_effect_->setOpacity(0.0);
    content_->setGraphicsEffect(content_effect_);

    connect(open_btn_, &QPushButton::clicked, this, [this] { emit finished(true); });
    // The click only raises the signal, so a listener outside can follow it too, and emitting
    // create_restore from elsewhere starts the same job.
    connect(restore_btn_, &QPushButton::clicked, this, &WelcomePage::create_restore);
    // The program's own answer to the restore button: the page shows the outcome itself,
    // since nothing else is on screen to show it.
    connect(this, &WelcomePage::create_restore, this, &WelcomePage::_create_restore_point);
}

double WelcomePage::content_opacity() const {
    return content_effect_ != nullptr ? content_effect_->opacity() : 1.0;
}

void WelcomePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    background_->setGeometry(rect());
    background_->lower();
}

// May be called again: the entrance then starts over from transparent.
void WelcomePage::start() {
    // The animation deletes itself when it stops, and the QPointer then turns null, so a finished
    // fade is skipped here.
    if (fade_) fade_->stop();
    if (animations_) {
        content_effect_->setOpacity(0.0);
        auto* anim = new QPropertyAnimation(content_effect_, "opacity", this);
        anim->setDuration(kFadeMs);
        anim->setStartValue(0.0);
        anim->setEndValue(1.0);
        anim->setEasingCurve(QEasingCurve::OutCubic);
        fade_ = anim;
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        content_effect_->setOpacity(1.0);
    }
    // The timer is bound to the page and does not fire once the page is destroyed. At 450 of 700
    // ms the eased fade stands at 1 - (250/700)^3, about 95 percent, so the content is readable
    // when the offer comes.
    QTimer::singleShot(kAdminPromptDelayMs, this, &WelcomePage::_offer_admin);
}

void WelcomePage::_offer_admin() {
    // Gone on already (the open button within the delay): the window makes its own offer.
    if (!isVisible()) return;
    // The check for an earlier prompt in this run also covers a repeated start(), which sets
    // another timer.
    if (is_admin() || admin_prompt_shown_this_run()) return;
    show_admin_prompt(this);
}

void WelcomePage::_create_restore_point() {
    // The disabled button does not cover every way in, since the create_restore signal can be
    // emitted without it.
    if (restore_running_) return;
    restore_running_ = true;
    // Disabling the button sends the keyboard elsewhere; it comes back when the answer is
    // in, unless the user has moved it on meanwhile.
    const bool keyboard_on_button = restore_btn_->hasFocus();
    restore_btn_->setEnabled(false);
    // Read after the button was disabled, so it names the widget that received the focus in its
    // place, or none. The QPointer guards against that widget being deleted before the answer
    // comes.
    const QPointer<QWidget> moved_to = QApplication::focusWidget();
    set_tone(restore_status_, "secondary");
    restore_status_->setText(welcome_strings(language_).working);
    restore_status_->show();
    // Without administrator rights nothing is run and the answer says they are needed.
    create_restore_point_in_background(
        this, nullptr, [this, keyboard_on_button, moved_to](bool ok, const QString& message) {
            // Cleared before restore_done goes out, so a listener that asks restore_running() gets
            // false.
            restore_running_ = false;
            // Has to come before setFocus, because a disabled widget does not take the focus.
            restore_btn_->setEnabled(true);
            if (keyboard_on_button && QApplication::focusWidget() == moved_to.data()) {
                restore_btn_->setFocus(Qt::OtherFocusReason);
            }
            set_tone(restore_status_, ok ? "success" : "error");
            restore_status_->setText(message);
            // Sent last, when the outcome is already on the page.
            emit restore_done(ok);
        });
}

}  // namespace keldo
