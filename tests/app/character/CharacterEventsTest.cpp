/*
 * Feeds agent signals such as Command, Hide and DragComplete to the program by emitting them
 * directly, then checks what the program made of them. SetUp loads the character, empties the
 * agent's log and adds one account, so each test starts with a loaded character and a log of its
 * own. Results are read from the shared program state, the agent's log, the windows and the
 * fixture's `boxes` and `ended`. Most expectations follow the emit without running the event loop,
 * so the handlers have to act before the emit returns.
 */
#include "tests/app/character/ProgramFixture.h"

#include "app/character/ProgramCharacter.h"
#include "app/mail/MailCheck.h"
#include "app/tray/TrayWindow.h"
#include "app/windows/SettingsWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

class CharacterEvents : public ProgramFixture
{
protected:
    void SetUp() override
    {
        program().State.RoleAnimations = {"Wave", "Congratulate", "Read", "ReadReturn", "Processing", "Announce", "RestPose"};
        program().Forms.Settings();
        program().Character().LoadAgentCharacter();
        ASSERT_TRUE(program().State.CharacterLoaded);
        settle();
        // Emptied only after loading has settled, so that nothing logged while the character was
        // loading can satisfy a later log check.
        agent()->log.clear();
        // A check that does something visible: one account, nothing listening.
        Account a;
        a.Description = "a";
        a.Server = "127.0.0.1:1";
        a.Include = 1;
        program().State.Accounts.Add(a);
    }
    ProgramState& state() { return program().State; }
    void command(const QString& name, const QString& voice = {})
    {
        nb::AgentUserInput in;
        in.Name = name;
        in.Voice = voice;
        in.CharacterID = "Genie";
        emit agent()->Command(in);
    }
    // Looks at the whole log since SetUp: once a check has run, this stays true for the rest of
    // the test, whichever command came last.
    bool checked() const { return const_cast<CharacterEvents*>(this)->agent()->log.contains("Play Processing"); }
};

struct CommandCase
{
    const char* name;
    const char* voice;
    bool checks, exits, showsSetup;
};

// GoogleTest finds this by its name and prints a failing case as "CheckMail/check mail" instead of
// as raw bytes.
void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name << "/" << c.voice;
}

class Commands : public CharacterEvents, public testing::WithParamInterface<CommandCase>
{
};

TEST_P(Commands, EachTestActsOnItsOwn)
{
    const CommandCase& c = GetParam();
    command(QString::fromLatin1(c.name), QString::fromLatin1(c.voice));
    EXPECT_EQ(checked(), c.checks);
    EXPECT_EQ(state().Exiting, c.exits);
    // The first operand keeps a null settings window from being dereferenced; no window counts as
    // not shown.
    EXPECT_EQ(program().Forms.Settings() && program().Forms.Settings()->isVisible(), c.showsSetup);
    EXPECT_EQ(boxes.count(), 0);
}

// Name and voice are judged separately: the last row has the name of one command and the phrase of
// another, and both must act. The "checkmail" row pins that the name is case-sensitive. "End"
// without a phrase exits at once.
INSTANTIATE_TEST_SUITE_P(
    Cases, Commands,
    testing::Values(CommandCase{"CheckMail", "", true, false, false},
                    CommandCase{"Anything", "check mail", true, false, false},
                    CommandCase{"checkmail", "", false, false, false},
                    CommandCase{"Setup", "", false, false, true},
                    CommandCase{"Whatever", "setup nimbrelle", false, false, true},
                    CommandCase{"LastQuote", "", false, false, false},
                    CommandCase{"AllQuotes", "", false, false, false},
                    CommandCase{"Launch", "", false, false, false},
                    CommandCase{"End", "", false, true, false},
                    CommandCase{"CheckMail", "setup nimbrelle", true, false, true}));

TEST_F(CharacterEvents, EndHeardByVoiceOnlyAsksAndTheSamePhraseAgainEnds)
{
    // A misheard phrase would end the program with nothing to undo.
    command("End", "end nimbrelle");
    EXPECT_FALSE(state().Exiting);
    EXPECT_TRUE(agent()->log.contains("Speak Shall I go? Say \"End Nimbrelle\" again.")) << agent()->log.join(u',').toStdString();
    command("End", "end nimbrelle");
    EXPECT_TRUE(state().Exiting);
}

TEST_F(CharacterEvents, AnythingElseAfterShallIGoKeepsTheProgram)
{
    const struct
    {
        const char* name;
        const char* voice;
    } answers[] = {{"CheckMail", "check mail"}, {"Setup", "setup nimbrelle"}, {"LastQuote", ""}};
    for (const auto& a : answers) {
        command("End", "end nimbrelle");
        command(QString::fromLatin1(a.name), QString::fromLatin1(a.voice));
        command("End", "end nimbrelle");
        EXPECT_FALSE(state().Exiting) << a.name;
        // The third "End" has asked again, so this answer withdraws that question. Without it the
        // next round's first "End" would count as the confirmation and exit.
        command(QString::fromLatin1(a.name), QString::fromLatin1(a.voice));
        if (SettingsWindow* w = program().Forms.Settings())
            w->hide();
    }
}

TEST_F(CharacterEvents, LastQuoteOnlyAfterAQuoteWasSpoken)
{
    int shown = 0;
    program().Character().calls.ShowLastQuote = [&] { ++shown; };
    command("LastQuote");
    EXPECT_EQ(shown, 0);
    state().LastQuoteLine = 1;
    command("LastQuote");
    EXPECT_EQ(shown, 1);
}

TEST_F(CharacterEvents, LaunchStartsTheMailProgramFromTheSettingsWindow)
{
    const QString marker = home.filePath("launched");
    const QString script = home.filePath("mailer.sh");
    {
        // The inner scope closes the file, so the script is fully written before it is launched.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A program that cannot be started comes first: the failed launch must not block the next one.
    program().Forms.Settings()->mailProgramEdit->setText(home.filePath("missing-program"));
    command("Launch");
    program().Forms.Settings()->mailProgramEdit->setText(script);
    command("Launch");
    // The script runs as a separate process, so its marker file has to be waited for.
    EXPECT_TRUE(waitFor([&] { return QFile::exists(marker); }));
}

TEST_F(CharacterEvents, HideOutsideTheExitOnlySetsIdleAndEndsSillyMode)
{
    TrayWindow* tray = program().Forms.Tray();
    tray->sillyModeAction->setChecked(true);
    program().Forms.Settings()->sillyTimer->start();
    state().CharacterIdle = false;
    // Exiting is not set here, so the hide must neither end the program nor unload the character.
    emit agent()->Hide("Genie", nb::AgentControl::UserHid);
    EXPECT_TRUE(state().CharacterIdle);
    EXPECT_FALSE(tray->sillyModeAction->isChecked());
    EXPECT_FALSE(program().Forms.Settings()->sillyTimer->isActive());
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(agent()->log.contains("Unload Genie"));
}

TEST_F(CharacterEvents, HideWhileExitingFinishesTheExit)
{
    state().Exiting = true;
    emit agent()->Hide("Genie", nb::AgentControl::ProgramHid);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(agent()->log.contains("Unload Genie"));
}

TEST_F(CharacterEvents, IdleStartSetsTheIdleFlag)
{
    state().CharacterIdle = false;
    emit agent()->IdleStart("Genie");
    EXPECT_TRUE(state().CharacterIdle);
}

TEST_F(CharacterEvents, DragCompleteKeepsThePlaceForTheNextSave)
{
    genie()->left = 321;
    genie()->top = 234;
    // The signal carries 400 and 300 while the character stands at 321, 234: the place kept must
    // come from the character, not from the signal.
    emit agent()->DragComplete("Genie", 1, 0, 400, 300);
    EXPECT_EQ(state().CharacterX, 321);
    EXPECT_EQ(state().CharacterY, 234);
    EXPECT_EQ(stored("Xpos"), "<absent>") << "written only with the account list";
}

TEST_F(CharacterEvents, DoubleClickOpensThePropertySheet)
{
    emit agent()->DblClick("Genie", 1, 0, 10, 10);
    EXPECT_TRUE(agent()->sheet.visible);
}

TEST_F(CharacterEvents, DefaultCharacterChangeRebuildsTheNamesAndShowsTheNewCharacter)
{
    int setups = 0;
    program().Character().calls.LoadAnimations = [&] { ++setups; };
    genie()->animations = {"Greet", "Wave"};
    genie()->name = "Other";
    const int16_t w = state().CharacterWidth;
    emit agent()->DefaultCharacterChange("{guid}");
    // Two animations give four entries, because the list has an empty entry at each end.
    EXPECT_EQ(state().CharacterAnimations, (QStringList{"", "Greet", "Wave", ""}));
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(state().CharacterWidth, w);
    EXPECT_EQ(program().Forms.Settings()->characterNameLabel->text(), "OTHER") << "not the name before the choice";
}

} // namespace
