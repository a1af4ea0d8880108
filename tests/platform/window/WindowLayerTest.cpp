/*
 * Tests the layer that lets code written for Windows handles and messages work on Qt widgets.
 * WindowTable gives a widget a handle, and the style, geometry and procedure calls take that
 * handle. Qt events are translated into messages that a replaced procedure can consume or pass on
 * to the widget's own handling. Key state, pointer clip, window table and procedures are shared by
 * the whole process, so a test has to undo what it changes there. The edge tests paint into an
 * image and compare single pixels.
 */
#include "platform/window/AsyncKeyState.h"
#include "platform/window/EdgePainter.h"
#include "platform/window/MessageTranslator.h"
#include "platform/window/PointerClip.h"
#include "platform/window/SizingFrame.h"
#include "platform/window/WindowGeometry.h"
#include "platform/window/WindowMessages.h"
#include "platform/window/WindowProcedures.h"
#include "platform/window/WindowStyle.h"
#include "platform/window/WindowTable.h"

#include "tests/support/EdgeColours.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <functional>
#include <memory>
#include <vector>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace nb;

namespace {
// A widget that counts what its own handling saw.
class CountingWidget : public QWidget {
public:
    // The counters rise only when the widget's own handlers run, so an unchanged value shows that
    // a message was consumed before it got there.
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
    // Asking again gives the same handle, so callers may compare handles to compare windows.
    EXPECT_EQ(t.handleOf(w), h);
    EXPECT_TRUE(t.isWindow(h));
    EXPECT_EQ(t.processId(h), WindowTable::currentProcessId());
    EXPECT_TRUE(t.setProp(h, "C1", 7));
    // Nothing tells the table about this: deleting the widget must by itself end the handle and
    // its properties.
    delete w;
    EXPECT_FALSE(t.isWindow(h));
    EXPECT_EQ(t.getProp(h, "C1"), 0);
    EXPECT_FALSE(t.setProp(h, "C1", 1));
    // The new widget may get the memory address of the deleted one, so a handle tied to the
    // address alone could come back to life here.
    auto* other = new QWidget;
    EXPECT_NE(t.handleOf(other), h) << "handles are never reused";
    delete other;
}

TEST(WindowTable, PropertiesSetGetRemove)
{
    QWidget w;
    auto& t = WindowTable::instance();
    const Hwnd h = t.handleOf(&w);
    // A missing property reads as 0, so only hasProp can tell it from a stored 0.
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
    // The id only has to differ from our own; no such process needs to exist.
    const Hwnd h = t.registerForeignWindow(WindowTable::currentProcessId() + 1);
    EXPECT_TRUE(t.isWindow(h));
    EXPECT_NE(t.processId(h), WindowTable::currentProcessId());
    // There is no widget behind a foreign handle, so the procedure cannot be replaced and the call
    // returns 0.
    EXPECT_EQ(t.widget(h), nullptr);
    EXPECT_EQ(WindowProcedures::instance().setWindowProcedure(h, WindowProcedures::instance().registerProcedure(
                                                                     [](Hwnd, uint32_t, int32_t, int32_t) { return 0; })),
              0);
    // With no widget whose end could retire the handle, it has to be removed by hand.
    t.unregisterForeignWindow(h);
    EXPECT_FALSE(t.isWindow(h));
}

TEST(WindowProcedures, ReplacedProcedureSeesSizeAndCanRunOwnHandlingOrNot)
{
    CountingWidget w;
    w.resize(100, 50);
    w.show();
    // Qt holds back resize events while a widget is hidden. Waiting here gets the first ones over
    // before they are counted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto& procs = WindowProcedures::instance();
    const Hwnd h = WindowTable::instance().handleOf(&w);
    // Captured by reference, because the new procedure is registered before the one it replaces is
    // known.
    int32_t previous = 0;
    bool callPrevious = false;
    QList<WindowMessage> seen;
    const int32_t mine = procs.registerProcedure([&](Hwnd hwnd, uint32_t msg, int32_t wp, int32_t lp) {
        seen.append({msg, wp, lp});
        return callPrevious ? procs.callWindowProc(previous, hwnd, msg, wp, lp) : 0;
    });
    previous = procs.setWindowProcedure(h, mine);
    ASSERT_NE(previous, 0);
    // Nothing was replaced before, so the procedure handed back is the widget's own.
    EXPECT_EQ(previous, procs.ownProcedure(h));
    const int before = w.resizes;

    w.resize(120, 60);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().msg, WindowMessages::Size);
    // The low word holds the width and the high word the height: 120 by 60 is 60 * 65536 + 120 =
    // 3932280.
    EXPECT_EQ(WindowMessages::lowWord(seen.last().lParam), 120);
    EXPECT_EQ(WindowMessages::highWord(seen.last().lParam), 60);
    EXPECT_EQ(w.resizes, before) << "consumed: the widget's own handling never ran";

    // From now on the procedure hands each message on, so the widget's handler runs again and the
    // counter rises by one.
    callPrevious = true;
    w.resize(130, 70);
    EXPECT_EQ(w.resizes, before + 1);

    seen.clear();
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().msg, WindowMessages::LButtonDown);
    // Positions are packed like sizes, x low and y high: 20 * 65536 + 10 = 1310730.
    EXPECT_EQ(seen.last().lParam, WindowMessages::makeLong(10, 20));
    EXPECT_EQ(w.presses, 1);
    // The release keeps the left button from counting as held in later tests; the key state test
    // expects it to be up.
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));

    // The lambda refers to locals of this test, so it must be out of the chain before they go.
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
    // Declared after its parent and so destroyed first, which keeps the parent from deleting an
    // object on the stack.
    QWidget child(&parent);
    child.setGeometry(20, 30, 100, 80);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    const Hwnd h = WindowTable::instance().handleOf(&child);
    WindowStyle::setStyle(h, WindowStyle::style(h) | WindowStyle::ThickFrame);
    // 0x27 joins the Windows flags for keeping size (1), position (2) and stacking order (4) with
    // the one for a changed frame (0x20). The four zeros are therefore ignored, and the geometry
    // must stay the same.
    WindowGeometry::setWindowPos(h, WindowGeometry::HwndNoTopMost, 0, 0, 0, 0, 0x27);
    ASSERT_NE(SizingFrame::of(&child), nullptr);
    EXPECT_EQ(child.geometry(), QRect(20, 30, 100, 80));

    // Dragging the right edge sizes the window.
    SizingFrame* f = SizingFrame::of(&child);
    // The child is 100 wide, so x 98 lies on its right edge. Dragging from 98 to 118 adds 20 and
    // gives 120.
    QTest::mousePress(f, Qt::LeftButton, Qt::NoModifier, QPoint(98, 40));
    QTest::mouseMove(f, QPoint(118, 40));
    QTest::mouseRelease(f, Qt::LeftButton, Qt::NoModifier, QPoint(118, 40));
    EXPECT_EQ(child.width(), 120);

    WindowStyle::setStyle(h, WindowStyle::style(h) & ~WindowStyle::ThickFrame);
    WindowGeometry::setWindowPos(h, WindowGeometry::HwndNoTopMost, 0, 0, 0, 0, 0x27);
    EXPECT_EQ(SizingFrame::of(&child), nullptr);
    // The width from the drag stays when the frame goes; position and height never changed.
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
    // The client rectangle is in the window's own coordinates and starts at 0, 0, unlike the
    // geometry 20, 30 set above.
    EXPECT_EQ(client, (WinRect{0, 0, 100, 80}));
    WinRect win;
    ASSERT_TRUE(WindowGeometry::windowRect(h, win));
    // Only the width is compared, as the place on the screen depends on where the window manager
    // put the parent.
    EXPECT_EQ(win.width(), 100);
    QPoint p(5, 6);
    // The point is changed in place, so the call back below must restore 5, 6 exactly.
    WindowGeometry::clientToScreen(h, p);
    EXPECT_EQ(p, child.mapToGlobal(QPoint(5, 6)));
    WindowGeometry::screenToClient(h, p);
    EXPECT_EQ(p, QPoint(5, 6));
    // With SwpNoZOrder the second argument has no effect. For a child, 7, 8 is relative to the
    // parent.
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
    // The other button is checked too, so that a press does not mark every button as down.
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
        // The painter lives in its own block, because it must have finished before the pixels are
        // read.
        QPainter p(&img);
        EdgePainter::drawEdge(p, QRect(0, 0, 20, 20), EdgePainter::EdgeEtched, EdgePainter::BfRect, pal);
    }
    EXPECT_EQ(img.pixelColor(0, 5), QColor(Qt::darkGray)) << "outer sunken: shadow top-left";
    EXPECT_EQ(img.pixelColor(1, 5), QColor(Qt::yellow)) << "inner raised: highlight top-left";
    // A rectangle 20 wide covers columns 0 to 19, so this is the outermost one on the right.
    EXPECT_EQ(img.pixelColor(19, 5), QColor(Qt::yellow)) << "outer sunken: highlight bottom-right";
    EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::white));
}

namespace {
// kPaper fills the image before drawing; a probe that still shows it lies where nothing was
// painted.
const QColor kHighlight = nbtest::EdgeColours::Highlight,
             kLight = nbtest::EdgeColours::Light3D, kShadow = nbtest::EdgeColours::Shadow,
             kDark = nbtest::EdgeColours::DarkShadow, kWindow = nbtest::EdgeColours::Window, kPaper(0, 90, 0);

// One edge is often drawn as these two halves, in two calls on the same rectangle.
constexpr int kLeftTop = EdgePainter::BfLeft | EdgePainter::BfTop;
constexpr int kRightBottom = EdgePainter::BfRight | EdgePainter::BfBottom;

// One edge type, the calls that draw it and the pixels to check after the last call. The name also
// becomes the test name, so it must be unique.
struct EdgeCase {
    const char* name;
    int edge;
    std::vector<int> calls; // the flags of each call, on the same 20 x 20 rectangle
    std::vector<std::pair<QPoint, QColor>> probes;
};
} // namespace

class EdgeProbes : public ::testing::TestWithParam<EdgeCase> {};

// The one edge painter of both control libraries, probed on the sides and at
// the corners where the calls overlap.
TEST_P(EdgeProbes, EachPixelHasTheColourOfItsRing)
{
    const EdgeCase& c = GetParam();
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(kPaper);
    {
        QPainter p(&img);
        // The order counts: at the corners a later call paints over an earlier one.
        for (int flags : c.calls)
            EdgePainter::drawEdge(p, QRect(0, 0, 20, 20), c.edge, flags, nbtest::edgePalette());
    }
    for (const auto& [at, colour] : c.probes)
        EXPECT_EQ(img.pixelColor(at), colour) << c.name << " at " << at.x() << "," << at.y();
}

// The pixel 0, 18 shows the difference between one call and two. Drawn in halves, the left side
// first colours it kLight, then the inner bottom ring runs out to column 0 and turns it into
// kShadow. Drawn in one call, the inner ring starts at column 1, so 0, 18 stays kLight and 1, 18
// is kShadow.
INSTANTIATE_TEST_SUITE_P(
    Edges, EdgeProbes,
    ::testing::Values(
        // Left and top, then right and bottom: the second call's rings run to
        // the very edge where the first call drew nothing of its own.
        EdgeCase{"raised in two calls", EdgePainter::EdgeRaised, {kLeftTop, kRightBottom},
                 {{{0, 10}, kLight}, {{1, 10}, kHighlight}, {{10, 0}, kLight}, {{10, 1}, kHighlight},
                  {{19, 10}, kDark}, {{18, 10}, kShadow}, {{10, 19}, kDark}, {{10, 18}, kShadow},
                  {{0, 0}, kLight}, {{1, 1}, kHighlight}, {{0, 18}, kShadow}, {{0, 19}, kDark},
                  {{18, 0}, kShadow}, {{19, 0}, kDark}, {{1, 17}, kHighlight}, {{10, 10}, kPaper}}},
        EdgeCase{"sunken in two calls", EdgePainter::EdgeSunken, {kLeftTop, kRightBottom},
                 {{{0, 10}, kShadow}, {{1, 10}, kDark}, {{19, 10}, kHighlight}, {{18, 10}, kLight},
                  {{0, 18}, kLight}, {{18, 0}, kLight}, {{0, 19}, kHighlight}, {{10, 10}, kPaper}}},
        // One call on all sides: the inner ring lies inside the outer on every side.
        EdgeCase{"raised all round", EdgePainter::EdgeRaised, {EdgePainter::BfRect},
                 {{{0, 18}, kLight}, {{1, 18}, kShadow}, {{18, 1}, kShadow}, {{1, 1}, kHighlight},
                  {{0, 19}, kDark}, {{19, 0}, kDark}, {{10, 10}, kPaper}}},
        EdgeCase{"flat frame", EdgePainter::BdrRaisedOuter, {EdgePainter::BfRect | EdgePainter::BfMono},
                 {{{0, 10}, kDark}, {{19, 10}, kDark}, {{10, 0}, kDark}, {{10, 19}, kDark}, {{1, 10}, kPaper},
                  {{18, 18}, kPaper}}},
        EdgeCase{"flat frame with its inner ring", EdgePainter::EdgeRaised, {EdgePainter::BfRect | EdgePainter::BfMono},
                 {{{0, 10}, kDark}, {{1, 10}, kWindow}, {{18, 10}, kWindow}, {{2, 10}, kPaper}}},
        // A ring without its partner takes the outer place.
        EdgeCase{"thin raised", EdgePainter::BdrRaisedInner, {kLeftTop},
                 {{{0, 10}, kHighlight}, {{10, 0}, kHighlight}, {{1, 10}, kPaper}, {{19, 10}, kPaper}}},
        EdgeCase{"thin inset", EdgePainter::BdrSunkenInner, {kLeftTop},
                 {{{0, 10}, kDark}, {{1, 10}, kPaper}}},
        EdgeCase{"thin raised outer", EdgePainter::BdrRaisedOuter, {kRightBottom},
                 {{{19, 10}, kDark}, {{10, 19}, kDark}, {{0, 10}, kPaper}, {{18, 10}, kPaper}}},
        EdgeCase{"etched", EdgePainter::EdgeEtched, {kLeftTop, kRightBottom},
                 {{{0, 10}, kShadow}, {{1, 10}, kHighlight}, {{19, 10}, kHighlight}, {{18, 10}, kShadow}}},
        EdgeCase{"bump", EdgePainter::EdgeBump, {kLeftTop, kRightBottom},
                 {{{0, 10}, kLight}, {{1, 10}, kDark}, {{19, 10}, kDark}, {{18, 10}, kLight}}}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) {
        // GoogleTest allows no blanks in test names, so "thin raised" becomes thin_raised.
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

struct TranslationCase {
    const char* name;
    // Makes a fresh event for each run, and the caller owns it.
    std::function<QEvent*()> make;
    uint32_t msg;
    int32_t wParam;
    int32_t lParam;
};

class Translation : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(Translation, QtEventBecomesTheClassicMessage)
{
    QWidget w;
    w.resize(80, 60);
    std::unique_ptr<QEvent> e(GetParam().make());
    // The event is translated directly and never sent, so no handler or filter can affect the
    // result.
    const auto m = MessageTranslator::translate(&w, e.get());
    // Stops the test here when there is no message, as the lines below read the optional's
    // content.
    ASSERT_TRUE(m.has_value()) << GetParam().name;
    EXPECT_EQ(m->msg, GetParam().msg) << GetParam().name;
    EXPECT_EQ(m->wParam, GetParam().wParam) << GetParam().name;
    EXPECT_EQ(m->lParam, GetParam().lParam) << GetParam().name;
}

namespace {
// b is the button that caused the event and held the ones down after it. For a release held is
// empty, which is why the expected wParam is 0. The same point serves as local and global
// position.
QEvent* mouse(QEvent::Type t, Qt::MouseButton b, Qt::MouseButtons held, QPoint p)
{
    return new QMouseEvent(t, QPointF(p), QPointF(p), b, held, Qt::NoModifier);
}
} // namespace

// The move case has its x left of the window, so a negative number must fit the low word without
// disturbing the 7 in the high word. For the key, 65 is the code of the letter A and the lParam 1
// is the repeat count.
INSTANTIATE_TEST_SUITE_P(
    Events, Translation,
    ::testing::Values(
        TranslationCase{"size", [] { return new QResizeEvent(QSize(80, 60), QSize(10, 10)); }, 5, 0,
                        WindowMessages::makeLong(80, 60)},
        TranslationCase{"paint", [] { return new QPaintEvent(QRect(0, 0, 1, 1)); }, 0x0F, 0, 0},
        TranslationCase{"left down",
                        [] { return mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {3, 4}); }, 0x201,
                        WindowMessages::MkLButton, WindowMessages::makeLong(3, 4)},
        TranslationCase{"left up", [] { return mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {}, {3, 4}); },
                        0x202, 0, WindowMessages::makeLong(3, 4)},
        TranslationCase{"right down",
                        [] { return mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {1, 2}); },
                        0x204, WindowMessages::MkRButton, WindowMessages::makeLong(1, 2)},
        TranslationCase{"left double",
                        [] { return mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {0, 0}); },
                        0x203, WindowMessages::MkLButton, 0},
        TranslationCase{"move", [] { return mouse(QEvent::MouseMove, Qt::NoButton, {}, {-1, 7}); }, 0x200, 0,
                        WindowMessages::makeLong(-1, 7)},
        TranslationCase{"key", [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier); }, 0x100, 65,
                        1}));

TEST(PointerClip, MovesOutsideTheClipArriveInside)
{
    QWidget w;
    w.setGeometry(0, 0, 200, 200);
    QPoint last;
    struct Probe : QWidget {
        QPoint* last;
        // The moves below have no button pressed, and Qt drops such moves for a widget that does
        // not track the mouse.
        explicit Probe(QWidget* p, QPoint* l) : QWidget(p), last(l) { setMouseTracking(true); }
        void mouseMoveEvent(QMouseEvent* e) override { *last = e->globalPosition().toPoint(); }
    } probe(&w, &last);
    probe.setGeometry(0, 0, 200, 200);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Taken only after the window is shown, since the clip is in screen coordinates and the window
    // may have been placed elsewhere.
    const QPoint origin = probe.mapToGlobal(QPoint(0, 0));
    // Right and bottom lie just outside the clip, so offsets 10 to 49 are inside. The move to 150,
    // 5 is pulled to 49 across and 10 down.
    const WinRect clip{origin.x() + 10, origin.y() + 10, origin.x() + 50, origin.y() + 50};
    PointerClip::instance().clipCursor(&clip);
    QMouseEvent far(QEvent::MouseMove, QPointF(150, 5), QPointF(origin + QPoint(150, 5)), Qt::NoButton, {}, {});
    QApplication::sendEvent(&probe, &far);
    EXPECT_EQ(last, origin + QPoint(49, 10));
    // Null lifts the clip. It is held in a shared instance and would otherwise bend the moves of
    // later tests.
    PointerClip::instance().clipCursor(nullptr);
    // The same event object is sent again and must arrive at 150, 5, so the clipping may not have
    // altered the event itself.
    QApplication::sendEvent(&probe, &far);
    EXPECT_EQ(last, origin + QPoint(150, 5));
}
