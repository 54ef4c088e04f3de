#include "ui/app/login_page.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "auth/endpoints.h"
#include "auth/session_manager.h"
#include "core/config_manager.h"
#include "core/strings.h"
#include "ui/style/contrast.h"
#include "ui/style/palettes.h"
#include "ui/style/theme_manager.h"
#include "ui/support/retranslated.h"
#include "ui/support/running_work.h"
#include "ui/widgets/logo.h"

namespace keldo {

namespace {

constexpr int kFieldWidth = 360;

// The colours come from the window's sheet; the page sets only sizes and weights. The field
// keeps its padding when the focus thickens its border, so the text does not move.
const QString kFieldStyle = QStringLiteral(
    "QLineEdit { padding: 0 14px; font-size: 13px; }"
    "QLineEdit:focus { padding: 0 13px; }");

// A label in the sheet's `tone` ("muted", "secondary", ...) or in the text colour.
QLabel* styled_label(const QString& text, const QString& style, QWidget* parent,
                     const char* tone = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(style + QStringLiteral(" background: transparent;"));
    if (tone != nullptr) label->setProperty("tone", QString::fromLatin1(tone));
    return label;
}

QWidget* divider_line(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("LoginDivider"));
    line->setFixedHeight(1);
    return line;
}

QColor with_alpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

// The user's name as the page greets it.
QString greeting_name(const User& user, const char* fallback) {
    if (const std::string name = user.display_name(); !name.empty()) {
        return QString::fromStdString(name);
    }
    if (!user.username.empty()) return QString::fromStdString(user.username);
    return QString::fromLatin1(fallback);
}

}  // namespace

QString keep_paths_whole(const QString& text) {
    // A word joiner after each slash between two path characters: Qt may break a line after
    // a slash, which would split "config/settings.json" over two lines.
    static const QRegularExpression slash(QStringLiteral("(?<=[\\w.-])/(?=[\\w.-])"));
    QString out = text;
    out.replace(slash, QStringLiteral("/\u2060"));
    return out;
}

QString first_line_cut(const QString& message, int limit) {
    const QString line = message.section(QLatin1Char('\n'), 0, 0);
    return line.left(limit);
}

AmbientBackground::AmbientBackground(bool effects, QWidget* parent)
    : QWidget(parent), effects_(effects) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AmbientBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!painter.isActive()) return;
    const qreal w = std::max(1, width());
    const qreal h = std::max(1, height());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), base_);
    if (!effects_) return;

    // A dark text colour on a light theme shades rather than lights: half as strong, so the
    // words on the glow keep their contrast.
    const int strength = light_.lightness() < base_.lightness() ? 1 : 2;
    QRadialGradient glow(QPointF(0.5 * w, 0.42 * h), 0.55 * std::max(w, h));
    glow.setColorAt(0.0, with_alpha(light_, 7 * strength));
    glow.setColorAt(0.45, with_alpha(light_, 2 * strength));
    glow.setColorAt(1.0, with_alpha(light_, 0));
    painter.fillRect(rect(), glow);

    QRadialGradient floor(QPointF(0.5 * w, 1.05 * h), 0.55 * w);
    floor.setColorAt(0.0, with_alpha(light_, 9 * strength));
    floor.setColorAt(0.5, with_alpha(light_, 2 * strength));
    floor.setColorAt(1.0, with_alpha(light_, 0));
    painter.fillRect(rect(), floor);
}

LoginPage::LoginPage(ConfigManager& config, SessionManager* session, QWidget* parent)
    : QWidget(parent), config_(config), session_(session) {
    setObjectName(QStringLiteral("LoginWindow"));
    RunningWork::add(this, [this]() -> std::optional<WorkKind> {
        if (discord_running_) return WorkKind::sign_in;
        return std::nullopt;
    });
    _build();
    QTimer::singleShot(50, this, &LoginPage::_fade_in);
}

// The flow is abandoned before anything else of the page goes, so no result of it can
// arrive at a page that is half destroyed.
LoginPage::~LoginPage() {
    _auth.reset();
}

void LoginPage::_build() {
    const QString theme_id = QString::fromStdString(config_.get(settings::theme));
    background_ = new AmbientBackground(config_.get(settings::background_effects), this);
    background_->lower();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 24, 24, 20);
    root->setSpacing(0);

    // Language choice, top right.
    auto* top = new QHBoxLayout;
    top->addStretch();
    // The page's texts follow the language chosen on it at once; each is set by a step that
    // runs again on every language change.
    auto* texts = new Retranslated(this);
    auto* language_label =
        styled_label(QString(), QStringLiteral("font-size: 12px;"), this, "muted");
    top->addWidget(language_label);
    top->addSpacing(8);
    lang_combo_ = new QComboBox(this);
    lang_combo_->setFixedWidth(120);
    lang_combo_->setView(new QListView(lang_combo_));  // so the popup takes the sheet
    lang_combo_->addItem(QStringLiteral("English"), QStringLiteral("en"));
    lang_combo_->addItem(QStringLiteral("Deutsch"), QStringLiteral("de"));
    lang_combo_->setStyleSheet(QStringLiteral("QComboBox { font-size: 12px; }"));
    std::string language = config_.get(settings::language);
    if (language.empty()) language = "en";
    const int selected = lang_combo_->findData(QString::fromStdString(language));
    if (selected >= 0) lang_combo_->setCurrentIndex(selected);
    connect(lang_combo_, &QComboBox::currentIndexChanged, this, &LoginPage::_on_lang);
    top->addWidget(lang_combo_);
    root->addLayout(top);

    root->addStretch(2);

    auto* centre_row = new QHBoxLayout;
    centre_row->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);

    auto* brand = new QHBoxLayout;
    brand->setSpacing(10);
    brand->addStretch();
    auto* logo = new LogoLabel(36, this);
    // The badge drawn when there is no logo image takes the accent, as the window's does.
    logo->refresh(ThemeManager::usable_accent(
                      QString::fromStdString(config_.get(settings::accent_color)), theme_id),
                  false);
    brand->addWidget(logo);
    brand->addWidget(styled_label(
        QStringLiteral("KELDO'S OPTIMIZER"),
        QStringLiteral("font-size: 22px; font-weight: 800; letter-spacing: -0.3px;"), this));
    brand->addStretch();
    column->addLayout(brand);
    column->addSpacing(36);

    auto* form = new QVBoxLayout;
    form->setSpacing(14);
    form->setAlignment(Qt::AlignHCenter);
    const QString caption_style =
        QStringLiteral("font-size: 11px; font-weight: 700; letter-spacing: 0.8px;");
    auto* caption = styled_label(QString(), caption_style, this, "muted");
    caption->setFixedWidth(kFieldWidth);
    form->addWidget(caption, 0, Qt::AlignHCenter);

    email_edit_ = new QLineEdit(this);
    email_edit_->setFixedSize(kFieldWidth, 44);
    email_edit_->setPlaceholderText(QStringLiteral("you@example.com"));
    email_edit_->setStyleSheet(kFieldStyle);
    // The sheet has no word for the hint's colour: the theme's muted text, which stands out
    // from the field's fill.
    const ThemePalette* palette = find_theme(theme_id);
    if (palette == nullptr) palette = &THEMES.front();
    QPalette field_palette = email_edit_->palette();
    field_palette.setColor(QPalette::PlaceholderText,
                           palette_color(palette->colors.value(QStringLiteral("text_muted"))));
    email_edit_->setPalette(field_palette);
    connect(email_edit_, &QLineEdit::returnPressed, this, &LoginPage::_local_login);
    form->addWidget(email_edit_, 0, Qt::AlignHCenter);
    caption->setBuddy(email_edit_);

    form->addSpacing(6);
    login_btn_ = new QPushButton(this);
    login_btn_->setFixedSize(kFieldWidth, 46);
    login_btn_->setCursor(Qt::PointingHandCursor);
    login_btn_->setObjectName(QStringLiteral("PrimaryButton"));
    login_btn_->setStyleSheet(QStringLiteral("QPushButton { font-size: 14px; font-weight: 700; }"));
    connect(login_btn_, &QPushButton::clicked, this, &LoginPage::_local_login);
    form->addWidget(login_btn_, 0, Qt::AlignHCenter);

    form->addSpacing(10);
    auto* divider = new QWidget(this);
    divider->setFixedWidth(kFieldWidth);
    auto* divider_row = new QHBoxLayout(divider);
    divider_row->setContentsMargins(0, 0, 0, 0);
    divider_row->setSpacing(10);
    divider_row->addWidget(divider_line(divider), 1);
    auto* word = styled_label(QString(), QStringLiteral("font-size: 11px; font-weight: 700;"),
                              divider, "secondary");
    word->setAlignment(Qt::AlignCenter);
    divider_row->addWidget(word);
    divider_row->addWidget(divider_line(divider), 1);
    form->addWidget(divider, 0, Qt::AlignHCenter);

    form->addSpacing(10);
    discord_btn_ = new QPushButton(this);
    discord_btn_->setFixedSize(kFieldWidth, 46);
    discord_btn_->setCursor(Qt::PointingHandCursor);
    // The provider's own blue in every theme, from the sheet; only its size differs here.
    discord_btn_->setObjectName(QStringLiteral("DiscordButton"));
    discord_btn_->setStyleSheet(
        QStringLiteral("QPushButton { padding: 0; font-size: 14px; font-weight: 700; }"));
    connect(discord_btn_, &QPushButton::clicked, this, &LoginPage::_start_discord);
    form->addWidget(discord_btn_, 0, Qt::AlignHCenter);
    _build_cancel(form);

    form->addSpacing(16);
    auto* guest_row = new QHBoxLayout;
    guest_row->setSpacing(0);
    guest_row->addStretch();
    auto* guest_question =
        styled_label(QString(), QStringLiteral("font-size: 12px;"), this, "muted");
    guest_row->addWidget(guest_question);
    guest_row->addSpacing(6);
    // Outlined in its own rounded shape when the keyboard is on it (the sheet's #GuestLink).
    guest_link_ =
        styled_label(QString(), QStringLiteral("font-size: 12px; font-weight: 600;"), this);
    guest_link_->setObjectName(QStringLiteral("GuestLink"));
    guest_link_->setCursor(Qt::PointingHandCursor);
    // Reachable from the keyboard as well: Tab to it, then Return or Space.
    guest_link_->setFocusPolicy(Qt::StrongFocus);
    guest_link_->installEventFilter(this);
    guest_row->addWidget(guest_link_);
    guest_row->addStretch();
    form->addLayout(guest_row);

    status_ = new QLabel(this);
    status_->setAlignment(Qt::AlignCenter);
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::PlainText);
    status_->setFixedWidth(kFieldWidth);
    _set_status(QString(), StatusLook::Neutral);
    // Two lines are kept for the status from the start, so the form stays put when one shows.
    QFont status_font = status_->font();
    status_font.setPixelSize(12);
    status_->setMinimumHeight(2 * QFontMetrics(status_font).lineSpacing() + 4);
    form->addWidget(status_, 0, Qt::AlignHCenter);

    column->addLayout(form);
    centre_row->addLayout(column);
    centre_row->addStretch(1);
    root->addLayout(centre_row);

    root->addStretch(3);
    // The system the program runs on, not the one it is written for.
    const QString system = QSysInfo::productType() == QStringLiteral("windows")
                               ? QStringLiteral("Windows")
                               : QSysInfo::prettyProductName();
    root->addWidget(styled_label(QStringLiteral("v1.1.0 · %1").arg(system),
                                 QStringLiteral("font-size: 11px;"), this, "muted"),
                    0, Qt::AlignLeft | Qt::AlignBottom);

    if (session_ != nullptr && session_->user()) {
        const User& user = *session_->user();
        const QString name = greeting_name(user, "User");
        _say([name] { return tr("Previously signed in as %1").arg(name); }, StatusLook::Neutral);
        email_edit_->setText(user.email.empty() ? name : QString::fromStdString(user.email));
    }

    texts->add([=, this] {
        language_label->setText(tr("Language"));
        lang_combo_->setAccessibleName(tr("Language"));
        caption->setText(tr("E-MAIL / NAME"));
        email_edit_->setAccessibleName(tr("Name or e-mail address"));
        login_btn_->setText(tr("Sign in  →"));
        login_btn_->setAccessibleName(tr("Sign in with this name"));
        word->setText(tr("OR"));
        discord_btn_->setText(tr("  Login with Discord"));
        discord_btn_->setAccessibleName(tr("Login with Discord in the browser"));
        guest_question->setText(tr("Continue without account?"));
        guest_link_->setText(tr("Continue as guest"));
        guest_link_->setAccessibleName(tr("Continue as guest"));
        cancel_btn_->setText(tr("Cancel"));
        cancel_btn_->setAccessibleName(tr("Cancel the Discord sign-in"));
        // A status the page said itself is said again; one that came from elsewhere stays.
        if (status_maker_) _set_status(status_maker_(), status_look_, status_maker_);
    });
}

void LoginPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    background_->setGeometry(rect());
    background_->lower();
}

bool LoginPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == guest_link_) {
        const bool pressed = event->type() == QEvent::MouseButtonPress &&
                             static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        bool key = false;
        if (event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            key = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space;
        }
        if (pressed || key) {
            emit skip_login();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LoginPage::start_intro() {
    _fade_in();
}

void LoginPage::_fade_in() {
    if (fade_) fade_->stop();
    if (!config_.get(settings::animations_enabled)) {
        setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0.0);
    setGraphicsEffect(effect);
    auto* anim = new QPropertyAnimation(effect, "opacity", this);
    anim->setDuration(kFadeMs);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    // At full opacity the effect only costs: the page paints directly again.
    QPointer<QGraphicsOpacityEffect> faded = effect;
    connect(anim, &QPropertyAnimation::finished, this, [this, faded] {
        if (faded && graphicsEffect() == faded) setGraphicsEffect(nullptr);
    });
    fade_ = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void LoginPage::_on_lang(int index) {
    QString code = lang_combo_->itemData(index).toString();
    if (code.isEmpty()) code = QStringLiteral("en");
    try {
        config_.set(settings::language, code.toStdString());
    } catch (const std::exception&) {
        // Not stored: the choice still holds for this run.
    }
    set_language(code.toStdString());
    _say([] { return tr("Language saved"); }, StatusLook::Neutral);
}

void LoginPage::_local_login() {
    if (!login_btn_->isEnabled()) return;  // a sign-in is already on its way
    const QString typed = email_edit_->text().trimmed();
    if (typed.isEmpty()) {
        _say([] { return tr("Enter a name or email to continue."); }, StatusLook::Error);
        return;
    }
    login_btn_->setEnabled(false);
    const LocalUser user(typed.toStdString());
    if (session_ != nullptr) session_->save(user);
    _say([name =
              QString::fromStdString(user.display_name())] { return tr("Welcome, %1").arg(name); },
         StatusLook::Success);
    QTimer::singleShot(100, this, [this, user] { _emit_login(user); });
}

void LoginPage::_start_discord() {
    if (discord_running_) return;
    if (!sign_in_refusal_.isEmpty()) {
        // Said whole: it is the reason, not a failure to be cut short.
        _set_status(sign_in_refusal_, StatusLook::Error);
        return;
    }
    // Disabling the button moves the keyboard on to the guest link; a failure that comes at
    // once gives it back, so a second Space does not go on as a guest unasked.
    const bool keyboard_on_button = discord_btn_->hasFocus();
    auto fail_at_once = [this, keyboard_on_button](const QString& message) {
        _on_discord_err(message);
        if (keyboard_on_button) discord_btn_->setFocus(Qt::OtherFocusReason);
    };
    discord_btn_->setEnabled(false);
    login_btn_->setEnabled(false);
    resting_status_ = status_->text();
    resting_maker_ = status_maker_;
    resting_look_ = status_look_;
    const DiscordEndpoints endpoints = DiscordEndpoints::from_settings(config_);
    // The address comes from a file others may be able to write: the user sees where the
    // browser is sent before it goes there.
    if (const auto other = endpoints.other_address()) {
        _say(
            [address = QString::fromStdString(*other)] {
                return first_line_cut(
                    tr("Opening %1 in your browser (not Discord's own address)…").arg(address));
            },
            StatusLook::Neutral);
    } else {
        _say([] { return tr("Opening Discord in your browser…"); }, StatusLook::Neutral);
    }

    const QString id = QString::fromStdString(config_.get(settings::discord_client_id)).trimmed();
    const QString secret =
        QString::fromStdString(config_.get(settings::discord_client_secret)).trimmed();
    if (id.isEmpty()) {
        // The settings page has no field for it: point to where it is set.
        fail_at_once(
            tr("Discord Client ID missing. Put it into discord_client_id in "
               "config/settings.json (see “Sign-in applications” in the README)."));
        return;
    }
    // A new flow replaces a finished one; nothing of the old one can arrive any more.
    _auth = std::make_unique<DiscordAuth>(id.toStdString(), secret.toStdString(), discord_port_,
                                          endpoints);
    _set_discord_running(true);
    const int flow = discord_flow_;
    try {
        // The callbacks come from the flow's worker thread (or at once, for a refusal): each
        // only posts the result to the page. A result still pending when the page is gone is
        // dropped, and the page's destructor ends the flow first.
        _auth->login(
            [this, flow](const DiscordUser& user) {
                QMetaObject::invokeMethod(this, [this, flow, user] {
                    if (flow == discord_flow_) _on_discord_ok(user);
                });
            },
            [this, flow](const std::string& message) {
                QMetaObject::invokeMethod(
                    this, [this, flow, text = QString::fromStdString(message)] {
                        if (flow != discord_flow_) return;
                        _on_discord_err(text.isEmpty() ? tr("Discord login failed") : text);
                    });
            });
    } catch (const std::exception& e) {
        fail_at_once(QString::fromUtf8(e.what()));
    }
}

void LoginPage::_on_discord_ok(const DiscordUser& user) {
    _set_discord_running(false);
    if (session_ != nullptr) session_->save(user);
    _say([name = greeting_name(user, "user")] { return tr("Welcome, %1").arg(name); },
         StatusLook::Success);
    QTimer::singleShot(80, this, [this, user] { _emit_login(user); });
}

void LoginPage::_on_discord_err(const QString& message) {
    _set_discord_running(false);
    const QString text = message.isEmpty() ? tr("Discord login failed.") : message;
    _set_status(first_line_cut(text), StatusLook::Error);
}

void LoginPage::_emit_login(const User& user) {
    login_btn_->setEnabled(true);
    try {
        emit login_success(user);
    } catch (const std::exception& e) {
        _say([what = QString::fromUtf8(e.what())] { return tr("Login error: %1").arg(what); },
             StatusLook::Error);
    }
}

void LoginPage::_say(const std::function<QString()>& make_text, StatusLook look) {
    _set_status(make_text(), look, make_text);
}

void LoginPage::_set_status(const QString& text, StatusLook look,
                            const std::function<QString()>& make_text) {
    status_maker_ = make_text;
    status_look_ = look;
    const char* tone = look == StatusLook::Success ? "success"
                       : look == StatusLook::Error ? "error"
                                                   : "secondary";
    status_->setProperty("tone", QString::fromLatin1(tone));
    status_->setStyleSheet(QStringLiteral("font-size: 12px; background: transparent;"));
    status_->setText(keep_paths_whole(text));
}

void LoginPage::_build_cancel(QVBoxLayout* form) {
    cancel_btn_ = new QPushButton(this);
    cancel_btn_->setObjectName(QStringLiteral("CancelSignInButton"));
    cancel_btn_->setFixedSize(kFieldWidth, 40);
    cancel_btn_->setCursor(Qt::PointingHandCursor);
    cancel_btn_->setStyleSheet(
        QStringLiteral("QPushButton { font-size: 13px; font-weight: 600; }"));
    cancel_btn_->hide();
    connect(cancel_btn_, &QPushButton::clicked, this, &LoginPage::_cancel_discord);
    form->addWidget(cancel_btn_, 0, Qt::AlignHCenter);
}

void LoginPage::_set_discord_running(bool running) {
    ++discord_flow_;
    discord_running_ = running;
    // The keyboard goes to the cancel while the flow waits (the button that started it is
    // disabled), and back to that button afterwards.
    const bool cancel_had_focus = focusWidget() == cancel_btn_;
    cancel_btn_->setVisible(running);
    if (running) {
        cancel_btn_->setFocus(Qt::OtherFocusReason);
        return;
    }
    discord_btn_->setEnabled(true);
    login_btn_->setEnabled(true);
    if (cancel_had_focus) discord_btn_->setFocus(Qt::OtherFocusReason);
}

void LoginPage::_cancel_discord() {
    if (!discord_running_) return;
    // Closes the listener and aborts the requests before it returns; nothing of the flow is
    // reported afterwards.
    if (_auth) _auth->cancel();
    _set_discord_running(false);
    _set_status(resting_maker_ ? resting_maker_() : resting_status_, resting_look_, resting_maker_);
}

}  // namespace keldo
