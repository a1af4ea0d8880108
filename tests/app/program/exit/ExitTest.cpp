#include "tests/app/character/ProgramFixture.h"

#include "app/character/ProgramCharacter.h"
#include "app/program/ExitRequests.h"
#include "app/program/ProgramExit.h"
#include "app/tray/TrayWindow.h"
#include "app/windows/SettingsWindow.h"
#include "app/windows/NewMessagesWindow.h"
#include "app/settings/ProgramSettings.h"

#include "tests/support/NotARegularFile.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace {

class Exit : public ProgramFixture
{
protected:
    // Brings the program to a running state with a loaded but hidden character, a tray icon and
    // one account. The agent's log is cleared last, so the tests compare only what the exit itself
    // asks of the character.
    void SetUp() override
    {
        ProgramState& s = program().State;
        // The farewell text and, first in the list below, the animation played with it; the
        // expected logs name both.
        s.SpeechTexts[1] = "Goodbye! See you next time!";
        s.RoleAnimations = {"Wave", "Congratulate", "Read", "ReadReturn", "Processing", "Announce", "RestPose"};
        program().Forms.Settings();
        program().Character().LoadAgentCharacter();
        ASSERT_TRUE(s.CharacterLoaded);
        program().Forms.Tray()->InitSystemTray();
        Account a;
        a.Description = "Home";
        a.Server = "127.0.0.1:1"; // nothing listens: a check fails at once
        a.Username = "ann";
        a.Password = "secret";
        a.Include = 1;
        s.Accounts.Add(a);
        // Distinctive values that expectFinished() looks for in the stored settings.
        s.CharacterX = 111;
        s.CharacterY = 222;
        settle();
        agentLog.clear();
        ASSERT_TRUE(area.present);
    }
    // Showing the character is logged as well, so the log is cleared again before the exit.
    void showCharacter()
    {
        genie()->Show();
        settle();
        agentLog.clear();
    }
    ProgramState& state() { return program().State; }
    ProgramExit& exit() { return program().Exit(); }
    // The state after a complete exit, whichever way it was reached. An ended of 1 also rules out
    // that the program was ended twice.
    void expectFinished()
    {
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(area.present) << "the tray icon is removed";
        EXPECT_TRUE(stored("Server1", "ServerList").startsWith("Home|127.0.0.1:1|ann|"));
        EXPECT_EQ(stored("Xpos"), "111");
        EXPECT_EQ(stored("Ypos"), "222");
        EXPECT_TRUE(program().Forms.unloaded());
    }
};

TEST_F(Exit, VisibleCharacterWavesSaysGoodbyeAndHidesBeforeTheEnd)
{
    showCharacter();
    exit().ExitProgram();
    EXPECT_TRUE(state().Exiting);
    EXPECT_EQ(agentLog, (QStringList{"Stop", "Play Wave", "Speak Goodbye! See you next time!", "Hide"}));
    // The farewell is only queued at this point; the icon must stay and nothing may be saved until
    // the hide event arrives.
    EXPECT_EQ(ended, 0) << "phase 1 returns";
    EXPECT_TRUE(area.present);
    EXPECT_EQ(stored("Xpos"), "<absent>");

    ASSERT_TRUE(waitFor([&] { return ended > 0; }));
    EXPECT_EQ(agentLog.last(), "Unload Genie");
    expectFinished();
}

TEST_F(Exit, HiddenCharacterEndsAtOnceWithoutAnimation)
{
    // No hide event is needed for a character that is not shown, so everything is done when the
    // call returns.
    exit().ExitProgram();
    EXPECT_EQ(agentLog, QStringList{"Unload Genie"});
    expectFinished();
}

// The key file as a FIFO: the save at the exit waited for ever in opening
// it, and the program never ended. Now the exit ends at once; the password
// is never stored in clear, and the FIFO is left as it is.
TEST_F(Exit, EndsWhenTheKeyFileIsAFifo)
{
    const QString key = home.path() + "/config/Nimbrelle/key";
    QDir().mkpath(QFileInfo(key).absolutePath());
    QFile::remove(key);
    // Opening a FIFO for reading blocks until a writer appears, which is how the exit could hang
    // here.
    ASSERT_TRUE(nbtest::notRegularFiles().front().make(key));
    bool released = false;
    {
        // Lets a blocked reader go, so that a hang shows as a failure instead of stopping the test
        // run. released() has to be asked while the watchdog still exists.
        const nbtest::ReleaseWaitingReaders watchdog({key});
        exit().ExitProgram();
        released = watchdog.released();
    }
    EXPECT_FALSE(released) << "the exit waited on the key file";
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(area.present);
    EXPECT_FALSE(stored("Server1", "ServerList").contains("secret"));
    EXPECT_EQ(nbtest::kindAt(key), mode_t(S_IFIFO));
}

TEST_F(Exit, WithoutTheCharacterTheSettingsAreStillSaved)
{
    // Without a loaded character the agent gets no request at all, not even the unload.
    state().CharacterLoaded = false;
    exit().ExitProgram();
    EXPECT_TRUE(agentLog.isEmpty());
    expectFinished();
}

TEST_F(Exit, EmptyFarewellWavesAndHidesWithoutSpeaking)
{
    state().SpeechTexts[1].clear();
    showCharacter();
    exit().ExitProgram();
    EXPECT_EQ(agentLog, (QStringList{"Stop", "Play Wave", "Hide"}));
}

TEST_F(Exit, SecondExitDuringTheFarewellPlaysItAgainAndEndsOnce)
{
    // Holds the queued requests back, so the second exit falls inside the first one's farewell.
    agent()->autoDrain = false;
    showCharacter();
    exit().ExitProgram();
    exit().ExitProgram();
    EXPECT_EQ(agentLog.count("Play Wave"), 2);
    EXPECT_EQ(agentLog.count("Stop"), 2);
    EXPECT_EQ(ended, 0);
    agent()->drainNow();
    EXPECT_EQ(ended, 1);
    // A late hide event, after the end, must not finish the exit a second time.
    emit agent()->Hide("Genie", nb::AgentControl::ProgramHid);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(agentLog.count("Unload Genie"), 1);
}

TEST_F(Exit, ProgramStaysAliveUntilTheHideEvent)
{
    agent()->autoDrain = false;
    showCharacter();
    exit().ExitProgram();
    // Timers, tray and checks still work meanwhile; closing the settings
    // window does not take the character control with it.
    QPointer<SettingsWindow> main = program().Forms.Settings();
    // Closing must only hide the window: it owns the character control whose hide event is to end
    // the program.
    main->show();
    main->close();
    settle();
    ASSERT_TRUE(main);
    EXPECT_NE(main->Agent, nullptr);
    EXPECT_TRUE(area.present);
    EXPECT_EQ(ended, 0);
    // A check meanwhile leaves the farewell alone: its Stop would drop the
    // hide that is to end the program.
    program().Forms.Tray()->checkNowAction->trigger();
    EXPECT_EQ(program().State.TrayState, 4);
    EXPECT_FALSE(agentLog.contains("Play Processing"));
    agent()->drainNow();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(area.present);
}

TEST_F(Exit, RefusedHideFinishesAtOnce)
{
    showCharacter();
    // With the hide refused, the exit has to finish by itself within the call.
    agent()->refuse = {"Hide", "Play"};
    exit().ExitProgram();
    EXPECT_EQ(ended, 1) << "no hide event would ever come";
    expectFinished();
}

TEST_F(Exit, FromTheTrayMenu)
{
    program().Forms.Tray()->exitAction->trigger();
    EXPECT_EQ(ended, 1);
}

TEST_F(Exit, ByTheCharactersEndCommand)
{
    showCharacter();
    // The character's menu command is recognised by its name; from there on the exit takes the
    // same path as ExitProgram().
    nb::AgentUserInput in;
    in.Name = "End";
    emit agent()->Command(in);
    EXPECT_TRUE(agentLog.contains("Hide"));
    ASSERT_TRUE(waitFor([&] { return ended > 0; }));
    expectFinished();
}

TEST_F(Exit, SavesTheAccountListWithItsRemovals)
{
    Account b = state().Accounts(1);
    b.Description = "Work";
    state().Accounts.Add(b);
    ProgramSettings::SaveAccounts(state());
    ASSERT_TRUE(stored("Server2", "ServerList").startsWith("Work|"));
    // Work moves up from the second place to the first. The exit must then empty Server2, or the
    // old entry would remain stored beside the new Server1.
    state().Accounts.Remove(1);
    exit().ExitProgram();
    EXPECT_TRUE(stored("Server1", "ServerList").startsWith("Work|"));
    EXPECT_EQ(stored("Server2", "ServerList"), "");
}

TEST_F(Exit, NewMessagesWindowStoresItsGeometryAndGoes)
{
    NewMessagesWindow& w = program().Forms.Tray()->Messages();
    w.SetupForm();
    w.show();
    settle();
    exit().ExitProgram();
    EXPECT_NE(stored("MesWidth"), "<absent>");
    // Asked before settle(), because the window is gone once the pending events have run.
    EXPECT_FALSE(w.isVisible());
    settle();
    EXPECT_EQ(program().Forms.Tray(), nullptr) << "nothing loads after the exit";
}

TEST_F(Exit, TimersStopWithTheSettingsWindow)
{
    SettingsWindow* main = program().Forms.Settings();
    main->checkTimer->start();
    main->quoteTimer->start();
    // The character is hidden, so the exit is complete on return and the timers can be checked
    // directly.
    exit().ExitProgram();
    EXPECT_FALSE(main->checkTimer->isActive());
    EXPECT_FALSE(main->quoteTimer->isActive());
}

// A log-out or a signal: the saving steps at once, no farewell, also when
// the farewell of an exit from the menu is still playing.
TEST_F(Exit, AtOnceSavesWithoutTheFarewell)
{
    showCharacter();
    exit().ExitAtOnce();
    EXPECT_EQ(agentLog, QStringList{"Unload Genie"});
    EXPECT_TRUE(state().Exiting);
    expectFinished();
}

TEST_F(Exit, AtOnceDuringTheFarewellEndsWithoutWaitingForTheHide)
{
    agent()->autoDrain = false;
    showCharacter();
    exit().ExitProgram();
    EXPECT_EQ(ended, 0);
    exit().ExitAtOnce();
    expectFinished();
    // The farewell's own hide may still come after the end; neither it nor a further one may count
    // as another end.
    agent()->drainNow();
    emit agent()->Hide("Genie", nb::AgentControl::ProgramHid);
    EXPECT_EQ(ended, 1);
}

// The session manager's quit reaches the program as Qt's quit event; the
// windows refuse to close, so only the exit can end the program then.
TEST_F(Exit, TheSessionManagersQuitRunsTheExitAtOnce)
{
    showCharacter();
    NewMessagesWindow& w = program().Forms.Tray()->Messages();
    w.SetupForm();
    w.show();
    settle();
    // Must exist before the event is sent: it turns Qt's quit event into the call of ExitAtOnce().
    // sendEvent() delivers directly, so the results can be checked on the next lines without
    // waiting.
    ExitRequests requests([this] { exit().ExitAtOnce(); });
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    EXPECT_FALSE(agentLog.contains("Play Wave"));
    expectFinished();
    EXPECT_NE(stored("MesLeft"), "<absent>");
}

} // namespace
