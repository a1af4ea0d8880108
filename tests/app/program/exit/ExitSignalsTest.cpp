// The real program ended from outside, as a log-out (the session manager's
// quit, SIGTERM), a closed terminal (SIGHUP) or Ctrl+C (SIGINT) end it:
// through its exit's saving steps, with code 0, idle, inside a mail check or
// with a window open.
#include "app/settings/ProgramSettings.h"
#include "tests/support/DovecotServer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TrayHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>

namespace {

// Section names in the settings file that both this process and the program under test use.
const QString SetupSection = QStringLiteral("Setup");
const QString AccountsSection = QStringLiteral("ServerList");
// Passed to ReadSetting as the default, so a key that was never written can be told from one
// stored empty. The test relies on that: Server2 goes from this value before the run to an empty
// string after it.
const QString Absent = QStringLiteral("<absent>");

// Reads in the test process, yet sees what the program saved, because the test points
// XDG_CONFIG_HOME of both processes at the same temporary directory.
QString stored(const QString& section, const QString& key)
{
    return ProgramSettings::ReadSetting(section, key, Absent);
}

// The program and its helper processes are looked for beside the test binary, so they have to be
// built into the same directory.
QString programFile(const char* name)
{
    return QCoreApplication::applicationDirPath() + u'/' + QString::fromLatin1(name);
}

// Ids of the visible windows whose title matches the pattern, which xdotool takes as a regular
// expression; hence the ^ and $ in the callers' titles. The list is also empty when xdotool fails
// or takes longer than 3 s, so callers poll instead of trusting one answer.
QList<QByteArray> windowsNamed(const QString& pattern)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", pattern});
    search.waitForFinished(3000);
    QList<QByteArray> ids;
    for (const QByteArray& id : search.readAllStandardOutput().split('\n'))
        if (!id.isEmpty())
            ids.append(id);
    return ids;
}

// With --shell, xdotool prints lines such as WIDTH=24, which are split at the equals sign into
// name and number. A name that is missing reads as 0 from the hash, so a window that went away
// meanwhile gives an empty rectangle, which dockedIcon() passes over.
QRect windowGeometry(const QByteArray& id)
{
    QProcess geo;
    geo.start(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", QString::fromLatin1(id)});
    geo.waitForFinished(3000);
    QHash<QString, int> v;
    for (const QByteArray& line : geo.readAllStandardOutput().split('\n'))
        if (line.contains('='))
            v[QString::fromLatin1(line.split('=')[0])] = line.split('=')[1].toInt();
    return QRect(v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]);
}

// The program's icon docked in the tray host at the bottom of the screen.
QRect dockedIcon()
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {"search", "--classname", "nimbrelle"});
    search.waitForFinished(3000);
    const int bottom = QGuiApplication::primaryScreen()->geometry().height();
    for (const QByteArray& id : search.readAllStandardOutput().split('\n')) {
        if (id.isEmpty())
            continue;
        // The class search can return other windows of the program too. The icon is told apart by
        // size and place: at most 40 pixels wide, with its top in the lowest 40 pixels. On a
        // screen 800 high, a top of 760 or more qualifies. Without a match the result is a null
        // rectangle, whose isValid() is false.
        const QRect r = windowGeometry(id);
        if (r.width() > 0 && r.width() <= 40 && r.top() >= bottom - 40)
            return r;
    }
    return {};
}

// Returns nothing because ASSERT_EQ needs a void function. A failed assertion leaves this helper
// but not the calling test, which goes on with the failure recorded.
void leftClick(const QPoint& at)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                            QString::number(at.y()), QStringLiteral("click"),
                                                            QStringLiteral("1")}),
              0);
}

// Lines end in CRLF, and the empty line after Date separates the headers from the body.
QByteArray message(const QByteArray& subject)
{
    return "From: bea@example.org\r\nTo: ann@example.org\r\nSubject: " + subject +
           "\r\nDate: Mon, 21 Dec 2026 09:15:00 +0000\r\n\r\nSee you at noon.\r\n";
}


// What the program is doing when its end is asked for. Idle, ModalWindow and MessagesWindow use
// the real POP server; the last two differ by whether a message waits in the mailbox.
enum class Situation { Idle, InsideCheck, ModalWindow, MessagesWindow };

// One row of the table. The name also becomes the test's suffix, so it must be unique and hold
// only characters googletest accepts there. hupAfter has no effect when signal is 0.
struct Case
{
    const char* name;
    int signal; // 0: the session manager ends the session instead
    Situation situation;
    bool hupAfter = false; // as a log-out through logind: SIGHUP right after
};

// Found by googletest through the argument's namespace, so a failure shows the row's name instead
// of the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SignalExit : public ::testing::TestWithParam<Case>
{
};

// Writes the settings, starts the program, waits until it is in the row's situation, asks it to
// end, and then reads the settings back. The order matters: the settings must be there before the
// program reads them, and a request sent too early would test the start-up instead.
TEST_P(SignalExit, EndsThroughTheSavingStepsWithCodeZero)
{
    // The tray host and xdotool work on X11 windows, so another Qt platform could not run these
    // rows.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through with-xvfb.sh";
    const Case c = GetParam();
    QTemporaryDir home;
    const QString config = home.path() + QStringLiteral("/.config");
    // Set for this process, so that the settings calls below go to the temporary directory. The
    // program gets the same path through env.
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());

    // Inside a check: a server that takes the connection and never answers.
    QTcpServer stalling;
    // Keeps the accepted sockets open and unanswered. Closing one would end the check that the row
    // needs to be still running.
    QList<QTcpSocket*> held;
    nbtest::DovecotServer pop;
    QString host;
    if (c.situation == Situation::InsideCheck) {
        ASSERT_TRUE(stalling.listen(QHostAddress::LocalHost));
        QObject::connect(&stalling, &QTcpServer::newConnection, [&] { held.append(stalling.nextPendingConnection()); });
        host = QStringLiteral("127.0.0.1:%1").arg(stalling.serverPort());
    } else {
        pop.addUser(QStringLiteral("ann"), QStringLiteral("ann-pw"));
        if (c.situation == Situation::MessagesWindow)
            pop.addMessage(QStringLiteral("ann"), message("Lunch on Friday"));
        ASSERT_TRUE(pop.start()) << pop.errorText().toStdString();
        host = pop.hostAndPort();
    }
    // The password is written in clear here. The comparison after the run stops at the host, so it
    // does not depend on the form in which the exit stores the rest.
    ASSERT_TRUE(ProgramSettings::WriteSetting(AccountsSection, QStringLiteral("Server1"),
                                              QStringLiteral("Home|%1|ann|ann-pw|1").arg(host)));
    // The test triggers no check itself; the waits for a connection or a session further down
    // depend on the one made at start-up.
    ASSERT_TRUE(ProgramSettings::WriteSetting(SetupSection, QStringLiteral("CheckOnStartup"), QStringLiteral("1")));
    ASSERT_TRUE(ProgramSettings::WriteSetting(SetupSection, QStringLiteral("SmartCheck"), QStringLiteral("0")));
    // What only the exit writes.
    ASSERT_EQ(stored(AccountsSection, QStringLiteral("Server2")), Absent);
    // Taken before the start, these prove that a value found afterwards was written during this
    // run.
    ASSERT_EQ(stored(SetupSection, QStringLiteral("Xpos")), Absent);
    ASSERT_EQ(stored(SetupSection, QStringLiteral("MesLeft")), Absent);

    // A log-out through the session manager: it asks the program to save,
    // then to die.
    QProcess sessionManager;
    QByteArray managerOut;
    // Output is gathered in managerOut across calls, so a word split over two reads is still
    // found, and so is one that arrived during an earlier wait.
    auto managerSaid = [&](const QByteArray& word) {
        return QTest::qWaitFor(
            [&] {
                managerOut += sessionManager.readAllStandardOutput();
                return managerOut.contains(word);
            },
            30000);
    };
    // A failed ASSERT returns from the test at once; the guard keeps the helper from outliving it.
    auto stopManager = qScopeGuard([&] {
        if (sessionManager.state() != QProcess::NotRunning) {
            sessionManager.kill();
            sessionManager.waitForFinished(3000);
        }
    });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Keeps the program out of the session of the desktop the tests may be run from. The rows with
    // signal 0 put the stub's address in its place.
    env.remove(QStringLiteral("SESSION_MANAGER"));
    if (c.signal == 0) {
        // Only the error output is passed on; standard output must stay readable for
        // managerSaid().
        sessionManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sessionManager.start(programFile("session_manager_stub"), {});
        ASSERT_TRUE(managerSaid("\n")) << "the session manager did not start";
        // The first line has the form SESSION_MANAGER=address. The name and the equals sign are 16
        // characters, so mid(16) leaves the address.
        const QByteArray line = managerOut.left(managerOut.indexOf('\n'));
        ASSERT_TRUE(line.startsWith("SESSION_MANAGER=")) << line.constData();
        env.insert(QStringLiteral("SESSION_MANAGER"), QString::fromLatin1(line.mid(16)));
    }

    // Started before the program, so that a tray is there for its icon to dock in.
    nbtest::TrayHost tray;
    ASSERT_TRUE(tray.started());
    QProcess program;
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    // Names a socket that does not exist in the fresh directory, so the program cannot reach the
    // session bus of the surrounding desktop.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.path() + "/no-bus");
    if (c.situation != Situation::InsideCheck)
        env.insert(QStringLiteral("SSL_CERT_FILE"), pop.certificatePath());
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(programFile("nimbrelle"), {});
    ASSERT_TRUE(program.waitForStarted(5000));
    auto stop = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(3000);
        }
    });

    if (c.signal == 0) {
        // A quit sent before the program has registered would not be passed on to it.
        ASSERT_TRUE(managerSaid("registered")) << "the program did not join the session";
    }
    switch (c.situation) {
    case Situation::InsideCheck:
        // An accepted connection shows that the check is under way, and as nothing is ever sent on
        // it, the check is still waiting when the request comes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !held.isEmpty(); }, 30000)) << "the check did not start";
        break;
    case Situation::Idle:
        ASSERT_GE(pop.waitForSessions(1, QStringLiteral("ann"), 30000).sessions, 1) << "the check did not run";
        break;
    case Situation::ModalWindow:
    case Situation::MessagesWindow: {
        ASSERT_GE(pop.waitForSessions(1, QStringLiteral("ann"), 30000).sessions, 1) << "the check did not run";
        QRect icon;
        // The lambda stores each result in icon, so the rectangle that ended the wait is the one
        // clicked below.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (icon = dockedIcon()).isValid(); }, 30000)) << "no docked icon";
        // No new mail: the message box, modal; new mail: the window.
        const QString title = c.situation == Situation::ModalWindow ? QStringLiteral("^Tamblix Nimbrelle$")
                                                                    : QStringLiteral("^New Messages$");
        bool open = false;
        // A click that opens nothing is repeated, up to three times with 5 s of waiting each. The
        // loop stops at the first visible window, since a further click could act on what is
        // already open.
        for (int attempt = 0; attempt < 3 && !open; ++attempt) {
            leftClick(icon.center());
            open = QTest::qWaitFor([&] { return !windowsNamed(title).isEmpty(); }, 5000);
        }
        ASSERT_TRUE(open) << "the window did not open";
        break;
    }
    }

    QElapsedTimer took;
    took.start();
    if (c.signal == 0) {
        // The stub takes its order as a line on standard input; 5 is the length of the word with
        // its newline.
        ASSERT_EQ(sessionManager.write("quit\n"), 5);
        ASSERT_TRUE(sessionManager.waitForBytesWritten(5000));
    } else {
        const pid_t pid = pid_t(program.processId());
        ASSERT_EQ(::kill(pid, c.signal), 0);
        // Sent without waiting, so it can arrive while the exit begun by the first signal is still
        // running. The exit must finish its saving all the same.
        if (c.hupAfter)
            ::kill(pid, SIGHUP); // the process may have ended already
    }
    // Meant to end within 2 s; only a far slower end fails here.
    ASSERT_TRUE(program.waitForFinished(10000))
        << "the program did not end; the session manager: " << (managerOut + sessionManager.readAll()).constData();
    const qint64 ms = took.elapsed();
    std::cout << "[ signal ] " << c.name << ": ended " << ms << " ms after the signal" << std::endl;
    // The times are only recorded: a log that cannot be opened does not fail the test.
    QFile log(nbtest::outputDir(QStringLiteral("exit-signals")) + QStringLiteral("/times.txt"));
    if (log.open(QIODevice::Append | QIODevice::Text))
        log.write(QByteArray(c.name) + ' ' + QByteArray::number(ms) + " ms\n");
    // A process killed by a signal's default action is reported as CrashExit, so NormalExit shows
    // that the program took the signal and ended by itself.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    // The account list and the character position were saved, and the
    // windows' places when a window had been opened.
    EXPECT_TRUE(stored(AccountsSection, QStringLiteral("Server1")).startsWith(QStringLiteral("Home|") + host + u'|'));
    // Empty, no longer absent: with one account in the list, the exit clears the entry after the
    // last one.
    EXPECT_EQ(stored(AccountsSection, QStringLiteral("Server2")), QString());
    EXPECT_NE(stored(SetupSection, QStringLiteral("Xpos")), Absent);
    EXPECT_NE(stored(SetupSection, QStringLiteral("Ypos")), Absent);
    if (c.situation == Situation::MessagesWindow) {
        EXPECT_NE(stored(SetupSection, QStringLiteral("MesLeft")), Absent);
        EXPECT_NE(stored(SetupSection, QStringLiteral("MesWidth")), Absent);
    }
    // The lock is gone with the process: the next start is not refused.
    EXPECT_FALSE(QFile::exists(config + QStringLiteral("/Nimbrelle/instance.lock")));
    // Empty unless the row was InsideCheck.
    qDeleteAll(held);
}

// Each way of ending is combined with the situations it can meet; 0 as the signal selects the
// session manager. The last argument turns a row's name into the test name, for example TermIdle.
INSTANTIATE_TEST_SUITE_P(Table, SignalExit,
                         ::testing::Values(Case{"TermIdle", SIGTERM, Situation::Idle},
                                           Case{"HupIdle", SIGHUP, Situation::Idle},
                                           Case{"IntIdle", SIGINT, Situation::Idle},
                                           Case{"TermInsideACheck", SIGTERM, Situation::InsideCheck},
                                           Case{"HupInsideACheck", SIGHUP, Situation::InsideCheck},
                                           Case{"TermWithAModalWindow", SIGTERM, Situation::ModalWindow},
                                           Case{"IntWithAModalWindow", SIGINT, Situation::ModalWindow},
                                           Case{"TermWithTheMessagesWindowOpen", SIGTERM,
                                                Situation::MessagesWindow},
                                           Case{"TermAndHupIdle", SIGTERM, Situation::Idle, true},
                                           Case{"TermAndHupWithTheMessagesWindowOpen", SIGTERM,
                                                Situation::MessagesWindow, true},
                                           Case{"SessionManagerIdle", 0, Situation::Idle},
                                           Case{"SessionManagerInsideACheck", 0, Situation::InsideCheck},
                                           Case{"SessionManagerWithAModalWindow", 0, Situation::ModalWindow}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A second SIGTERM or SIGINT while the exit runs ends the process at once,
// even when that exit is stuck; a SIGHUP never does, and a SIGTERM with a
// SIGHUP (what a log-out through logind sends, in either order) is one.
struct Second
{
    // Signals are sent in the order first, ignored, second; an ignored of 0 leaves out the middle
    // step.
    const char* name;
    int first;
    int second;
    int ignored = 0; // sent between the two; must not end the exit
};

class SecondSignal : public ::testing::TestWithParam<Second>
{
};

// Runs the probe, whose exit blocks for ever once begun, so whatever ends the process must be the
// second signal and not an exit that happened to finish.
TEST_P(SecondSignal, EndsAStuckExitAtOnce)
{
    const Second s = GetParam();
    QProcess probe;
    probe.start(programFile("exit_requests_probe"), {});
    ASSERT_TRUE(probe.waitForStarted(5000));
    auto stop = qScopeGuard([&] {
        if (probe.state() != QProcess::NotRunning) {
            probe.kill();
            probe.waitForFinished(3000);
        }
    });
    QByteArray out;
    auto saw = [&](const QByteArray& word) {
        return QTest::qWaitFor(
            [&] {
                out += probe.readAllStandardOutput();
                return out.contains(word);
            },
            10000);
    };
    // Before this word the probe may not have its handling in place, and the signal's default
    // action would kill it.
    ASSERT_TRUE(saw("ready"));
    ASSERT_EQ(::kill(pid_t(probe.processId()), s.first), 0);
    ASSERT_TRUE(saw("exiting"));
    // waitForFinished() returns false when the time runs out, which here means that the probe is
    // still alive.
    EXPECT_FALSE(probe.waitForFinished(300)) << "the first signal only starts the exit";
    if (s.ignored) {
        ASSERT_EQ(::kill(pid_t(probe.processId()), s.ignored), 0);
        EXPECT_FALSE(probe.waitForFinished(300)) << "a signal that is no second request cut the exit short";
    }
    ASSERT_EQ(::kill(pid_t(probe.processId()), s.second), 0);
    ASSERT_TRUE(probe.waitForFinished(10000)) << "the second signal did not end it";
    EXPECT_EQ(probe.exitStatus(), QProcess::CrashExit) << "ended by the signal itself";
    // For a process killed by a signal, QProcess gives the signal's number as the exit code on
    // Unix. In TermInt this must be SIGINT, which shows that the second signal ended it and not
    // the first.
    EXPECT_EQ(probe.exitCode(), s.second);
}

// HupTermThenTerm sends SIGTERM twice: the first follows a SIGHUP and counts as the same log-out,
// and the next one is the second request that ends the process.
INSTANTIATE_TEST_SUITE_P(Table, SecondSignal,
                         ::testing::Values(Second{"TermTerm", SIGTERM, SIGTERM}, Second{"TermInt", SIGTERM, SIGINT},
                                           Second{"IntInt", SIGINT, SIGINT},
                                           Second{"TermHupThenInt", SIGTERM, SIGINT, SIGHUP},
                                           Second{"HupTermThenTerm", SIGHUP, SIGTERM, SIGTERM},
                                           Second{"IntHupThenTerm", SIGINT, SIGTERM, SIGHUP}),
                         [](const ::testing::TestParamInfo<Second>& info) { return std::string(info.param.name); });

} // namespace
