#include "tests/app/character/ProgramFixture.h"

#include "app/program/ProgramExit.h"
#include "app/tray/TrayWindow.h"
#include "app/windows/SettingsWindow.h"
#include "runtime/component/ComponentRegistry.h"
#include "runtime/component/LibraryRegistration.h"
#include "app/program/SettingsNotSavedNotice.h"
#include "app/settings/ProgramSettings.h"
#include "runtime/forms/SingleInstanceGuard.h"
#include "tests/support/NotARegularFile.h"
#include "tests/support/SmallDisk.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <sys/stat.h>

namespace {

// Adds to the fixture the stored animation names, a short way to the program state, and a view of
// the agent log cut down to the greeting.
class Startup : public ProgramFixture
{
protected:
    // The role animations as the animation set-up stores them.
    void storeAnimations()
    {
        // The position in the list is the number in the key: "Wave" goes to Anim0 and "RestPose"
        // to Anim6. The loop bound is written out, so it has to change with the list.
        const char* names[] = {"Wave", "Congratulate", "Read", "ReadReturn", "Processing", "Announce", "RestPose"};
        for (int i = 0; i < 7; ++i)
            store(QStringLiteral("Anim%1").arg(i), QString::fromLatin1(names[i]));
    }
    ProgramState& state() { return program().State; }
    // Keeps "Show" by exact match and the Play and Speak lines by prefix, in log order. Other
    // requests such as "MoveTo 40,50" drop out, so a test can compare the greeting as one list.
    QStringList greeting() const
    {
        QStringList g;
        for (const QString& l : agentLog)
            if (l == "Show" || l.startsWith("Play ") || l.startsWith("Speak "))
                g.append(l);
        return g;
    }
};

TEST_F(Startup, SecondInstanceIsRefusedBeforeAnythingLoads)
{
    // Takes the instance folder under this test's home before the program does. It must live until
    // the end of the test, as start() has to find the place taken.
    nb::SingleInstanceGuard first(QStringLiteral("Nimbrelle"), home.path() + "/instance");
    ASSERT_FALSE(first.anotherInstanceRunning());
    EXPECT_FALSE(start());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, "Another instance of Nimbrelle is already running!");
    EXPECT_EQ(boxes.last().title, "Warning");
    EXPECT_EQ(boxes.last().icon(), nb::MsgBox::Exclamation);
    EXPECT_EQ(boxes.last().buttonSet(), nb::MsgBox::OkOnly);
    // Neither window exists and the tray area got no message, which shows that the refusal came
    // before the forms were made.
    EXPECT_EQ(program().Forms.settingsIfLoaded(), nullptr);
    EXPECT_EQ(program().Forms.trayIfLoaded(), nullptr);
    EXPECT_TRUE(area.messages.isEmpty());
}

TEST_F(Startup, BringsUpTheHiddenWindowsTheCharacterAndTheIdleIcon)
{
    int splashes = 0;
    ASSERT_TRUE(start());
    (void)splashes;
    SettingsWindow* main = program().Forms.settingsIfLoaded();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(main->windowTitle(), "Tamblix E-Mail Checker v1.0.0");
    EXPECT_FALSE(state().StartingUp);
    EXPECT_FALSE(state().Exiting);
    EXPECT_EQ(state().TrayState, 0);
    EXPECT_EQ(state().QuotesFile, "quotes.txt");
    EXPECT_TRUE(state().CharacterLoaded);
    EXPECT_FALSE(genie()->visible);
    // Nothing stored AlwaysShow here, so the character is loaded but stays hidden and silent.
    EXPECT_TRUE(greeting().isEmpty()) << "no greeting unless asked for";
    EXPECT_TRUE(area.present);
    EXPECT_EQ(area.tip, "Nimbrelle is idle");
    EXPECT_NE(program().Forms.trayIfLoaded(), nullptr);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(state().SpeechTexts[0], "Hi, I will be checking your e-mail for you.");
}

TEST_F(Startup, StartingUpHoldsWhileTheSettingsAndCharacterLoad)
{
    // Begins as false, so the test also fails if the hook is not called at all. The hook runs
    // inside start(), the only time at which the flag can be seen set.
    bool during = false;
    prepareAgent = [&](RecordingAgent&) { during = program().State.StartingUp; };
    ASSERT_TRUE(start());
    EXPECT_TRUE(during);
    EXPECT_FALSE(state().StartingUp);
}

// The parameter is an index into notRegularFiles(), not the kind itself; the test looks the kind
// up by it.
class StartupWithAStoreThatIsNotAFile : public Startup, public ::testing::WithParamInterface<size_t> {};

// Nimbrelle.conf as a FIFO kept start-up waiting for ever: the icon never
// docked. Whatever it is, start-up goes on with the defaults, leaves it
// alone, and tells the user once which file cannot be saved to.
TEST_P(StartupWithAStoreThatIsNotAFile, DocksTheIconAndSaysWhichFile)
{
    const nbtest::NotARegularFile& kind = nbtest::notRegularFiles().at(GetParam());
    const QString file = home.path() + "/config/Nimbrelle/Nimbrelle.conf";
    // The config folder does not exist yet in a new home, and the odd file has to be in it before
    // start-up looks for its settings.
    QDir().mkpath(QFileInfo(file).absolutePath());
    ASSERT_TRUE(kind.make(file));
    // Compared again at the end: a save that put a regular file in its place would change the
    // kind.
    const mode_t before = nbtest::kindAt(file);
    bool started = false;
    bool released = false;
    {
        // Watches the path while start() runs, so that a start-up stuck on reading it fails the
        // test instead of hanging it. The result is read inside the block because the watchdog is
        // gone after it.
        const nbtest::ReleaseWaitingReaders watchdog({file});
        started = start();
        released = watchdog.released();
    }
    EXPECT_FALSE(released) << "start-up waited on " << kind.name;
    EXPECT_TRUE(started);
    EXPECT_TRUE(area.present);
    settle();
    SettingsWindow* main = program().Forms.settingsIfLoaded();
    ASSERT_NE(main, nullptr);
    // Two different options are changed, so at least two saves are tried; the single box expected
    // below shows that the notice is not repeated.
    main->checkOnStartupBox->click();
    main->randomQuotesBox->click();
    settle();
    ASSERT_EQ(boxes.count(), 1) << "told once per run";
    EXPECT_EQ(boxes.last().prompt,
              SettingsNotSavedNotice::message(file + " is not a regular file"));
    EXPECT_TRUE(boxes.last().prompt.startsWith(ProgramSettings::NotSavedMessage));
    EXPECT_EQ(nbtest::kindAt(file), before) << "replaced";
}

// The range leaves out its upper end: with three kinds the indices would be 0, 1 and 2. A kind
// added to the table is tested without a change here.
INSTANTIATE_TEST_SUITE_P(Table, StartupWithAStoreThatIsNotAFile,
                         ::testing::Range<size_t>(0, nbtest::notRegularFiles().size()));

// A read-only config folder: every change of an option failed without a
// word. The first failed write tells the user where settings cannot be
// saved; later ones in the same run do not ask again.
TEST_F(Startup, ReadOnlyConfigFolderIsToldOnceAtTheFirstChange)
{
    const QString folder = home.path() + "/config/Nimbrelle";
    nbtest::SmallDisk disk(folder);
    // Written while the folder still takes writes, so that there is a known value on disk to
    // compare with after the failed change.
    store("CheckOnStartup", "0");
    ASSERT_TRUE(start());
    settle();
    ASSERT_EQ(boxes.count(), 0) << "nothing failed yet";
    // Three ways, by what the machine allows: remount the small disk read-only, or else take the
    // write permission from the folder. The second does not work for root, whom permission bits do
    // not stop, so the test is skipped there with the reason the disk gave.
    if (disk.isMounted()) {
        ASSERT_TRUE(disk.makeReadOnly());
    } else if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0500), 0);
    } else {
        GTEST_SKIP() << disk.reason().toStdString();
    }
    SettingsWindow* main = program().Forms.settingsIfLoaded();
    ASSERT_NE(main, nullptr);
    main->checkOnStartupBox->click();
    settle();
    EXPECT_EQ(stored("CheckOnStartup"), "0") << "the disk did not change";
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, SettingsNotSavedNotice::message(
                                       folder + "/Nimbrelle.conf cannot be written: the folder " + folder + " is read-only"));
    EXPECT_EQ(boxes.last().icon(), nb::MsgBox::Exclamation);
    // Two more failing changes, one on another option and one on the same, to show that the notice
    // is held back for the whole run and not for each key.
    main->randomQuotesBox->click();
    main->checkOnStartupBox->click();
    settle();
    EXPECT_EQ(boxes.count(), 1) << "told once per run";
    ::chmod(QFile::encodeName(folder).constData(), 0700);
}

TEST_F(Startup, GreetsWhenAskedAndWaitsUntilTheCharacterIsIdle)
{
    storeAnimations();
    store("AlwaysShow", "1");
    store("Xpos", "40");
    store("Ypos", "50");
    ASSERT_TRUE(start());
    // RestPose comes last, after the speech, and start() has returned by then, so the whole
    // greeting lies within start-up.
    EXPECT_EQ(greeting(), (QStringList{"Show", "Play Wave", "Play Congratulate",
                                       "Speak Hi, I will be checking your e-mail for you.", "Play RestPose"}));
    EXPECT_TRUE(agentLog.contains("MoveTo 40,50"));
    // This comparison needs the check above it: indexOf gives -1 for a missing line, and -1 would
    // pass as "earlier". The character is moved before it is shown, so it does not appear in one
    // place and jump to another.
    EXPECT_LT(agentLog.indexOf("MoveTo 40,50"), agentLog.indexOf("Show"));
    EXPECT_TRUE(state().CharacterIdle);
    EXPECT_TRUE(area.present);
}

TEST_F(Startup, EmptyGreetingTextIsNotSpoken)
{
    storeAnimations();
    store("AlwaysShow", "1");
    // An empty text that is stored differs from no text: without the key, the default greeting
    // would be spoken.
    store("Speech0", "");
    ASSERT_TRUE(start());
    EXPECT_EQ(greeting(), (QStringList{"Show", "Play Wave", "Play Congratulate", "Play RestPose"}));
}

TEST_F(Startup, HidingTheCharacterEndsTheGreetingWait)
{
    store("AlwaysShow", "1");
    // The agent does not work off its requests by itself in this test, so the greeting is still
    // pending when the timer below fires.
    prepareAgent = [](RecordingAgent& a) { a.autoDrain = false; };
    // The user hides the character from its own menu while it greets.
    QTimer::singleShot(50, [this] {
        // The state changes before the signal goes out, so a handler that looks at the character
        // already finds it hidden.
        genie()->visible = false;
        emit agent()->Hide("Genie", nb::AgentControl::UserHid);
    });
    ASSERT_TRUE(start());
    EXPECT_TRUE(area.present) << "start-up went on with the tray icon";
}

// With no character installed start() reports failure, after two boxes, one showing of the help
// and exactly one end of the program.
TEST_F(Startup, MissingCharacterEndsTheProgramBeforeTheIcon)
{
    prepareAgent = [](RecordingAgent& a) { a.installed = false; };
    EXPECT_FALSE(start());
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(helpShown, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(area.messages.isEmpty()) << "no icon was ever shown";
}

TEST_F(Startup, FirstCheckWhenAskedFor)
{
    // An account on a port where a server accepts and says nothing: the
    // check reaches it (and gives up after the control's time-out).
    QTcpServer server;
    // No port is given, so the system picks a free one; the account below is stored with that
    // number.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    // Runs in the event loop while start() is busy with the check. Each connection is counted and
    // closed at once, which gives the tip expected at the end.
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        ++connections;
        server.nextPendingConnection()->close();
    });
    storeAccount(1, "Home", QStringLiteral("127.0.0.1:%1").arg(server.serverPort()), "ann", "pw", 1);
    store("CheckOnStartup", "1");
    store("SmartCheck", "0");
    ASSERT_TRUE(start());
    EXPECT_EQ(connections, 1);
    EXPECT_EQ(state().TrayState, 4);
    EXPECT_EQ(area.tip, "Home: server closed the connection");
}

// The option is on but the account list is empty, so no connection is tried and the tip stays at
// idle.
TEST_F(Startup, FirstCheckWithoutAnyAccountChangesNothing)
{
    store("CheckOnStartup", "1");
    ASSERT_TRUE(start());
    EXPECT_EQ(connection.calls, 0);
    EXPECT_EQ(area.tip, "Nimbrelle is idle");
}

TEST_F(Startup, QuoteTimerArmedWithAFreshTarget)
{
    store("RandomWisdom", "1");
    store("RandomWisdomInterval", "2");
    ASSERT_TRUE(start());
    EXPECT_TRUE(program().Forms.settingsIfLoaded()->quoteTimer->isActive());
    // The stored "2" is a choice that stands for 15 minutes, not a number of minutes. The target
    // is checked only by its range, 0 to 14, and not by an exact value.
    EXPECT_EQ(state().QuoteIntervalMinutes, 15);
    EXPECT_GE(state().QuoteTargetMinutes, 0);
    EXPECT_LT(state().QuoteTargetMinutes, 15);
}

TEST_F(Startup, MinuteTimerChecksOnItsOwn)
{
    store("AutoCheck", "1");
    store("Interval", "1");
    ASSERT_TRUE(start());
    SettingsWindow* main = program().Forms.settingsIfLoaded();
    EXPECT_TRUE(main->checkTimer->isActive());
    // The interval is stored in minutes and the timer counts in milliseconds: 1 * 60 * 1000 =
    // 60000.
    EXPECT_EQ(main->checkTimer->interval(), 60000);
}

// A registry left by another build names that build's copies of the control
// libraries. The program registers its own at start-up, before its windows
// make their controls, and never maps the other copies.
TEST_F(Startup, RegistersItsOwnControlLibrariesOverAnotherBuilds)
{
    const QDir own(QCoreApplication::applicationDirPath());
    const QDir other(home.path() + QStringLiteral("/other-build"));
    ASSERT_TRUE(QDir().mkpath(other.path()));
    const QStringList names{QStringLiteral("glimmet"), QStringLiteral("zephcase")};
    for (const QString& name : names) {
        const QString file = nb::LibraryRegistration::libraryFileName(name);
        ASSERT_TRUE(QFile::copy(own.filePath(file), other.filePath(file))) << file.toStdString();
        // Takes the classes registered for this build's copy, to be registered again with the same
        // data but the other path. An empty list would make the rest of the test say nothing,
        // hence the check.
        const auto entries = nb::ComponentRegistry::classesOf(own.filePath(file));
        ASSERT_FALSE(entries.isEmpty()) << file.toStdString();
        // Each entry is a copy, so its path can be changed before it is registered again.
        for (auto entry : entries) {
            entry.libraryPath = other.filePath(file);
            ASSERT_TRUE(nb::ComponentRegistry::registerClass(entry));
        }
        // Confirms the starting point: registering a class again replaced its old entry, so
        // nothing points to this build's copy any more.
        ASSERT_TRUE(nb::ComponentRegistry::classesOf(own.filePath(file)).isEmpty());
    }

    ASSERT_TRUE(start());
    ASSERT_NE(program().Forms.settingsIfLoaded(), nullptr);
    for (const QString& name : names) {
        const QString file = nb::LibraryRegistration::libraryFileName(name);
        // Both halves are needed: the classes are back under this build's path, and none is left
        // under the other.
        EXPECT_FALSE(nb::ComponentRegistry::classesOf(own.filePath(file)).isEmpty()) << file.toStdString();
        EXPECT_TRUE(nb::ComponentRegistry::classesOf(other.filePath(file)).isEmpty()) << file.toStdString();
    }
    // Linux lists here each file mapped into the process, so a library loaded from the other
    // folder would show up by its path, even if the registry had been corrected afterwards.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromLocal8Bit(maps.readAll()).contains(other.path()))
        << "a library of the other build was loaded";
}

} // namespace
