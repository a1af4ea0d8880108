/*
 * Drags the bar between two stacked children with mouse events and checks which child gains, which
 * one loses and where the bar ends up. A press starts the drag, holds back painting and turns the
 * bar into an outline; the release applies the movement and restores both. Lengths are in twips,
 * so a drag of 20 pixels moves an edge by 300.
 */
#include "ContainerFixture.h"

#include "controls/container/PictureBox.h"
#include "tests/support/TestSupport.h"

#include <QDir>

using namespace zephContainers;
using X = zephContainers::ChildExtender;

class Splitter : public ContainerFixture {
protected:
    // Leaves A at 0 to 1000, the bar at 1000 and B at 1075 to 2075. A failed ASSERT here returns
    // only from this helper, and the calling test still runs on.
    void stackTwo()
    {
        make(nullptr, true, QSize(200, 400)); // 6000 twips high
        c->setBorderWidth(0);
        c->setChildSpacing(75);
        c->setAutoSizeChildrenType(asUnevenVert);
        c->setSplitter(true);
        a = child(0, 0, 1000, 1000);
        b = child(0, 1075, 1000, 1000);
        // Switched on last, when the children and all the other settings are in place for the
        // layout.
        c->setAutoSizeChildren(true);
        // The last child fills; put B back to 1000 high for the Part's numbers.
        X::setHeight(b, 1000);
        bar = c->splitterBars().value(0);
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->isVisible());
    }
    // A drag of the bar by `dy` pixels with real mouse events.
    void drag(int dy, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(bar, button, Qt::NoModifier, QPoint(5, 1));
        QTest::mouseMove(bar, QPoint(5, 1 + dy));
        QTest::mouseRelease(bar, button, Qt::NoModifier, QPoint(5, 1 + dy));
    }
    QWidget* a = nullptr;
    QWidget* b = nullptr;
    PictureBox* bar = nullptr;
};

TEST_F(Splitter, DragDown300Twips)
{
    stackTwo();
    EXPECT_EQ(X::Top(bar), 1000);
    drag(20);
    EXPECT_EQ(X::Height(a), 1300);
    // A's new end at 1300 plus the spacing of 75. B's lower edge stays at 2075, so B loses exactly
    // what A gains.
    EXPECT_EQ(X::Top(b), 1375);
    EXPECT_EQ(X::Height(b), 700);
    EXPECT_EQ(X::Top(bar), 1300);
    EXPECT_FALSE(c->splitterDragging());
    EXPECT_FALSE(c->paintSuppressed());
    // No mask and a mask covering the full bar both mean that the bar is whole.
    EXPECT_TRUE(bar->mask().isEmpty() || bar->mask() == QRegion(bar->rect()));
}

TEST_F(Splitter, DragTooFarChangesNoChild)
{
    stackTwo();
    drag(80); // 1200 twips: B would be -200
    // The drag is dropped as a whole, not cut down to the part that would fit.
    EXPECT_EQ(X::Height(a), 1000);
    EXPECT_EQ(X::Height(b), 1000);
    EXPECT_EQ(X::Top(bar), 1000) << "the bar goes back after A";
}

TEST_F(Splitter, RightButtonChangesNothing)
{
    stackTwo();
    drag(20, Qt::RightButton);
    EXPECT_EQ(X::Height(a), 1000);
    EXPECT_EQ(X::Top(bar), 1000);
}

TEST_F(Splitter, WhileDraggingTheBarIsAHollowDottedOutline)
{
    stackTwo();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 1));
    EXPECT_TRUE(c->splitterDragging());
    EXPECT_TRUE(c->paintSuppressed());
    EXPECT_FALSE(bar->mask().isEmpty());
    // A point inside the bar is cut out while the corner stays, so what lies beneath shows through
    // the outline.
    EXPECT_FALSE(bar->mask().contains(QPoint(bar->width() / 2, 2)));
    EXPECT_TRUE(bar->mask().contains(QPoint(0, 0)));
    bool black = false;
    // The outline is dotted, so no single pixel can be relied on; one black pixel anywhere in the
    // top row is enough.
    for (int x = 0; x < bar->width(); ++x)
        black = black || bar->canvas().image().pixelColor(x, 0) == QColor(Qt::black);
    EXPECT_TRUE(black);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 1));
}

TEST_F(Splitter, OffMeansNoBarAndNoDrag)
{
    stackTwo();
    c->setSplitter(false);
    EXPECT_FALSE(bar->isVisible());
    // The press goes straight to the hidden bar, so the refusal has to come from the switched-off
    // splitter.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 1));
    EXPECT_FALSE(c->splitterDragging());
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 1));
}

TEST_F(Splitter, ChildWithAMinimumPassesOnlyItsRealChange)
{
    stackTwo();
    // B refuses to go below 900 twips: A gets only the 100 B gave up.
    b->setMinimumHeight(60);
    // The drag asks B to shrink from 1000 to 700, but 60 pixels hold it at 900. Unlike a drag past
    // zero, this one is still carried out, for the 100 twips that were possible.
    drag(20);
    EXPECT_EQ(X::Height(b), 900);
    EXPECT_EQ(X::Height(a), 1100);
    EXPECT_EQ(X::Top(bar), 1100);
}

TEST_F(Splitter, BarNamingAnInvisibleChildResizesItAndTheOneBefore)
{
    make(nullptr, true, QSize(200, 400));
    c->setBorderWidth(0);
    c->setChildSpacing(75);
    c->setAutoSizeChildrenType(asUnevenVert);
    c->setSplitter(true);
    a = child(0, 0, 1000, 1000);
    QWidget* hidden = child(0, 1500, 1000, 1000);
    hidden->hide();
    b = child(0, 3000, 1000, 1000);
    c->setAutoSizeChildren(true);
    bar = c->splitterBars().value(0);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Tag, QStringLiteral("0:1"));
    // Read after the layout, which may have moved B from where it was created.
    const double bTop = X::Top(b);
    drag(20);
    EXPECT_EQ(X::Height(a), 1300);
    EXPECT_EQ(X::Height(hidden), 700);
    // The hidden child's top moves from 1500 to 1800 as its height falls to 700, so its lower edge
    // stays at 2500.
    EXPECT_EQ(X::Top(hidden), 1800);
    EXPECT_EQ(X::Top(b), bTop) << "the visible child after the hidden one stays";

    c->setAutoSizeChildren(false);
    for (PictureBox* p : c->splitterBars())
        EXPECT_FALSE(p->isVisible());
}

// Switching the splitter off in the middle of a drag ends the drag: the bar is
// whole again, the control paints and lays out again, the release does nothing.
TEST_F(Splitter, SwitchedOffDuringADragEndsTheDrag)
{
    stackTwo();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 1));
    QTest::mouseMove(bar, QPoint(5, 21));
    ASSERT_TRUE(c->splitterDragging());
    c->setSplitter(false);
    EXPECT_FALSE(c->splitterDragging());
    EXPECT_FALSE(c->paintSuppressed());
    EXPECT_TRUE(bar->mask().isEmpty() || bar->mask() == QRegion(bar->rect())) << "the hollow region is gone";
    EXPECT_FALSE(bar->isVisible());
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 21));
    EXPECT_EQ(X::Height(a), 1000) << "the release after the end moves nothing";
    EXPECT_EQ(X::Top(b), 1075);

    events.clear();
    c->repaint();
    // The Paint event reaches the host only after the paint has returned, so pending events must
    // run before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.contains(QStringLiteral("Paint"))) << "painting came back";
    // A layout that is still held back would leave B at 1075. The layout runs within the repaint,
    // so no event processing is needed before the next checks.
    X::setHeight(a, 500);
    c->repaint();
    EXPECT_EQ(X::Top(b), 575) << "the layout came back: B follows A's new length";
    EXPECT_EQ(X::Height(b), 6000 - 575) << "the last child fills";
}
