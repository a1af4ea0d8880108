// The program as a user meets it, on a private X display with a tray host:
// start-up with a prepared store, the first check finding two messages on a
// real POP3 server, a real click on the tray icon, the new-messages window
// and the exit from the tray menu. Pictures go to the test output.
#include "app/program/Program.h"
#include "app/program/ProgramExit.h"
#include "app/tray/TrayWindow.h"
#include "app/windows/NewMessagesWindow.h"
#include "app/settings/ProgramSettings.h"
#include "platform/agent/AgentCharacter.h"
#include "platform/tray/SystemTrayArea.h"
#include "tests/support/DovecotServer.h"
#include "tests/support/SilentSoundServer.h"
#include "tests/support/StallDetector.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TrayHost.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QSet>
#include <gtest/gtest.h>

namespace {

void setEnv(const char* name, const QString& value)
{
    qputenv(name, value.toLocal8Bit());
}

void click(const QPoint& at, int button)
{
    const nbtest::ExcusedWait own;
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                 QStringLiteral("click"), QString::number(button)}),
              0);
}

QRect windowGeometry(const QByteArray& id)
{
    const nbtest::ExcusedWait own;
    QProcess geo;
    geo.start(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", QString::fromLatin1(id)});
    geo.waitForFinished(3000);
    QHash<QString, int> v;
    for (const QByteArray& line : geo.readAllStandardOutput().split('\n'))
        if (line.contains('='))
            v[QString::fromLatin1(line.split('=')[0])] = line.split('=')[1].toInt();
    return QRect(v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]);
}

// The program's windows now on the screen (the docked icon, the character,
// an open menu), by X window ID.
QSet<QByteArray> programWindows()
{
    const nbtest::ExcusedWait own;
    QProcess search;
    search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--classname", "nimbrelle"});
    search.waitForFinished(3000);
    QSet<QByteArray> ids;
    for (const QByteArray& id : search.readAllStandardOutput().split('\n'))
        if (!id.isEmpty())
            ids.insert(id);
    return ids;
}

void shot(const QString& name)
{
    const nbtest::ExcusedWait own;
    QGuiApplication::primaryScreen()->grabWindow(0).save(nbtest::outputDir(QStringLiteral("e2e")) + u'/' + name);
}

QByteArray message(const QByteArray& from, const QByteArray& subject)
{
    return "From: " + from + "\r\nTo: ann@example.org\r\nSubject: " + subject +
           "\r\nDate: Mon, 21 Dec 2026 09:15:00 +0000\r\nMIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n\r\nSee you at noon.\r\n";
}


TEST(EndToEnd, NewMailFromTheTrayToTheWindowAndExitFromTheMenu)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through with-display.sh";
    QTemporaryDir home;
    setEnv("HOME", home.path());
    setEnv("XDG_CONFIG_HOME", home.path() + QStringLiteral("/.config"));
    setEnv("XDG_DATA_HOME", home.path() + QStringLiteral("/.local/share"));
    // No keyring here: the password key goes to the config folder.
    setEnv("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=") + home.path() + QStringLiteral("/no-bus"));

    nbtest::DovecotServer pop;
    pop.addUser(QStringLiteral("ann"), QStringLiteral("ann-pw"));
    pop.addMessage(QStringLiteral("ann"), message("\"Bea Lind\" <bea@example.org>", "Lunch on Friday"));
    pop.addMessage(QStringLiteral("ann"), message("cal@example.org", "Quarterly figures"));
    ASSERT_TRUE(pop.start()) << pop.errorText().toStdString();
    setEnv("SSL_CERT_FILE", pop.certificatePath());

    // The store as an earlier run left it.
    const QString Accounts = QStringLiteral("ServerList"), Setup = QStringLiteral("Setup");
    ASSERT_TRUE(ProgramSettings::WriteSetting(Accounts, QStringLiteral("Server1"),
                                     QStringLiteral("Home|%1|ann|ann-pw|1").arg(pop.hostAndPort())));
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CheckOnStartup", "1"}, {"SmartCheck", "0"}, {"AlwaysShow", "0"}, {"AutoTell", "1"},
             {"Xpos", "300"}, {"Ypos", "200"}})
        ASSERT_TRUE(ProgramSettings::WriteSetting(Setup, QString::fromLatin1(key), QString::fromLatin1(value)));

    nbtest::TrayHost host;
    ASSERT_TRUE(host.started());

    // From start-up (with its first check against the server) to the exit.
    nbtest::StallDetector stalls;
    Program program;
    int ended = 0;
    program.Exit().EndProcess = [&] { ++ended; };
    ASSERT_TRUE(program.Main());

    // The first check has run inside start-up.
    ProgramState& state = program.State;
    ASSERT_EQ(state.NewMessages.Count(), 2);
    EXPECT_EQ(state.TrayState, 3);

    auto* area = dynamic_cast<nb::SystemTrayArea*>(&nb::NotificationArea::desktop());
    ASSERT_NE(area, nullptr);
    TrayWindow* tray = program.Forms.Tray();
    QSystemTrayIcon* icon = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            icon = area->iconFor(tray, 1);
            return icon && QSystemTrayIcon::isSystemTrayAvailable() && icon->geometry().width() > 0;
        },
        20000))
        << "the icon did not dock";
    EXPECT_EQ(icon->toolTip(), QStringLiteral("You have new mail!"));
    QTest::qWait(500);
    shot(QStringLiteral("01-new-mail.png"));

    // A real left click opens the new-messages window.
    click(icon->geometry().center(), 1);
    NewMessagesWindow* window = tray->messagesIfLoaded();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            window = tray->messagesIfLoaded();
            return window && window->isVisible();
        },
        10000))
        << "the click did not open the window";
    ASSERT_EQ(window->messageList->rowCount(), 2);
    QStringList rows;
    for (int r = 0; r < 2; ++r) {
        QStringList cells;
        for (int c = 0; c < window->messageList->columnCount(); ++c)
            if (QTableWidgetItem* it = window->messageList->item(r, c))
                cells.append(it->text());
        rows.append(cells.join(u'|'));
    }
    EXPECT_TRUE(rows[0].contains(QStringLiteral("Bea Lind"))) << rows[0].toStdString();
    EXPECT_TRUE(rows[0].contains(QStringLiteral("Lunch on Friday"))) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].contains(QStringLiteral("cal@example.org"))) << rows[1].toStdString();
    EXPECT_TRUE(rows[1].contains(QStringLiteral("Quarterly figures"))) << rows[1].toStdString();
    QTest::qWait(300);
    shot(QStringLiteral("02-messages-window.png"));
    window->grab().save(nbtest::outputDir(QStringLiteral("e2e")) + QStringLiteral("/03-window-only.png"));

    // Closing it acknowledges the mail.
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
    EXPECT_FALSE(state.NewMailPending);
    EXPECT_EQ(icon->toolTip(), QStringLiteral("Nimbrelle is online"));
    EXPECT_EQ(ended, 0);

    // A real right click opens the menu; a real click on "&Exit" ends the
    // program. The menu runs its own loop inside the icon's event, so the
    // click on the item comes from a timer that runs in there.
    bool menuSeen = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QApplication::activePopupWidget() != tray->trayMenu)
            return;
        poll.stop();
        menuSeen = true;
        shot(QStringLiteral("04-tray-menu.png"));
        const QRect exitItem = tray->trayMenu->actionGeometry(tray->exitAction);
        click(tray->trayMenu->mapToGlobal(exitItem.center()), 1);
    });
    poll.start();
    click(icon->geometry().center(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended > 0; }, 30000)) << "the exit did not finish";
    EXPECT_TRUE(menuSeen);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(program.Forms.unloaded());
    EXPECT_EQ(area->iconCount(), 0) << "the icon is removed";
    EXPECT_EQ(ProgramSettings::ReadSetting(Setup, QStringLiteral("Xpos")), QStringLiteral("300"));
    EXPECT_TRUE(ProgramSettings::ReadSetting(Accounts, QStringLiteral("Server1")).startsWith(QStringLiteral("Home|")));
    QTest::qWait(200);
    shot(QStringLiteral("05-after-exit.png"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    stalls.check();
}

// The program itself, in its own process and watched there by the stall
// detector: it docks, checks, and ends by its own exit. With a sound server
// that never answers, too.
void dockCheckAndExit(bool silentSoundServer)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through with-display.sh";
    QTemporaryDir home;
    nbtest::SilentSoundServer silent;
    ASSERT_TRUE(silent.listening());
    nbtest::DovecotServer pop;
    pop.addUser(QStringLiteral("ann"), QStringLiteral("ann-pw"));
    pop.addMessage(QStringLiteral("ann"), message("\"Bea Lind\" <bea@example.org>", "Lunch on Friday"));
    pop.addMessage(QStringLiteral("ann"), message("cal@example.org", "Quarterly figures"));
    ASSERT_TRUE(pop.start()) << pop.errorText().toStdString();

    const QString config = home.path() + QStringLiteral("/.config");
    setEnv("XDG_CONFIG_HOME", config); // for the store written here and read back
    const QString Accounts = QStringLiteral("ServerList"), Setup = QStringLiteral("Setup");
    ASSERT_TRUE(ProgramSettings::WriteSetting(Accounts, QStringLiteral("Server1"),
                                     QStringLiteral("Home|%1|ann|ann-pw|1").arg(pop.hostAndPort())));
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CheckOnStartup", "1"}, {"SmartCheck", "0"}, {"Xpos", "500"}, {"Ypos", "300"}})
        ASSERT_TRUE(ProgramSettings::WriteSetting(Setup, QString::fromLatin1(key), QString::fromLatin1(value)));

    nbtest::TrayHost host;
    ASSERT_TRUE(host.started());
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.path() + "/no-bus");
    env.insert(QStringLiteral("SSL_CERT_FILE"), pop.certificatePath());
    if (silentSoundServer)
        env.insert(QStringLiteral("PULSE_SERVER"), silent.address());
    const QString stallReport = home.filePath(QStringLiteral("stalls.txt"));
    env.insert(QStringLiteral("NB_STALL_REPORT"), stallReport);
    env.insert(QStringLiteral("LD_PRELOAD"), QCoreApplication::applicationDirPath() + QStringLiteral("/libnb_stall_watch.so"));
    // A sanitizer build wants its runtime first; the watcher comes before it.
    env.insert(QStringLiteral("ASAN_OPTIONS"), qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":verify_asan_link_order=0"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    // The install test points this at the installed program.
    QString binary = qEnvironmentVariable("NB_PROGRAM");
    if (binary.isEmpty())
        binary = QCoreApplication::applicationDirPath() + QStringLiteral("/nimbrelle");
    program.start(binary, {});
    ASSERT_TRUE(program.waitForStarted(5000));
    auto stop = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(3000);
        }
        // Whatever ended the test: every stall the program had fails it.
        QFile stalls(stallReport);
        if (stalls.open(QIODevice::ReadOnly) && stalls.size() > 0)
            ADD_FAILURE() << "the program's event loop was blocked:\n" << stalls.readAll().toStdString();
    });

    // The icon is the program's small window docked in the tray host.
    QRect icon;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QProcess search;
            search.start(QStringLiteral("xdotool"), {"search", "--classname", "nimbrelle"});
            search.waitForFinished(3000);
            for (const QByteArray& id : search.readAllStandardOutput().split('\n')) {
                if (id.isEmpty())
                    continue;
                const QRect r = windowGeometry(id);
                if (r.width() > 0 && r.width() <= 40 && r.top() >= 768 - 40)
                    icon = r;
            }
            return icon.isValid();
        },
        30000))
        << "the icon did not dock";
    // The first check has found the mail by the time the character announces it.
    pop.waitForSessions(1, QStringLiteral("ann"), 15000);
    EXPECT_EQ(pop.sessionTotals(QStringLiteral("ann")).sessions, 1);
    QTest::qWait(1000);
    shot(QStringLiteral("10-program-running.png"));

    // Right click, then the last item but one: "&Exit". The keys go to the
    // menu only once it is open: a program busy announcing the mail opens it
    // late, so wait for its window (and click again, as a user would, if
    // that click was lost).
    const QSet<QByteArray> before = programWindows();
    bool menuOpen = false;
    for (int attempt = 0; attempt < 3 && !menuOpen; ++attempt) {
        click(icon.center(), 3);
        menuOpen = QTest::qWaitFor(
            [&] {
                // A new window of the program by the icon (not the balloon
                // coming or going beside the character).
                for (const QByteArray& id : programWindows() - before) {
                    const QRect r = windowGeometry(id);
                    if (r.isValid() && r.bottom() >= icon.top() - 60 && r.right() >= icon.left() - 400)
                        return true;
                }
                return false;
            },
            5000);
    }
    ASSERT_TRUE(menuOpen) << "the tray menu did not open";
    QTest::qWait(200);
    shot(QStringLiteral("11-program-menu.png"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {"key", "Up", "Up", "Return"}), 0);
    ASSERT_TRUE(program.waitForFinished(30000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(ProgramSettings::ReadSetting(Setup, QStringLiteral("Xpos")), QStringLiteral("500"));
    EXPECT_TRUE(ProgramSettings::ReadSetting(Accounts, QStringLiteral("Server1")).startsWith(QStringLiteral("Home|")));
}

TEST(EndToEnd, TheProgramDocksChecksAndEndsFromItsTrayMenu)
{
    dockCheckAndExit(false);
}

TEST(EndToEnd, ASoundServerThatNeverAnswersHoldsNothingUp)
{
    dockCheckAndExit(true);
}

} // namespace
