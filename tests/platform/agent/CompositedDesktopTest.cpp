// The character on a desktop with a window manager (openbox) and a
// compositor drawing shadows (xcompmgr -c): an on-screen display window with
// no frame, where it was put, above other windows and offered neither in the
// task bar nor in the window switcher. A screenshot is kept to look at.
#include "AgentFixture.h"

#include "platform/agent/CharacterWindow.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>

using namespace nbtest;

namespace {

QString xprop(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xprop"), args);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QImage screen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of the area around a window (a shadow's reach beyond it included)
// that changed although they are not the window's drawn pixels.
int strayPixels(const QImage& before, const QImage& after, const QRect& window, const QRegion& drawn)
{
    // The drawn pixels' antialiased rim may blend with what lies beneath.
    QRegion own;
    for (const QRect& r : drawn)
        own += r.adjusted(-2, -2, 2, 2);
    own.translate(window.topLeft());
    const QRect area = window.adjusted(-30, -30, 30, 30).intersected(before.rect());
    int stray = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!own.contains(QPoint(x, y)) && before.pixel(x, y) != after.pixel(x, y))
                ++stray;
    return stray;
}

class CompositedDesktop : public AgentTest
{
protected:
    void SetUp() override
    {
        AgentTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs a real X display";
        m_wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        ASSERT_TRUE(m_wm.waitForStarted(5000));
        ASSERT_TRUE(waitFor([] { return !xprop({"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("not found"); }, 10000))
            << "openbox did not start";
        m_compositor.start(QStringLiteral("xcompmgr"), {QStringLiteral("-c")});
        ASSERT_TRUE(m_compositor.waitForStarted(5000));
        QTest::qWait(1000);
    }
    void TearDown() override
    {
        AgentTest::TearDown();
        for (QProcess* p : {&m_compositor, &m_wm}) {
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
            p->waitForFinished(1000);
        }
    }
    QProcess m_wm, m_compositor;
};

} // namespace

TEST_F(CompositedDesktop, TheCharacterIsAFramelessDesktopPetOutOfTheTaskBarAndSwitcher)
{
    quiet();
    auto& c = load();
    c.setIdleDelay(600000, 600000); // at rest while the screen is read
    c.MoveTo(200, 200);
    const QImage before = screen();
    c.Show();
    c.Play(QStringLiteral("Wave")); // the shape changes while it is mapped
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }, 15000));
    QTest::qWait(1000); // the compositor's next frames
    const QImage after = screen();
    after.save(outputDir(QStringLiteral("agent")) + QStringLiteral("/composited-desktop.png"));
    // For the record only: xcompmgr -c shadows a shaped window once its
    // shape changes, whatever its type, so this count is not held to zero.
    RecordProperty("strayPixels", strayPixels(before, after, c.window()->geometry(), c.window()->shape()));

    const QString id = QString::number(c.window()->winId());
    const QString props = xprop({"-id", id, "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE"});
    EXPECT_TRUE(props.contains("_NET_WM_STATE_SKIP_TASKBAR")) << props.toStdString();
    EXPECT_TRUE(props.contains("_NET_WM_STATE_SKIP_PAGER")) << props.toStdString();
    EXPECT_TRUE(props.contains("_NET_WM_STATE_ABOVE")) << props.toStdString();
    EXPECT_TRUE(props.contains("_NET_WM_WINDOW_TYPE_NOTIFICATION")) << props.toStdString();
    EXPECT_FALSE(props.contains("_NET_WM_WINDOW_TYPE_NORMAL")) << props.toStdString();

    // No frame: the window manager adds no border, and the character is
    // where it was put, not moved aside by a title bar.
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    info.waitForFinished(5000);
    const QString geometry = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(geometry.contains("Absolute upper-left X:  200")) << geometry.toStdString();
    EXPECT_TRUE(geometry.contains("Absolute upper-left Y:  200")) << geometry.toStdString();
    const QString extents = xprop({"-id", id, "_NET_FRAME_EXTENTS"});
    if (!extents.contains("not found")) {
        EXPECT_TRUE(extents.contains("= 0, 0, 0, 0")) << extents.toStdString();
    }
    // The character's own pixels are on the screen where it stands.
    const QRect body = c.window()->shape().boundingRect().translated(c.window()->pos());
    ASSERT_FALSE(body.isEmpty());
    EXPECT_NE(after.pixel(body.center()), before.pixel(body.center()));
}
