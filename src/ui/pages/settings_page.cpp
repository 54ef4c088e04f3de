/*
 * Shows the settings as a form that is built on first need, loaded from the config and written
 * back as the user changes it. The constructors make no widgets: showEvent, build_ahead and _reset
 * go through _ensure_built, which runs _build and then _load once. _load fills the controls with
 * their signals blocked, so only later changes reach _save or the handlers for theme, accent and
 * language. Those write to the config first and then emit a signal, so listeners find the new
 * values there. checks_ pairs each on/off setting with its box and serves connecting, loading and
 * saving alike.
 */
#include "ui/pages/settings_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

#include "auth/session_manager.h"
#include "core/config_manager.h"
#include "core/logging.h"
#include "core/strings.h"
#include "ui/pages/app_context.h"
#include "ui/style/palettes.h"
#include "ui/style/theme_manager.h"
#include "ui/support/color_dialog.h"
#include "ui/support/message_box.h"
#include "ui/support/retranslated.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/page_scroll.h"

namespace keldo {

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// A wheel turned over the page scrolls the page: the drop-downs, the slider and the spin box
// take the wheel only once the user has clicked into them, so scrolling past them never
// changes the theme or a value by accident.
class WheelOnlyWithFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget != nullptr && !widget->hasFocus()) {
                // Ignored, so it travels on to the scroll area.
                event->ignore();
                // True keeps the event from the control itself. With focus the filter returns
                // false instead, and the control takes the wheel as usual.
                return true;
            }
        }
        return false;
    }
};

// Made without text; the headings that change with the language get theirs from the callbacks in
// _build.
QLabel* card_title(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("CardTitle"));
    return label;
}

// A label at the start of a row; long enough for the longest of them, so the controls line up.
QLabel* row_label(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setMinimumWidth(150);
    return label;
}

}  // namespace

QString setting_check_name(const BoolSetting& key) {
    QString name;
    bool upper = true;
    for (const char c : key.name) {
        // The underscore is dropped and only raises the flag for the next letter: "auto_backup"
        // becomes "AutoBackup", and with the ending "AutoBackupCheck". Doubled or trailing
        // underscores add nothing.
        if (c == '_') {
            upper = true;
            continue;
        }
        name += upper ? QChar(c).toUpper() : QChar(c);
        upper = false;
    }
    return name + QStringLiteral("Check");
}

SettingsPage::SettingsPage(const AppContext& context, QWidget* parent)
    : SettingsPage(context.config, context.session, parent) {}

// No widget exists after this, so whatever touches a control must call _ensure_built first or
// check for null.
SettingsPage::SettingsPage(ConfigManager& config, SessionManager* session, QWidget* parent)
    : Page(parent), config_(config), session_(session) {}

void SettingsPage::_ensure_built() {
    if (built_) return;
    // Raised before the work, so a call that comes back here during _build or _load returns at
    // once. _build has to run first, because _load uses the controls without checking them.
    built_ = true;
    _build();
    _load();
}

void SettingsPage::build_ahead() {
    if (built_) return;
    _ensure_built();
    // Settings may change between this early build and the first visit, so the first showing loads
    // them again. A page already built returns above and does not get the flag.
    load_on_show_ = true;
}

void SettingsPage::showEvent(QShowEvent* event) {
    // The flag is set only after a build, so the controls exist here. It is cleared at once: later
    // showings do not load again. Qt also sends show events when a minimized window comes back, so
    // everything in this method has to bear being repeated.
    if (load_on_show_) {
        load_on_show_ = false;
        _load();
    }
    _ensure_built();
    _name_sign_out();  // the user may have changed since the page was built
    Page::showEvent(event);
}

// Without a session from the program a fresh SessionManager is asked. The user is copied into a
// local because that temporary manager is gone at the end of the statement. An error counts as
// nobody signed in, so callers need no handling of their own.
std::optional<Provider> SettingsPage::_signed_in_provider() const {
    try {
        const std::optional<User> user =
            session_ != nullptr ? session_->user() : SessionManager().user();
        if (user) return user->provider();
    } catch (const std::exception&) {
        // No user, then.
    }
    return std::nullopt;
}

// Names the provider the user signed in with; the local sign-in has none to name.
void SettingsPage::_name_sign_out() {
    // The button is null until _build has made it.
    if (sign_out_button_ == nullptr) return;
    const auto provider = _signed_in_provider();
    // An empty optional equals neither provider, so with no user the text falls through to the
    // plain "Sign out", as it does for any other provider.
    sign_out_button_->setText(provider == Provider::Discord  ? tr("Sign out Discord")
                              : provider == Provider::Google ? tr("Sign out Google")
                                                             : tr("Sign out"));
}

// Settings are matched by name, so two keys with the same name would find the same box. Null means
// that no box was added for the key.
QCheckBox* SettingsPage::_check_box(const BoolSetting& key) const {
    for (const auto& [setting, box] : checks_) {
        if (setting.name == key.name) return box;
    }
    return nullptr;
}

// A setting without a box reads as off. Each on/off key listed in _save therefore needs its
// _add_check in _build, or the next save would store false for it.
bool SettingsPage::_checked(const BoolSetting& key) const {
    const QCheckBox* box = _check_box(key);
    return box != nullptr && box->isChecked();
}

// The callback keeps the bare pointer and translates it anew at each language change, so the text
// must be a string literal. It is marked with QT_TR_NOOP at the call because the translation tools
// cannot see through tr(text). The box joins checks_ here, which is all that loading and
// connecting it takes.
QCheckBox* SettingsPage::_add_check(GlassCard* card, const BoolSetting& key, const char* text) {
    auto* box = new QCheckBox(card);
    box->setObjectName(setting_check_name(key));
    texts_->add([box, text] { box->setText(tr(text)); });
    card->add_widget(box);
    checks_.emplace_back(key, box);
    return box;
}

void SettingsPage::_build() {
    // Comes first, since _add_check and the blocks below add their texts to it.
    texts_ = new Retranslated(this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(28, 24, 28, 24);
    root->setSpacing(16);

    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("SectionTitle"));
    auto* subtitle = new QLabel(this);
    subtitle->setObjectName(QStringLiteral("SectionSubtitle"));
    subtitle->setWordWrap(true);
    // Callbacks like this one run after _build has returned, so they capture the local widget
    // pointers by value; a reference to a local would dangle.
    texts_->add([title, subtitle] {
        title->setText(tr("Settings"));
        subtitle->setText(tr("Customize appearance, motion, and behaviour"));
    });
    root->addWidget(title);
    root->addWidget(subtitle);

    const auto [scroll, content, column] =
        make_page_scroll(this, QStringLiteral("SettingsContent"), {0, 0, 8, kOverlayRoom}, 16);
    root->addWidget(scroll, 1);

    // One filter serves all guarded controls and belongs to the page.
    auto* wheel_guard = new WheelOnlyWithFocus(this);
    auto guard_wheel = [wheel_guard](QWidget* control) {
        // StrongFocus takes focus by click or Tab but not by the wheel. Under WheelFocus, the
        // usual policy of drop-downs and spin boxes, turning the wheel would itself give focus and
        // the filter would then let the event through.
        control->setFocusPolicy(Qt::StrongFocus);
        control->installEventFilter(wheel_guard);
    };

    // Language. The heading and the language names stay in both languages, so whoever cannot
    // read the current one still finds the way back.
    auto* language_card = new GlassCard(content);
    QLabel* language_title = card_title(language_card);
    language_title->setText(QStringLiteral("Language / Sprache"));
    language_card->add_widget(language_title);
    language_ = new QComboBox(language_card);
    language_->setObjectName(QStringLiteral("LanguageBox"));
    // The code is stored as the item's data: _load finds the entry by it and _on_language writes
    // it to the config. The visible name plays no part in either.
    language_->addItem(QStringLiteral("English"), QStringLiteral("en"));
    language_->addItem(QStringLiteral("Deutsch"), QStringLiteral("de"));
    guard_wheel(language_);
    auto* language_row = new QHBoxLayout;
    language_row->addWidget(language_, 1);
    language_card->add_layout(language_row);
    auto* hint = new QLabel(language_card);
    hint->setObjectName(QStringLiteral("MutedLabel"));
    hint->setWordWrap(true);
    texts_->add([this, hint] {
        language_->setAccessibleName(tr("Language"));
        hint->setText(
            tr("Labels and messages follow this language at once. The tweaks' own names and "
               "descriptions are in English."));
    });
    language_card->add_widget(hint);
    column->addWidget(language_card);

    // Appearance.
    auto* appearance = new GlassCard(content);
    QLabel* appearance_title = card_title(appearance);
    appearance->add_widget(appearance_title);
    auto* theme_row = new QHBoxLayout;
    QLabel* theme_label = row_label(appearance);
    theme_row->addWidget(theme_label);
    theme_ = new QComboBox(appearance);
    theme_->setObjectName(QStringLiteral("ThemeBox"));
    theme_label->setBuddy(theme_);
    // Entries follow the order of THEMES, and the language callback below renames them by index.
    // Sorting the box or inserting an entry would put names on the wrong themes.
    for (const ThemePalette& palette : THEMES) {
        theme_->addItem(palette.colors.value(QStringLiteral("name")), palette.id);
    }
    guard_wheel(theme_);
    theme_row->addWidget(theme_, 1);
    appearance->add_layout(theme_row);

    auto* accent_row = new QHBoxLayout;
    QLabel* accent_label = row_label(appearance);
    accent_row->addWidget(accent_label);
    accent_preview_ = new QLabel(QStringLiteral("  "), appearance);
    accent_preview_->setObjectName(QStringLiteral("AccentPreview"));
    accent_preview_->setFixedSize(28, 28);
    accent_row->addWidget(accent_preview_);
    choose_color_ = new ModernButton(QString(), appearance, false);
    accent_row->addWidget(choose_color_);
    accent_row->addStretch();
    appearance->add_layout(accent_row);
    texts_->add([this, appearance_title, theme_label, accent_label] {
        appearance_title->setText(tr("Appearance"));
        theme_label->setText(tr("Theme"));
        theme_->setAccessibleName(tr("Theme"));
        // The names as data, so the entry's name follows the language and its id stays.
        for (int i = 0; i < theme_->count() && i < int(THEMES.size()); ++i) {
            // Changing an item's text does not move the current index, so a new language does not
            // set off _on_theme.
            theme_->setItemText(
                i,
                QCoreApplication::translate(
                    "Theme", THEMES[i].colors.value(QStringLiteral("name")).toUtf8().constData()));
        }
        accent_label->setText(tr("Accent color"));
        accent_preview_->setAccessibleName(tr("Current accent color"));
        choose_color_->setText(tr("Choose color"));
        choose_color_->setAccessibleName(tr("Choose accent color"));
    });
    _add_check(appearance, settings::use_theme_accent,
               QT_TR_NOOP("Use theme default accent when switching themes"));
    column->addWidget(appearance);

    // Motion and effects.
    auto* motion = new GlassCard(content);
    QLabel* motion_title = card_title(motion);
    motion->add_widget(motion_title);
    _add_check(motion, settings::animations_enabled, QT_TR_NOOP("Enable animations"));
    auto* intensity_row = new QHBoxLayout;
    QLabel* intensity_label = row_label(motion);
    intensity_row->addWidget(intensity_label);
    intensity_ = new QSlider(Qt::Horizontal, motion);
    intensity_->setObjectName(QStringLiteral("IntensitySlider"));
    intensity_label->setBuddy(intensity_);
    // Whole percent here, a fraction in the config: 20 to 100 on the slider is 0.2 to 1.0 stored.
    // _load and _save convert between them.
    intensity_->setRange(20, 100);
    guard_wheel(intensity_);
    intensity_row->addWidget(intensity_, 1);
    motion->add_layout(intensity_row);
    texts_->add([this, motion_title, intensity_label] {
        motion_title->setText(tr("Motion & effects"));
        intensity_label->setText(tr("Animation intensity"));
        intensity_->setAccessibleName(tr("Animation intensity"));
    });
    _add_check(motion, settings::page_animations, QT_TR_NOOP("Page switch animations"));
    // A single "&" would mark a keyboard shortcut and vanish from the text.
    _add_check(motion, settings::hover_effects, QT_TR_NOOP("Hover effects on cards && buttons"));
    _add_check(motion, settings::smooth_scroll, QT_TR_NOOP("Smooth scroll behaviour"));
    _add_check(motion, settings::rounded_corners, QT_TR_NOOP("Rounded corners"));
    _add_check(motion, settings::glow_effects, QT_TR_NOOP("Glow / shadow effects"));
    _add_check(motion, settings::background_effects, QT_TR_NOOP("Gradient mesh background"));
    column->addWidget(motion);

    // Tweaks.
    auto* tweaks = new GlassCard(content);
    QLabel* tweaks_title = card_title(tweaks);
    tweaks->add_widget(tweaks_title);
    _add_check(tweaks, settings::confirm_before_apply,
               QT_TR_NOOP("Ask for confirmation before applying"));
    _add_check(tweaks, settings::auto_backup, QT_TR_NOOP("Automatically create value backups"));
    _add_check(tweaks, settings::auto_restore_point,
               QT_TR_NOOP("Create System Restore Point before applying"));
    _add_check(tweaks, settings::show_detailed_output, QT_TR_NOOP("Show detailed tweak output"));
    _add_check(tweaks, settings::check_admin_on_start,
               QT_TR_NOOP("Check administrator privileges on start"));
    auto* duration_row = new QHBoxLayout;
    QLabel* duration_label = row_label(tweaks);
    duration_row->addWidget(duration_label);
    duration_ = new QSpinBox(tweaks);
    duration_->setObjectName(QStringLiteral("DurationBox"));
    duration_label->setBuddy(duration_);
    duration_->setRange(2, 15);
    // Room for "15 sec" beside the arrows once the sheet's padding is taken.
    duration_->setMinimumWidth(120);
    guard_wheel(duration_);
    duration_row->addWidget(duration_);
    duration_row->addStretch();
    tweaks->add_layout(duration_row);
    texts_->add([this, tweaks_title, duration_label] {
        tweaks_title->setText(tr("Tweaks"));
        duration_label->setText(tr("Notification duration"));
        duration_->setSuffix(tr(" sec"));
        duration_->setAccessibleName(tr("Notification duration in seconds"));
    });
    column->addWidget(tweaks);

    // Application.
    auto* application = new GlassCard(content);
    QLabel* application_title = card_title(application);
    application->add_widget(application_title);
    _add_check(application, settings::start_minimized, QT_TR_NOOP("Start minimized"));
    _add_check(application, settings::remember_window_size, QT_TR_NOOP("Remember window size"));
    _add_check(application, settings::show_login, QT_TR_NOOP("Show login screen on startup"));
    _add_check(application, settings::show_welcome,
               QT_TR_NOOP("Show welcome / tutorial on startup"));
    _add_check(application, settings::show_loading_message,
               QT_TR_NOOP("Show “please wait” while main UI loads"));
    auto* actions = new QHBoxLayout;
    clear_logs_ = new ModernButton(QString(), application, false);
    reset_ = new ModernButton(QString(), application, false);
    sign_out_button_ = new ModernButton(QString(), application, false);
    sign_out_button_->setObjectName(QStringLiteral("SignOutButton"));
    // Added after the three buttons are made, because it writes to each of them. The sign-out text
    // depends on the user as well as the language, so it has its own method, which showEvent and
    // _logout also call.
    texts_->add([this, application_title] {
        application_title->setText(tr("Application"));
        clear_logs_->setText(tr("Clear logs"));
        reset_->setText(tr("Reset settings"));
        _name_sign_out();
    });
    actions->addWidget(clear_logs_);
    actions->addWidget(reset_);
    actions->addWidget(sign_out_button_);
    actions->addStretch();
    application->add_layout(actions);
    column->addWidget(application);
    column->addStretch();

    // Connected after the items are in, so building emits nothing.
    connect(language_, &QComboBox::currentIndexChanged, this, &SettingsPage::_on_language);
    connect(theme_, &QComboBox::currentIndexChanged, this, &SettingsPage::_on_theme);
    connect(choose_color_, &QPushButton::clicked, this, &SettingsPage::_choose_accent);
    // Each box saves the whole form. The box for the theme's accent does no more than that: it
    // changes no colour until the next theme switch reads it.
    for (const auto& entry : checks_) {
        connect(entry.second, &QCheckBox::stateChanged, this, &SettingsPage::_save);
    }
    // A slider reports each step while it is dragged, so one drag can run _save many times.
    connect(intensity_, &QSlider::valueChanged, this, &SettingsPage::_save);
    connect(duration_, &QSpinBox::valueChanged, this, &SettingsPage::_save);
    connect(clear_logs_, &QPushButton::clicked, this, &SettingsPage::_clear_logs);
    connect(reset_, &QPushButton::clicked, this, &SettingsPage::_reset);
    connect(sign_out_button_, &QPushButton::clicked, this, &SettingsPage::_logout);
}

void SettingsPage::_show_accent(const QString& accent) {
    // A text that is no colour would break this sheet as it breaks the window's.
    const QString shown = ThemeManager::usable_accent(accent, q(config_.get(settings::theme)));
    // Square like the rest of the window when rounded corners are off.
    const int radius = config_.get(settings::rounded_corners) ? 6 : 0;
    // The sheet is made anew each time, so the preview takes up a changed colour and a changed
    // corner setting together.
    accent_preview_->setStyleSheet(
        QStringLiteral(
            "border-radius: %1px; background: %2; border: 1px solid rgba(255,255,255,0.2);")
            .arg(radius)
            .arg(shown));
}

void SettingsPage::_load() {
    // Without these, the first setChecked that changes a box would run _save, which would read
    // controls not yet loaded and write them over the stored settings. The signals come back when
    // the vector goes out of scope, on every way out of the method.
    std::vector<QSignalBlocker> blockers;
    // The four are the controls outside checks_: language, theme, intensity and duration.
    blockers.reserve(checks_.size() + 4);
    blockers.emplace_back(language_);
    blockers.emplace_back(theme_);
    blockers.emplace_back(intensity_);
    blockers.emplace_back(duration_);
    for (const auto& entry : checks_) blockers.emplace_back(entry.second);

    // findData gives -1 for a stored code the box does not have; the selection then stays where it
    // was. The theme below works the same way.
    if (const int i = language_->findData(q(config_.get(settings::language))); i >= 0) {
        language_->setCurrentIndex(i);
    }
    if (const int i = theme_->findData(q(config_.get(settings::theme))); i >= 0) {
        theme_->setCurrentIndex(i);
    }
    _show_accent(q(config_.get(settings::accent_color)));
    for (const auto& [key, box] : checks_) box->setChecked(config_.get(key));

    // Rounded, not cut: 0.57 x 100 is 56.99... in double precision, and cutting it would make
    // every reload store one step less than the user chose.
    const double intensity = config_.get(settings::animation_intensity) * 100.0;
    // A stored 0.05 gives 5 and is raised to 20; 1.5 gives 150 and is cut to 100. NaN and infinity
    // are caught first and show the maximum, because lround has no usable result for them.
    const double shown =
        std::isfinite(intensity)
            ? std::clamp(intensity, double(intensity_->minimum()), double(intensity_->maximum()))
            : double(intensity_->maximum());
    intensity_->setValue(static_cast<int>(std::lround(shown)));
    // The spin box holds the value within 2 to 15, so a stored 30 shows as 15. As signals are
    // blocked, the config keeps its 30 until the next _save.
    duration_->setValue(config_.get(settings::notification_duration_sec));
}

// Writes all the form's plain settings in one call, whichever control changed. Theme, accent and
// language are left out because their own handlers store them. A slider at 57 is stored as 0.57,
// which _load rounds back to 57.
void SettingsPage::_save() {
    namespace s = settings;
    config_.set({
        {s::use_theme_accent, _checked(s::use_theme_accent)},
        {s::animations_enabled, _checked(s::animations_enabled)},
        {s::animation_intensity, intensity_->value() / 100.0},
        {s::page_animations, _checked(s::page_animations)},
        {s::hover_effects, _checked(s::hover_effects)},
        {s::smooth_scroll, _checked(s::smooth_scroll)},
        {s::rounded_corners, _checked(s::rounded_corners)},
        {s::glow_effects, _checked(s::glow_effects)},
        {s::background_effects, _checked(s::background_effects)},
        {s::confirm_before_apply, _checked(s::confirm_before_apply)},
        {s::auto_backup, _checked(s::auto_backup)},
        {s::auto_restore_point, _checked(s::auto_restore_point)},
        {s::show_detailed_output, _checked(s::show_detailed_output)},
        {s::check_admin_on_start, _checked(s::check_admin_on_start)},
        {s::notification_duration_sec, duration_->value()},
        {s::start_minimized, _checked(s::start_minimized)},
        {s::remember_window_size, _checked(s::remember_window_size)},
        {s::show_login, _checked(s::show_login)},
        {s::show_welcome, _checked(s::show_welcome)},
        {s::show_loading_message, _checked(s::show_loading_message)},
    });
    // The accent is the same as before, but the preview's corners follow the rounded corners
    // setting, which may just have changed.
    _show_accent(q(config_.get(settings::accent_color)));
    emit settings_changed();
}

void SettingsPage::_on_theme() {
    const QString theme_id = theme_->currentData().toString();
    // With no entry selected the data is empty, and nothing is stored or announced.
    if (theme_id.isEmpty()) return;
    QString accent = q(config_.get(settings::accent_color));
    if (_checked(settings::use_theme_accent)) {
        const ThemePalette* palette = find_theme(theme_id);
        // The stored accent stays if the theme is not found or its palette has no
        // "default_accent".
        accent = palette ? palette->colors.value(QStringLiteral("default_accent"), accent) : accent;
        // Theme and accent in one write: the window restyles once, in the new colours.
        config_.set({{settings::theme, theme_id.toStdString()},
                     {settings::accent_color, accent.toStdString()}});
    } else {
        // The accent is not written here. The signal still carries the stored one, so listeners
        // get theme and accent in either case.
        config_.set(settings::theme, theme_id.toStdString());
    }
    _show_accent(accent);
    emit theme_changed(theme_id, accent);
}

void SettingsPage::_choose_accent() {
    // The dialog starts from a usable colour even when the stored text is not one.
    const QString current = ThemeManager::usable_accent(q(config_.get(settings::accent_color)),
                                                        q(config_.get(settings::theme)));
    const std::optional<QColor> chosen =
        color_dialogs()->choose(this, QColor(current), tr("Accent color"));
    // A cancelled dialog leaves config, preview and window as they were.
    if (!chosen || !chosen->isValid()) return;
    // QColor names its colours in lower-case #rrggbb.
    const QString accent = chosen->name(QColor::HexRgb);
    config_.set(settings::accent_color, accent.toStdString());
    _show_accent(accent);
    emit theme_changed(q(config_.get(settings::theme)), accent);
}

void SettingsPage::_on_language() {
    QString code = language_->currentData().toString();
    // English stands in when no entry is selected.
    if (code.isEmpty()) code = QStringLiteral("en");
    config_.set(settings::language, code.toStdString());
    set_language(code.toStdString());
    config_.save();
    // Sent last, when the language is both stored and active, so a listener that reads either gets
    // the new one.
    emit settings_changed();
}

void SettingsPage::_clear_logs() {
    const ClearedLogs cleared = clear_log_files();
    // Two separate texts, since each count needs its own plural form. With 3 deleted and 1 kept
    // the message has two lines; with none kept, only the first.
    QString text = tr("Cleared %n log file(s).", nullptr, cleared.deleted);
    if (cleared.kept > 0) {
        text += QLatin1Char('\n') +
                tr("%n log file(s) could not be deleted: a log in use, such as this run's own, "
                   "is kept.",
                   nullptr, cleared.kept);
    }
    message_boxes()->information(this, tr("Logs"), text);
}

void SettingsPage::_reset() {
    // The page may not have been shown yet, and _load below needs its controls.
    _ensure_built();
    if (!message_boxes()->question(this, tr("Reset Settings"),
                                   tr("Reset all settings to defaults?"))) {
        return;
    }
    config_.reset();
    // The stored language is English again; new texts follow it as after choosing it.
    set_language(config_.get(settings::language));
    // Loads with signals blocked, so neither _on_theme nor _save runs for the restored values.
    // That is why both signals are emitted by hand below.
    _load();
    emit theme_changed(q(config_.get(settings::theme)), q(config_.get(settings::accent_color)));
    emit settings_changed();
}

void SettingsPage::_logout() {
    // Asked before clearing, because afterwards there is no user left to name in the closing
    // message.
    const std::optional<Provider> provider = _signed_in_provider();
    try {
        if (session_ != nullptr) {
            // The program's own store: clearing a fresh one instead would leave this one
            // holding the user, and its next save would bring the user back.
            session_->clear();
        } else {
            SessionManager().clear();
        }
    } catch (const std::exception& e) {
        // On failure the method ends here: signed_out is not emitted and the button keeps its
        // text.
        message_boxes()->warning(this, tr("Sign out"), QString::fromUtf8(e.what()));
        return;
    }
    // Emitted before the message is shown, so the window need not wait for the user to close it.
    // The button is then named from the session as it is after clearing.
    emit signed_out();
    _name_sign_out();
    // The window shows the guest at once; only the login screen waits for the next start.
    const QString cleared = provider == Provider::Discord  ? tr("Discord session cleared.")
                            : provider == Provider::Google ? tr("Google session cleared.")
                                                           : tr("You are signed out.");
    message_boxes()->information(
        this, tr("Signed out"),
        cleared + QLatin1Char(' ') + tr("The login screen appears at the next start."));
}

}  // namespace keldo
