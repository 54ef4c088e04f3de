#pragma once

// The first-run greeting between the login and the main window: the user's name in large
// type, one sentence on what the program does, the way on, and a restore point to start
// with. It speaks the language of the user's system (English, German, French or Spanish).
// 450 ms into its entrance it offers a user without administrator rights the elevated
// restart.

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;
class QVariantAnimation;

namespace keldo {

class ConfigManager;

struct WelcomeTexts {
    QString welcome;  // to a user signed in before this start, above the name
    QString first;    // to a user who has just signed in for the first time, above the name
    QString guest;    // to a guest, on its own
    QString sub;
    QString open;
    QString restore;
    // Shown while a restore point is being created.
    QString working;
};

// The texts for a language code; any code but "de", "fr" and "es" gives the English ones.
const WelcomeTexts& welcome_strings(const QString& language);

// The layered light behind the welcome page: the theme's window colour lit with its text
// colour (plain with the background effects off). The sheet sets both colours.
class DepthBG : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor base MEMBER base_)
    Q_PROPERTY(QColor light MEMBER light_)

public:
    explicit DepthBG(bool effects, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool effects_;
    QColor base_{Qt::black};
    QColor light_{Qt::white};
};

// Whom the page greets: a user known from an earlier start, one who has just signed in for the
// first time, or a guest (no name).
enum class WelcomeGreeting { returning, first, guest };

class WelcomePage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFadeMs = 700;
    static constexpr int kAdminPromptDelayMs = 450;

    // An empty name greets "Keldo" (a guest has no name). `config` gives the look (background
    // effects, animations).
    WelcomePage(const QString& name, const ConfigManager& config, QWidget* parent = nullptr,
                WelcomeGreeting greeting = WelcomeGreeting::returning);

    // The entrance: the content fades in, and a user without administrator rights is
    // offered the elevated restart 450 ms later.
    void start();

    static QString _system_lang();

    const QString& language() const { return language_; }
    QString name() const { return name_; }
    QLabel* welcome_label() const { return welcome_lbl_; }
    QLabel* name_label() const { return name_lbl_; }
    QLabel* sub_label() const { return sub_lbl_; }
    QPushButton* open_button() const { return open_btn_; }
    QPushButton* restore_button() const { return restore_btn_; }
    QLabel* restore_status() const { return restore_status_; }
    // The content block's opacity (0 before start).
    double content_opacity() const;
    bool restore_running() const { return restore_running_; }

signals:
    void finished(bool tutorial_taken);
    void create_restore();
    // After a restore point request has ended and its outcome is on the page.
    void restore_done(bool ok);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _offer_admin();
    void _create_restore_point();

    QString name_;
    QString language_;
    bool animations_ = true;
    bool restore_running_ = false;

    DepthBG* background_ = nullptr;
    QWidget* content_ = nullptr;
    QGraphicsOpacityEffect* content_effect_ = nullptr;
    QLabel* welcome_lbl_ = nullptr;
    QLabel* name_lbl_ = nullptr;
    QLabel* sub_lbl_ = nullptr;
    QPushButton* open_btn_ = nullptr;
    QPushButton* restore_btn_ = nullptr;
    QLabel* restore_status_ = nullptr;
    QPointer<QVariantAnimation> fade_;
};

}  // namespace keldo
