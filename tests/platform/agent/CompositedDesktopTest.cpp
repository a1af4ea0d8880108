// The character on a desktop with a window manager (openbox), with and
// without a compositor drawing shadows (xcompmgr -c): an on-screen display
// window with no frame, where it was put, above other windows and offered
// neither in the task bar nor in the window switcher, on a desktop of one
// colour that shows through around what it draws. Screenshots are kept to
// look at.
#include "AgentFixture.h"

#include "platform/agent/CharacterWindow.h"
#include "platform/agent/WordBalloon.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

using namespace nbtest;

namespace {

// A colour no window here draws, so a stray pixel cannot pass for it.
constexpr QRgb kDesktop = 0xff2e8b57;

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

xcb_connection_t* x11()
{
    auto* app = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return app ? app->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// The desktop in one plain colour, as the window manager and a compositor
// both show it: the root's background and the root pixmap that compositors
// paint beneath the windows. The pixmap lives as long as this connection.
void paintDesktop(QRgb colour)
{
    xcb_connection_t* c = x11();
    const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, s->root_depth, pixmap, s->root, 1, 1);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t pixel = colour & 0xffffff;
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &pixel);
    const xcb_rectangle_t one{0, 0, 1, 1};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &one);
    xcb_free_gc(c, gc);
    xcb_change_window_attributes(c, s->root, XCB_CW_BACK_PIXMAP, &pixmap);
    for (const char* name : {"_XROOTPMAP_ID", "_XSETROOT_ID"})
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, s->root, atom(c, name), XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    xcb_clear_area(c, 0, s->root, 0, 0, 0, 0);
    xcb_flush(c);
}

uint8_t depthOf(xcb_window_t w)
{
    xcb_connection_t* c = x11();
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    const uint8_t depth = g ? g->depth : 0;
    std::free(g);
    return depth;
}

// The root's child that holds the window: the window manager's frame, or the
// window itself. This is what a compositor draws (and shadows).
xcb_window_t topLevelOf(xcb_window_t w)
{
    xcb_connection_t* c = x11();
    for (int i = 0; i < 16; ++i) {
        xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (!t)
            return w;
        const bool top = t->parent == t->root;
        const xcb_window_t parent = t->parent;
        std::free(t);
        if (top)
            return w;
        w = parent;
    }
    return w;
}

// Pixels in a band around a window (and in the window's own transparent
// parts) that do not show the desktop: a shadow, or a box drawn where the
// window should be clear. The window's drawn pixels are read from the widget
// itself; their antialiased rim may blend with the desktop.
struct Stray
{
    int count = 0;
    QPoint first;
    QRgb colour = 0;
};

// `others` are windows beside it whose drawn pixels are theirs, not stray.
Stray strayPixels(const QImage& shot, QWidget* window, const QList<QWidget*>& others = {}, int band = 20)
{
    struct Drawn
    {
        QImage own;
        QRect frame;
    };
    QList<Drawn> windows;
    for (QWidget* w : QList<QWidget*>{window} + others)
        windows.append({w->grab().toImage().convertToFormat(QImage::Format_ARGB32), w->geometry()});
    const QRect frame = window->geometry();
    auto drawn = [&](int x, int y) {
        for (const Drawn& w : windows)
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const QPoint p(x - w.frame.left() + dx, y - w.frame.top() + dy);
                    if (w.own.rect().contains(p) && qAlpha(w.own.pixel(p)) > 0)
                        return true;
                }
        return false;
    };
    Stray s;
    const QRect area = frame.adjusted(-band, -band, band, band).intersected(shot.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shot.pixel(x, y) != kDesktop && !drawn(x, y)) {
                if (s.count++ == 0) {
                    s.first = QPoint(x, y);
                    s.colour = shot.pixel(x, y);
                }
            }
    return s;
}

std::string describe(const Stray& s)
{
    return QStringLiteral("%1 stray pixels, first at (%2,%3) #%4")
        .arg(s.count)
        .arg(s.first.x())
        .arg(s.first.y())
        .arg(s.colour & 0xffffff, 6, 16, QLatin1Char('0'))
        .toStdString();
}

void stop(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(3000))
        p.kill();
    p.waitForFinished(1000);
}

class Desktop : public AgentTest, public ::testing::WithParamInterface<bool>
{
protected:
    bool composited() const { return GetParam(); }
    void SetUp() override
    {
        AgentTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs a real X display";
        paintDesktop(kDesktop);
        m_wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        ASSERT_TRUE(m_wm.waitForStarted(5000));
        ASSERT_TRUE(waitFor([] { return !xprop({"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("not found"); }, 10000))
            << "openbox did not start";
        if (composited()) {
            m_compositor.start(QStringLiteral("xcompmgr"), {QStringLiteral("-c")});
            ASSERT_TRUE(m_compositor.waitForStarted(5000));
            ASSERT_TRUE(waitFor(compositorRunning, 10000))
                << "xcompmgr did not start";
        }
        QTest::qWait(1000);
        ASSERT_EQ(screen().pixel(512, 384), kDesktop) << "the desktop is not in its colour";
    }
    void TearDown() override
    {
        AgentTest::TearDown();
        stop(m_compositor);
        stop(m_wm);
    }
    static bool compositorRunning()
    {
        xcb_connection_t* c = x11();
        xcb_get_selection_owner_reply_t* r =
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom(c, "_NET_WM_CM_S0")), nullptr);
        const bool owned = r && r->owner != XCB_NONE;
        std::free(r);
        return owned;
    }
    QString shotName(const char* what) const
    {
        return outputDir(QStringLiteral("agent")) + QStringLiteral("/%1-%2.png")
                                                        .arg(composited() ? "composited" : "plain", QLatin1String(what));
    }
    QProcess m_wm, m_compositor;
};

} // namespace

TEST_P(Desktop, TheCharacterIsAFramelessDesktopPetWithNothingAroundIt)
{
    quiet();
    auto& c = load();
    c.setIdleDelay(600000, 600000); // at rest while the screen is read
    c.MoveTo(200, 200);
    c.Show();
    c.Play(QStringLiteral("Wave")); // the shape changes while it is mapped
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }, 15000));
    QTest::qWait(1000); // the compositor's next frames
    const QImage after = screen();
    after.save(shotName("desktop"));

    const xcb_window_t id = xcb_window_t(c.window()->winId());
    const xcb_window_t top = topLevelOf(id);
    // A 32-bit window, in a 32-bit frame: a compositor blends it with the
    // desktop, and neither paints an opaque box behind it.
    EXPECT_EQ(depthOf(id), 32);
    EXPECT_EQ(depthOf(top), 32);
    const Stray stray = strayPixels(after, c.window());
    RecordProperty("strayPixels", stray.count);
    // Without a compositor the window's shape leaves the desktop as it was.
    // xcompmgr -c draws its shadow beneath every window it paints, 32-bit
    // ones with transparent pixels included, so there the count is only
    // recorded.
    if (!composited()) {
        EXPECT_EQ(stray.count, 0) << describe(stray);
    }

    const QString sid = QString::number(id);
    const QString props = xprop({"-id", sid, "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE"});
    EXPECT_TRUE(props.contains("_NET_WM_STATE_SKIP_TASKBAR")) << props.toStdString();
    EXPECT_TRUE(props.contains("_NET_WM_STATE_SKIP_PAGER")) << props.toStdString();
    EXPECT_TRUE(props.contains("_NET_WM_STATE_ABOVE")) << props.toStdString();
    EXPECT_TRUE(props.contains("_NET_WM_WINDOW_TYPE_NOTIFICATION")) << props.toStdString();
    EXPECT_FALSE(props.contains("_NET_WM_WINDOW_TYPE_NORMAL")) << props.toStdString();

    // No frame: the window manager adds no border, and the character is
    // where it was put, not moved aside by a title bar.
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), sid});
    info.waitForFinished(5000);
    const QString geometry = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(geometry.contains("Absolute upper-left X:  200")) << geometry.toStdString();
    EXPECT_TRUE(geometry.contains("Absolute upper-left Y:  200")) << geometry.toStdString();
    const QString extents = xprop({"-id", sid, "_NET_FRAME_EXTENTS"});
    if (!extents.contains("not found")) {
        EXPECT_TRUE(extents.contains("= 0, 0, 0, 0")) << extents.toStdString();
    }
    // The character's own pixels are on the screen where it stands.
    const QRect body = c.window()->shape().boundingRect().translated(c.window()->pos());
    ASSERT_FALSE(body.isEmpty());
    EXPECT_NE(after.pixel(body.center()), kDesktop);
}

TEST_P(Desktop, TheWordBalloonShowsTheDesktopAroundItsOutline)
{
    quiet();
    auto& c = load();
    c.setIdleDelay(600000, 600000);
    c.MoveTo(300, 400);
    c.Show();
    ASSERT_TRUE(waitFor([&] { return c.window()->isVisible() && !c.window()->shape().isEmpty(); }, 15000));
    // Long enough that the balloon stays up while the screen is read.
    c.Speak(QStringLiteral("One two three four five six seven eight nine ten, and eleven twelve thirteen "
                           "fourteen fifteen sixteen seventeen eighteen nineteen twenty, then twenty-one "
                           "twenty-two twenty-three twenty-four twenty-five twenty-six twenty-seven."));
    nb::WordBalloon* balloon = c.balloon();
    ASSERT_TRUE(waitFor([&] { return balloon->isVisible() && !balloon->shownText().isEmpty(); }, 15000));
    // The balloon's body is on the screen in its own colour.
    const QRect box = balloon->geometry();
    const QPoint inside(box.left() + 5, box.center().y()); // in the padding left of the text
    QImage shot;
    ASSERT_TRUE(waitFor(
        [&] {
            shot = screen();
            return (shot.pixel(inside) & 0xffffff) == 0xffffe1;
        },
        10000))
        << "the balloon is not on the screen";
    QTest::qWait(300); // the compositor's next frames, if one runs
    shot = screen();
    ASSERT_TRUE(balloon->isVisible()) << "the balloon closed while the screen was read";
    shot.save(shotName("balloon"));

    const Stray stray = strayPixels(shot, balloon, {c.window()});
    RecordProperty("strayPixels", stray.count);
    // Without a compositor only the window's shape keeps its clear corners
    // clear. (With xcompmgr -c its shadow is there: only recorded.)
    if (!composited()) {
        EXPECT_EQ(stray.count, 0) << describe(stray);
    }
}

INSTANTIATE_TEST_SUITE_P(OpenBox, Desktop, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "WithShadowingCompositor" : "WithoutCompositor"; });
