/*
 * Checks where the container puts its children, in twips at 15 to a pixel, with margins and gaps
 * of 50 unless a caption bar takes more at the top. Tests place children at rough positions,
 * switch on auto-sizing and compare the resulting edges; the starting positions matter mainly for
 * the order. Later tests use the onProcessEvents hook or a timer to resize or delete the container
 * in the middle of a layout, and the sort behind the child order is tested on its own.
 */
#include "ContainerFixture.h"

#include "controls/container/PictureBox.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFontMetrics>
#include <QTimer>
#include "runtime/values/Rounding.h"

using namespace zephContainers;
using X = zephContainers::ChildExtender;

using Layout = ContainerFixture;

TEST_F(Layout, NoChildrenMovesNothingAndLoadsNoBar)
{
    make();
    c->setAutoSizeChildren(true);
    // One bar is in the list even with no children, so a count of 1 means that none was added.
    EXPECT_EQ(c->splitterBars().size(), 1);
    EXPECT_TRUE(c->childOrder().isEmpty());
}

// A DejaVu Sans size whose text is `pixels` high, so the caption bar has
// known numbers: 19 pixels give a bar of 285 + 30 twips ending at 330.
QFont fontOfHeight(int pixels)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // The height of a font's line differs from its pixel size, so sizes are tried in turn. If none
    // matches, the font stays at 39 pixels, and a caller relying on exact numbers has to check the
    // height.
    for (int px = 6; px < 40; ++px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).height() == pixels)
            break;
    }
    return f;
}

TEST_F(Layout, OneChildBelowTheCaptionBar)
{
    make();
    QWidget* a = child(0, 0, 500, 500);
    const QFont f = fontOfHeight(19);
    ASSERT_EQ(QFontMetrics(f).height(), 19) << "no DejaVu Sans size is 19 pixels high";
    c->setFont(f);
    c->setCaption(QStringLiteral("Messages"));
    c->setAutoSizeChildren(true);
    ASSERT_EQ(c->CaptionBarBottom(), 330);
    EXPECT_EQ(X::Left(a), 50);
    EXPECT_EQ(X::Width(a), 6000 - 100);
    // The bar ends at 330 and a gap of 50 follows. The height loses these 380 and the bottom
    // margin of 50, which leaves 2570 of 3000.
    EXPECT_EQ(X::Top(a), 380);
    EXPECT_EQ(X::Height(a), 3000 - 430);
}

TEST_F(Layout, TwoEvenStackedChildren)
{
    make(nullptr, true, QSize(400, 200)); // 3000 twips high
    QWidget* a = child(0, 0, 100, 100);
    QWidget* b = child(0, 900, 100, 100);
    c->setAutoSizeChildrenType(asEvenVert);
    c->setAutoSizeChildren(true);
    EXPECT_EQ(X::Top(a), 50);
    // Two margins and one gap take 150 of 3000, and half of the remaining 2850 is 1425. B starts
    // at 50 + 1425 + 50 = 1525 and ends at 2950, one margin above the edge.
    EXPECT_EQ(X::Height(a), 1425);
    EXPECT_EQ(X::Top(b), 1525);
    EXPECT_EQ(X::Height(b), 1425);
}

TEST_F(Layout, UnevenSideBySideLastFills)
{
    make(nullptr, true, QSize(400, 200)); // 6000 twips wide
    QWidget* a = child(0, 0, 1000, 100);
    QWidget* b = child(1500, 0, 2000, 100);
    QWidget* d = child(4000, 0, 500, 100);
    c->setAutoSizeChildrenType(asUnevenHorz);
    c->setAutoSizeChildren(true);
    EXPECT_EQ(X::Left(a), 50);
    EXPECT_EQ(X::Left(b), 1100);
    EXPECT_EQ(X::Left(d), 3150);
    EXPECT_EQ(X::Width(a), 1000);
    EXPECT_EQ(X::Width(b), 2000);
    // A and B keep their widths, so D starts at 50 + 1000 + 50 + 2000 + 50 = 3150. It loses its
    // own 500 and takes what is left before the right margin: 6000 - 50 - 3150 = 2800.
    EXPECT_EQ(X::Width(d), 2800);
}

TEST_F(Layout, InvisibleChildSkippedAtRunTimeLaidOutAtDesignTime)
{
    for (bool userMode : {true, false}) {
        make(nullptr, userMode, QSize(400, 200));
        QWidget* a = child(0, 0, 100, 100);
        QWidget* hidden = child(200, 0, 100, 100);
        hidden->hide();
        QWidget* b = child(400, 0, 100, 100);
        c->setAutoSizeChildren(true);
        if (userMode) {
            // Two children share 6000 - 150 = 5850 twips, 2925 each.
            EXPECT_EQ(X::Width(a), 2925);
            EXPECT_EQ(X::Left(b), 3025);
            EXPECT_EQ(X::Left(hidden), 200) << "keeps its place";
        } else {
            // Three children share 6000 - 200 = 5800 twips; the third of 1933.33 is cut to 1933,
            // and the hidden child takes the second place at 50 + 1933 + 50.
            EXPECT_EQ(X::Width(a), 1933);
            EXPECT_EQ(X::Left(hidden), 2033);
        }
    }
}

TEST_F(Layout, ChildrenAreOrderedByPosition)
{
    make();
    // Created first but placed to the right, so an order by creation would fail here.
    QWidget* a = child(3000, 0, 100, 100);
    QWidget* b = child(10, 0, 100, 100);
    c->setAutoSizeChildren(true);
    EXPECT_EQ(X::Left(b), 50);
    EXPECT_GT(X::Left(a), X::Left(b));
}

TEST_F(Layout, TooSmallKeepsLengths)
{
    make(nullptr, true, QSize(6, 100)); // 90 twips wide
    QWidget* a = child(0, 0, 300, 100);
    QWidget* b = child(500, 0, 300, 100);
    c->setAutoSizeChildren(true);
    // Margins and gap need 150 twips and only 90 exist, so an even share would be negative. The
    // old widths stay instead.
    EXPECT_EQ(X::Width(a), 300);
    EXPECT_EQ(X::Width(b), 300);
}

TEST_F(Layout, HeldMouseButtonStopsARepaintButNotAResize)
{
    make();
    QWidget* a = child(0, 0, 100, 100);
    c->setAutoSizeChildren(true);
    // Moves the child out of its laid-out place, so its left edge tells whether a layout has run
    // since: 700 means no, 50 means yes.
    X::Move(a, 700, 700, 100, 100);
    QTest::mousePress(c, Qt::RightButton, Qt::NoModifier, QPoint(1, 1));
    c->repaint();
    EXPECT_EQ(X::Left(a), 700);
    c->resize(300, 150);
    EXPECT_EQ(X::Left(a), 50);
    QTest::mouseRelease(c, Qt::RightButton, Qt::NoModifier, QPoint(1, 1));
}

TEST_F(Layout, SizeChangeDuringTheLayoutRestartsIt)
{
    make();
    QWidget* a = child(0, 0, 100, 100);
    QWidget* b = child(2000, 0, 100, 100);
    bool grown = false;
    c->onProcessEvents = [&] {
        // One resize is enough; without the flag the hook would go on resizing at later steps.
        if (!grown) {
            grown = true;
            c->resize(500, 200);
        }
    };
    c->setAutoSizeChildren(true);
    // The new width of 500 pixels is 7500 twips, giving 3675 each. A layout finished with the old
    // width would give 2925.
    EXPECT_EQ(X::Width(a), (7500 - 150) / 2);
    EXPECT_EQ(X::Left(b), 50 + 3675 + 50);
}

// A container whose size changes at every step of its layout for a long
// time (a host animating it) restarts the layout each time without using up
// the stack, and ends laid out for its last size.
TEST_F(Layout, SizeChangingAtEveryStepRestartsWithoutEnd)
{
    make();
    QWidget* a = child(0, 0, 100, 100);
    constexpr int kRounds = 20000;
    int round = 0;
    c->onProcessEvents = [&] {
        if (round < kRounds) {
            ++round;
            // The width has to alternate, since Qt sends no resize event when the size stays the
            // same.
            c->resize(round % 2 ? 300 : 301, 200);
        }
    };
    c->setAutoSizeChildren(true);
    EXPECT_EQ(round, kRounds);
    EXPECT_EQ(c->width(), 301); // the last round is even
    EXPECT_EQ(X::Width(a), 301 * 15 - 100);
}

TEST_F(Layout, BarTagsNameNeighboursInPositionOrder)
{
    make();
    QWidget* a = child(0, 0, 100, 100);
    QWidget* b = child(1000, 0, 100, 100);
    QWidget* cc = child(2000, 0, 100, 100);
    QWidget* d = child(3000, 0, 100, 100);
    // Hidden before the layout, yet it still holds number 2 in the tags: they count children by
    // position from zero, visible or not.
    cc->hide();
    Q_UNUSED(a);
    Q_UNUSED(b);
    Q_UNUSED(d);
    c->setAutoSizeChildrenType(asUnevenHorz);
    c->setSplitter(true);
    c->setAutoSizeChildren(true);
    const auto& bars = c->splitterBars();
    ASSERT_EQ(bars.size(), 3);
    EXPECT_EQ(bars[0]->Tag, QStringLiteral("0:1"));
    EXPECT_EQ(bars[1]->Tag, QStringLiteral("1:2"));
    EXPECT_EQ(bars[2]->Tag, QStringLiteral("2:3"));
    EXPECT_TRUE(bars[0]->isVisible());
    EXPECT_TRUE(bars[1]->isVisible()) << "after B, naming B and the invisible C";
    EXPECT_FALSE(bars[2]->isVisible()) << "nothing after D";
}

// Positions go in by child index; order lists the child indexes expected after sorting.
struct SortCase {
    std::vector<double> positions;
    std::vector<int> order;
};

class QuickSort : public ::testing::TestWithParam<SortCase> {};

TEST_P(QuickSort, OrdersLikeTheLayoutsQuicksort)
{
    QList<ChildOrderEntry> e;
    for (size_t i = 0; i < GetParam().positions.size(); ++i)
        e.append(ChildOrderEntry{GetParam().positions[i], int16_t(i)});
    // The upper bound is inclusive, hence size - 1.
    ZephContainer::SortChildOrder(e, 0, int(e.size()) - 1);
    std::vector<int> got;
    for (const auto& x : e)
        got.push_back(x.Index);
    EXPECT_EQ(got, GetParam().order);
}

// Equal positions do not keep their input order: {100, 100} comes out as 1, 0. The ties are part
// of what is checked, so a stable sort in its place would fail.
INSTANTIATE_TEST_SUITE_P(Cases, QuickSort,
                         ::testing::Values(SortCase{{300, 100, 200}, {1, 2, 0}},
                                           SortCase{{100, 100}, {1, 0}},
                                           SortCase{{100, 100, 100}, {2, 1, 0}},
                                           SortCase{{0, 50, 0}, {2, 0, 1}},
                                           SortCase{{5}, {0}}));

TEST_F(Layout, NestedTwoPaneWindowFollowsItsSize)
{
    make(nullptr, true, QSize(400, 300));
    c->setAutoSizeChildrenType(asEvenVert);
    c->setAutoSizeChildren(true);
    auto inner = [&](const QString& caption) {
        auto* z = new ZephContainer(c);
        z->setSite(&site);
        nb::PropertyBag b;
        b.set(QStringLiteral("borderstyle"), QVariant::fromValue<qint32>(4));
        b.set(QStringLiteral("caption"), caption);
        b.set(QStringLiteral("autosizechildren"), true);
        z->ReadProperties(b);
        z->setFont(fontOfHeight(19)); // the caption bar ends at 330 twips
        z->show();
        auto* content = new QWidget(z);
        content->setAutoFillBackground(true);
        content->setPalette(QPalette(Qt::white));
        content->show();
        return std::make_pair(z, content);
    };
    auto [top, list] = inner(QStringLiteral("Messages"));
    X::setTop(top, 0);
    auto [bottom, body] = inner(QStringLiteral("Message Content"));
    X::setTop(bottom, 2000);
    // The first size is the one make already set, so that round checks the layout caused by adding
    // the children; the second checks a real resize.
    for (QSize s : {QSize(400, 300), QSize(520, 360)}) {
        c->resize(s);
        QCoreApplication::processEvents();
        // For 300 pixels this is (4500 - 150) / 2 = 2175, so the lower pane starts at 2275. Shared
        // lengths are truncated, while the body's width below is rounded half to even.
        const double each = std::trunc((c->ScaleHeight() - 100 - 50) / 2);
        EXPECT_EQ(X::Top(top), 50);
        EXPECT_EQ(X::Height(top), each);
        EXPECT_EQ(X::Top(bottom), 100 + each);
        EXPECT_EQ(X::Width(bottom), c->ScaleWidth() - 100);
        EXPECT_EQ(X::Left(list), 50);
        EXPECT_EQ(X::Top(list), 380);
        EXPECT_EQ(X::Height(list), X::Height(top) - 430);
        EXPECT_EQ(X::Width(body), nb::Rounding::roundHalfEven(bottom->ScaleWidth() - 100));
    }
    form->grab().save(QDir(nbtest::outputDir(QStringLiteral("container"))).filePath(QStringLiteral("two-pane.png")));
}

TEST_F(Layout, FormUnloadedWhileTheLayoutProcessesEvents)
{
    make();
    child(0, 0, 100, 100);
    child(2000, 0, 100, 100);
    QTimer::singleShot(0, [this] {
        c = nullptr;
        form.reset();
    });
    // The timer sets c to null during the call, and this pointer dangles afterwards, so nothing
    // uses it again.
    ZephContainer* container = c;
    container->setAutoSizeChildren(true); // the timer runs inside and unloads the form
    // Checked without processing further events, which shows that the timer fired inside the
    // layout itself.
    EXPECT_EQ(form, nullptr);
}
