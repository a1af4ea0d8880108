#pragma once
#include <QString>
#include <functional>

class ProgramCharacter;
class ProgramWindows;
class NewMailAnnouncement;
class ProgramState;
struct Account;
namespace nb {
class InternetConnection;
class Pop3Control;
}

// One check over every mail source, and the minute timer that starts the
// automatic ones. Every step ignores its own failure and the check goes on;
// what the user sees is the tray icon, its status and the character.
//
// A check asked for while one is running (a timer tick, a character command
// or the tray menu reaching it through the POP3 control's event-processing
// waits) is not started: the running check already answers it, and a second
// one would take over the POP3 control's session in the middle of the walk.
class MailCheck {
public:
    MailCheck(ProgramState& state, ProgramWindows& forms, nb::InternetConnection& connection,
              ProgramCharacter& character, NewMailAnnouncement& announcement);

    void CheckMail();
    // Tick of SettingsWindow's Timer (one minute).
    void onCheckTimerTimeout();

    bool running() const { return m_running; }

    // The other sources under "Check Other"; unset means the source is not
    // there and nothing is polled.
    std::function<void()> CheckMAPI;
    std::function<void()> CheckOutlook;

    // The sender as listed: the display name in double quotes, read as a
    // quoted-string (a backslash takes the next character as it is; quotes
    // inside a comment do not count), everything after an unclosed quote,
    // else the whole value. A name that is itself an address other than the
    // one in angle brackets after it is followed by that one.
    static QString SenderName(const QString& value);
    // The ID a POP3 message is known by: the server's ID for it is unique
    // only within its mailbox (two new mailboxes both start at the same
    // UIDL), so it is taken together with the account's user and server.
    static QString MessageKey(const Account& account, const QString& messageId);

private:
    void pollAccount(nb::Pop3Control& pop3, const Account& account);
    // Keeps how the account logged in with it in the list: over TLS pins it
    // (and is saved), in clear text is shown.
    void rememberLogIn(const Account& account, bool secured);
    void announce();
    // An open new-messages window shows what the check has added so far.
    void showAddedMessages();
    bool characterUsable() const;

    ProgramState& m_state;
    ProgramWindows& m_forms;
    nb::InternetConnection& m_connection;
    ProgramCharacter& m_character;
    NewMailAnnouncement& m_announcement;
    bool m_running = false;
    // The tip of an account of this check that logged in in clear text.
    QString m_clearTextTip;
};
