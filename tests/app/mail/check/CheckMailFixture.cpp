/*
 * SetUp brings the program to a state in which a check can run, addAccount gives it mailboxes, and
 * spoken reads back what the character said. The character's log is the shared record: SetUp
 * empties it last, so a test sees only what happens after the set-up.
 */
#include "tests/app/mail/check/CheckMailFixture.h"

#include "app/tray/TrayWindow.h"
#include "app/windows/SettingsWindow.h"

void CheckMailFixture::SetUp()
{
    ProgramState& s = program().State;
    s.SpeechTexts = {"Hi, I will be checking your e-mail for you.", "Goodbye! See you next time!",
                "You have no new messages!", "You have 1 new message!", "You have", "new messages!", "Message",
                "is from", "about"};
    s.RoleAnimations = {"Wave", "Congratulate", "Read", "ReadReturn", "Processing", "Announce", "RestPose"};
    s.SmartCheck = true;
    program().Forms.Settings();
    program().Character().LoadAgentCharacter();
    ASSERT_TRUE(s.CharacterLoaded);
    program().Forms.Tray()->InitSystemTray();
    settle();
    agent()->log.clear();
}

void CheckMailFixture::addAccount(const QString& server, const QString& user, const QString& password, int include)
{
    Account a;
    a.Description = user + QStringLiteral(" account");
    a.Server = server;
    a.Username = user;
    a.Password = password;
    a.Include = int16_t(include);
    state().Accounts.Add(a);
}

QStringList CheckMailFixture::spoken() const
{
    QStringList out;
    // An entry such as "Speak Message" yields "Message": mid(6) drops the word and its space.
    for (const QString& l : const_cast<CheckMailFixture*>(this)->agent()->log)
        if (l.startsWith(QLatin1String("Speak ")))
            out.append(l.mid(6));
    return out;
}
