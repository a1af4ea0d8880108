#include "platform/window/AsyncKeyState.h"
#include "platform/window/EdgePainter.h"
#include "platform/window/SizingFrame.h"
#include "platform/window/WindowGeometry.h"
#include "platform/window/WindowMessages.h"
#include "platform/window/WindowProcedures.h"
#include "platform/window/WindowStyle.h"
#include "platform/window/WindowTable.h"

#include <QPainter>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace nb;

namespace {
// A widget that counts what its own handling saw.
class CountingWidget : public QWidget {
public:
    int resizes = 0;
    int presses = 0;

protected:
    void resizeEvent(QResizeEvent*) override { ++resizes; }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};
} // namespace

TEST(WindowTable, HandleOfDestroyedWidgetIsNoLongerAWindow)
{
    auto* w = new QWidget;
    auto& t = WindowTable::instance();
    const Hwnd h = t.handleOf(w);
    ASSERT_NE(h, 0);
    EXPECT_EQ(t.handleOf(w), h);
    EXPECT_TRUE(t.isWindow(h));
    EXPECT_EQ(t.processId(h), WindowTable::currentProcessId());
    EXPECT_TRUE(t.setProp(h, "C1", 7));
    delete w;
    EXPECT_FALSE(t.isWindow(h));
    EXPECT_EQ(t.getProp(h, "C1"), 0);
    EXPECT_FALSE(t.setProp(h, "C1", 1));
    auto* other = new QWidget;
    EXPECT_NE(t.handleOf(other), h) << "handles are never reused";
    delete other;
}

TEST(WindowTable, PropertiesSetGetRemove)
{
    QWidget w;
    auto& t = WindowTable::instance();
    const Hwnd h = t.handleOf(&w);
    EXPECT_EQ(t.getProp(h, "x"), 0);
    t.setProp(h, "x", -5);
    EXPECT_EQ(t.getProp(h, "x"), -5);
    EXPECT_TRUE(t.hasProp(h, "x"));
    EXPECT_EQ(t.removeProp(h, "x"), -5);
    EXPECT_FALSE(t.hasProp(h, "x"));
}

TEST(WindowTable, ForeignWindowBelongsToAnotherProcess)
{
    auto& t = WindowTable::instance();
    const Hwnd h = t.registerForeignWindow(WindowTable::currentProcessId() + 1);
    EXPECT_TRUE(t.isWindow(h));
    EXPECT_NE(t.processId(h), WindowTable::currentProcessId());
    EXPECT_EQ(t.widget(h), nullptr);
    EXPECT_EQ(WindowProcedures::instance().setWindowProcedure(h, WindowProcedures::instance().registerProcedure(
                                                                     [](Hwnd, uint32_t, int32_t, int32_t) { return 0; })),
              0);
    t.unregisterForeignWindow(h);
    EXPECT_FALSE(t.isWindow(h));
}

TEST(WindowProcedures, ReplacedProcedureSeesSizeAndCanRunOwnHandlingOrNot)
{
    CountingWidget w;
    w.resize(100, 50);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto& procs = WindowProcedures::instance();
    const Hwnd h = WindowTable::instance().handleOf(&w);
    int32_t previous = 0;
    bool callPrevious = false;
    QList<WindowMessage> seen;
    const int32_t mine = procs.registerProcedure([&](Hwnd hwnd, uint32_t msg, int32_t wp, int32_t lp) {
        seen.append({msg, wp, lp});
        return callPrevious ? procs.callWindowProc(previous, hwnd, msg, wp, lp) : 0;
    });
    previous = procs.setWindowProcedure(h, mine);
    ASSERT_NE(previous, 0);
    EXPECT_EQ(previous, procs.ownProcedure(h));
    const int before = w.resizes;

    w.resize(120, 60);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().msg, WindowMessages::Size);
    EXPECT_EQ(WindowMessages::lowWord(seen.last().lParam), 120);
    EXPECT_EQ(WindowMessages::highWord(seen.last().lParam), 60);
    EXPECT_EQ(w.resizes, before) << "consumed: the widget's own handling never ran";

    callPrevious = true;
    w.resize(130, 70);
    EXPECT_EQ(w.resizes, before + 1);

    seen.clear();
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().msg, WindowMessages::LButtonDown);
    EXPECT_EQ(seen.last().lParam, WindowMessages::makeLong(10, 20));
    EXPECT_EQ(w.presses, 1);
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));

    procs.setWindowProcedure(h, previous);
    seen.clear();
    w.resize(140, 80);
    EXPECT_TRUE(seen.isEmpty()) << "own procedure back: the chain is out of the way";
    EXPECT_EQ(w.resizes, before + 2);
}

TEST(WindowStyle, ThickFrameComesAndGoesKeepingGeometry)
{
    QWidget parent;
    parent.resize(300, 200);
    QWidget child(&parent);
    child.setGeometry(20, 30, 100, 80);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    const Hwnd h = WindowTable::instance().handleOf(&child);
    WindowStyle::setStyle(h, WindowStyle::style(h) | WindowStyle::ThickFrame);
    WindowGeometry::setWindowPos(h, WindowGeometry::HwndNoTopMost, 0, 0, 0, 0, 0x27);
    ASSERT_NE(SizingFrame::of(&child), nullptr);
    EXPECT_EQ(child.geometry(), QRect(20, 30, 100, 80));

    // Dragging the right edge sizes the window.
    SizingFrame* f = SizingFrame::of(&child);
    QTest::mousePress(f, Qt::LeftButton, Qt::NoModifier, QPoint(98, 40));
    QTest::mouseMove(f, QPoint(118, 40));
    QTest::mouseRelease(f, Qt::LeftButton, Qt::NoModifier, QPoint(118, 40));
    EXPECT_EQ(child.width(), 120);

    WindowStyle::setStyle(h, WindowStyle::style(h) & ~WindowStyle::ThickFrame);
    WindowGeometry::setWindowPos(h, WindowGeometry::HwndNoTopMost, 0, 0, 0, 0, 0x27);
    EXPECT_EQ(SizingFrame::of(&child), nullptr);
    EXPECT_EQ(child.geometry(), QRect(20, 30, 120, 80));
}

TEST(WindowGeometry, RectsAndPointConversions)
{
    QWidget parent;
    parent.setGeometry(100, 100, 300, 200);
    QWidget child(&parent);
    child.setGeometry(20, 30, 100, 80);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    const Hwnd h = WindowTable::instance().handleOf(&child);
    WinRect client;
    ASSERT_TRUE(WindowGeometry::clientRect(h, client));
    EXPECT_EQ(client, (WinRect{0, 0, 100, 80}));
    WinRect win;
    ASSERT_TRUE(WindowGeometry::windowRect(h, win));
    EXPECT_EQ(win.width(), 100);
    QPoint p(5, 6);
    WindowGeometry::clientToScreen(h, p);
    EXPECT_EQ(p, child.mapToGlobal(QPoint(5, 6)));
    WindowGeometry::screenToClient(h, p);
    EXPECT_EQ(p, QPoint(5, 6));
    EXPECT_TRUE(WindowGeometry::setWindowPos(h, 0, 7, 8, 50, 40, WindowGeometry::SwpNoZOrder));
    EXPECT_EQ(child.geometry(), QRect(7, 8, 50, 40));
}

TEST(AsyncKeyState, MouseButtonIsDownWhileHeld)
{
    QWidget w;
    w.resize(50, 50);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mousePress(&w, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(AsyncKeyState::get(AsyncKeyState::VkRButton), AsyncKeyState::Down);
    EXPECT_EQ(AsyncKeyState::get(AsyncKeyState::VkLButton), 0);
    QTest::mouseRelease(&w, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(AsyncKeyState::get(AsyncKeyState::VkRButton), 0);
}

TEST(EdgePainter, EtchedFrameDrawsTwoRings)
{
    QImage img(20, 20, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPalette pal;
    pal.setColor(QPalette::Dark, Qt::darkGray);
    pal.setColor(QPalette::Light, Qt::yellow);
    {
        QPainter p(&img);
        EdgePainter::drawEdge(p, QRect(0, 0, 20, 20), EdgePainter::EdgeEtched, EdgePainter::BfRect, pal);
    }
    EXPECT_EQ(img.pixelColor(0, 5), QColor(Qt::darkGray)) << "outer sunken: shadow top-left";
    EXPECT_EQ(img.pixelColor(1, 5), QColor(Qt::yellow)) << "inner raised: highlight top-left";
    EXPECT_EQ(img.pixelColor(19, 5), QColor(Qt::yellow)) << "outer sunken: highlight bottom-right";
    EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::white));
}
