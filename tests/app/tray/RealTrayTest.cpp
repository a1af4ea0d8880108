// The tray icon on a real X tray host (trayer under Xvfb): the icon docks
// with a host that starts after the program, and real clicks reach the
// decoding and the tray window's handler.
#include "app/program/ProgramState.h"
#include "app/tray/TrayIcon.h"
#include "app/tray/TrayWindow.h"
#include "platform/tray/SystemTrayArea.h"
#include "runtime/forms/MsgBoxInterceptor.h"
#include "runtime/values/Twips.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Blocks until the command ends. A command that cannot be started or crashes gives a negative
// code, so it counts as failed like any non-zero exit.
bool run(const QString& program, const QStringList& args)
{
    return QProcess::execute(program, args) == 0;
}

// Buttons use X numbering: 1 is left, 3 is right. No events are handled while xdotool runs, so the
// click takes effect only in the wait that follows the call.
void click(const QPoint& at, int button)
{
    ASSERT_TRUE(run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                QString::number(at.y()), QStringLiteral("click"),
                                                QString::number(button)}));
}

TEST(RealTray, IconDocksLateAndRealClicksReachTheForm)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through with-tray-display.sh";
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());

    ProgramState state;
    TrayWindow form(state);
    form.InitSystemTray();
    ASSERT_NE(form.Tray(), nullptr);
    // Proves that no host is running yet; otherwise the late docking would not be tested.
    EXPECT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());

    QProcess host;
    host.setProgram(QStringLiteral("trayer"));
    host.setArguments({"--edge", "bottom", "--align", "right", "--SetDockType", "false", "--widthtype", "pixel",
                       "--width", "200", "--heighttype", "pixel", "--height", "32"});
    host.setProcessChannelMode(QProcess::ForwardedChannels);
    host.start();
    ASSERT_TRUE(host.waitForStarted(5000));

    // desktop() returns the base interface, but looking up the icon needs the real system tray
    // class.
    auto* area = dynamic_cast<nb::SystemTrayArea*>(&nb::NotificationArea::desktop());
    ASSERT_NE(area, nullptr);
    QSystemTrayIcon* icon = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The icon object can exist before a host has docked it. Only a valid, non-empty
            // geometry shows that it has a place on screen, which the clicks below need.
            icon = area->iconFor(&form, 1);
            return icon && QSystemTrayIcon::isSystemTrayAvailable() && icon->geometry().isValid()
                && icon->geometry().width() > 0;
        },
        20000))
        << "the icon did not dock";
    EXPECT_EQ(icon->toolTip(), QStringLiteral("Nimbrelle is idle"));
    QTest::qWait(300); // let the host draw the docked icon
    const QRect where = icon->geometry();
    QGuiApplication::primaryScreen()->grabWindow(0).save(nbtest::outputDir(QStringLiteral("tray"))
                                                         + QStringLiteral("/real-tray.png"));

    {
        // Kept in its own block, so it is gone before the timer below makes another interceptor.
        nb::MsgBoxInterceptor boxes;
        click(where.center(), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.count() > 0; }, 10000)) << "the left click did not arrive";
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().prompt, QStringLiteral("You have no new messages!"));
        EXPECT_EQ(boxes.last().title, QStringLiteral("Tamblix Nimbrelle"));
        EXPECT_EQ(form.Tray()->lastMessage(), 514);
    }

    // The menu opens inside the icon's mouse-up event; a left click meanwhile is dropped.
    bool menuSeen = false;
    // Tells a check that never ran (-1) from one that ran and saw no box (0).
    int boxesDuringMenu = -1;
    // Polled, so the check also runs inside the menu's own loop.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QApplication::activePopupWidget() != form.trayMenu)
            return;
        // Stopped first, so that no further tick can repeat the check if events are handled during
        // the calls below.
        poll.stop();
        menuSeen = true;
        nb::MsgBoxInterceptor boxes;
        // The handler receives the message code as an x position in twips, hence the factor: at 15
        // twips to the pixel, 514 is passed as 7710.
        form.Tray()->OwnerForm_MouseMove(0, 0, 514 * nb::Twips::perPixelX(), 0);
        boxesDuringMenu = boxes.count();
        // Ends the menu, so that the test can go on.
        form.trayMenu->close();
    });
    // Started before the click, since the menu's loop may hold up the code after it.
    poll.start();
    click(where.center(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menuSeen; }, 10000)) << "the right click did not open the menu";
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 5000));
    EXPECT_EQ(boxesDuringMenu, 0);

    form.NewMailTrayIcon();
    // The same icon object is changed in place, so the pointer found at docking still serves here;
    // after RemoveSystemTray it must not be used.
    EXPECT_EQ(icon->toolTip(), QStringLiteral("You have new mail!"));
    form.RemoveSystemTray();
    EXPECT_EQ(area->iconFor(&form, 1), nullptr);

    host.terminate();
    // The second wait lets the killed host finish before its QProcess is destroyed.
    if (!host.waitForFinished(3000)) {
        host.kill();
        host.waitForFinished(3000);
    }
}

} // namespace
