#pragma once
#include "app/program/ProgramWindows.h"
#include "app/program/ProgramState.h"

#include <functional>
#include <memory>

class CharacterConnections;
class ProgramCharacter;
class MailCheck;
class NewMailAnnouncement;
class ProgramExit;
class SettingsNotSavedNotice;
namespace nb {
class InternetConnection;
class NotificationArea;
class SingleInstanceGuard;
}

// The running program: its state, windows, character, mail check and exit,
// wired to one another. Main brings it up; afterwards Qt's event loop keeps
// the hidden windows alive and only the exit ends the process.
class Program {
public:
    struct Options {
        // Unset: the desktop's own.
        nb::NotificationArea* area = nullptr;
        nb::InternetConnection* connection = nullptr;
        ProgramWindows::AgentFactory makeAgent; // unset: the desktop character component
        // Unset: the splash window, modal, and the help window, modal.
        std::function<void()> showSplash;
        std::function<void()> showHelp;
        // Where the single-instance lock lives; empty: the user's config folder.
        QString instanceFolder;
    };

    Program();
    explicit Program(Options options);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Start-up. False when the program is to end at once: another instance
    // runs, or the exit finished during start-up.
    bool Main();

    ProgramState State;
    ProgramWindows Forms;
    ProgramExit& Exit() { return *m_exit; }
    MailCheck& Check() { return *m_check; }
    ProgramCharacter& Character() { return *m_character; }

private:
    void wireSettings(SettingsWindow& form);
    void wireTray(TrayWindow& form);
    void greet();

    Options m_options;
    std::unique_ptr<SettingsNotSavedNotice> m_notSaved;
    std::unique_ptr<nb::InternetConnection> m_ownConnection;
    std::unique_ptr<nb::SingleInstanceGuard> m_guard;
    std::unique_ptr<NewMailAnnouncement> m_announcement;
    std::unique_ptr<ProgramCharacter> m_character;
    std::unique_ptr<MailCheck> m_check;
    std::unique_ptr<ProgramExit> m_exit;
    // The quote timer, silly mode and the character's own windows.
    std::unique_ptr<CharacterConnections> m_characterConnections;
};
