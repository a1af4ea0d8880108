#pragma once
#include "app/character/CharacterWindows.h"
#include "app/program/Program.h"
#include "platform/tray/NotificationArea.h"

#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

// The whole program with the real character component, and every window a
// user can open from it, one at a time as the user would see it: the
// settings window with each page on top, the account dialog, the new-messages
// window with two messages (with one mail account set up), about, help, the splash, the speak dialog, the
// two quote windows, the animation set-up, the character's options and
// chooser, the tray menu and the character itself.
class WindowSurvey
{
public:
    struct Window
    {
        QString key;      // a file name for its screenshot
        QString title;    // the window title a user sees (empty: a popup menu)
        bool dialog = false;
        // Names of controls a screen reader must find in it (not all of them).
        QStringList names;
        // Opens it (shown, on top) and returns its top-level widget.
        std::function<QWidget*()> open;
        // Puts it away again.
        std::function<void()> close;
        // Controls named so that must give this value (the text a sighted
        // user reads in them), and pictures that only decorate.
        QMap<QString, QString> values = {};
        QStringList decorative = {};
    };

    WindowSurvey();
    ~WindowSurvey();

    bool start();
    std::vector<Window>& windows() { return m_windows; }
    Program& program() { return *m_program; }

    // The sentence the character says in the survey.
    static inline const QString Sentence = QStringLiteral("You have 2 new messages!");
    // The mail account the survey sets up.
    static inline const QString AccountDescription = QStringLiteral("Home mail");
    static inline const QString AccountServer = QStringLiteral("localhost:34100");
    static inline const QString AccountUser = QStringLiteral("alice");

private:
    void addAccount();
    void list();

    QTemporaryDir m_home;
    std::unique_ptr<nb::NotificationArea> m_area;
    std::unique_ptr<Program> m_program;
    std::unique_ptr<CharacterWindows> m_characterForms;
    std::vector<Window> m_windows;
    std::vector<std::unique_ptr<QWidget>> m_owned;
};

// Runs the event loop for a while (windows map, the window manager answers).
void settleWindows(int ms = 200);
