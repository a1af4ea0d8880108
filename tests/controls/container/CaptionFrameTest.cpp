#include "ContainerFixture.h"

#include "controls/container/Canvas.h"
#include "controls/container/PictureBox.h"
#include "platform/window/PointerClip.h"
#include "platform/window/SizingFrame.h"
#include "runtime/values/OleColor.h"
#include "tests/support/EdgeColours.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFontMetrics>

using namespace zephContainers;
using X = zephContainers::ChildExtender;

using CaptionFrame = ContainerFixture;

TEST_F(CaptionFrame, NoCaptionNoBar)
{
    make();
    EXPECT_FALSE(c->captionShown());
    EXPECT_EQ(c->CaptionBarBottom(), 0);
    // With no bar the border takes in the whole container, 400 by 200 pixels.
    EXPECT_EQ(c->GetBorderRect(), (nb::WinRect{0, 0, 400, 200}));
}

TEST_F(CaptionFrame, MoveableShowsAnEmptyBar)
{
    make();
    c->setMoveable(true);
    // Being moveable is enough to show the bar, even with no caption text, since the bar is what
    // the user drags.
    EXPECT_TRUE(c->captionShown());
    EXPECT_TRUE(c->captionBar()->isVisible());
    c->setMoveable(false);
    EXPECT_FALSE(c->captionBar()->isVisible());
}

TEST_F(CaptionFrame, BarHeightFromQqPlus30Twips)
{
    make();
    c->setCaption(QStringLiteral("Messages"));
    // Pixels become twips at 15 each. The bar is the text height plus 30 twips, its bottom lies 15
    // twips lower, and the border starts one pixel below the bar's whole-pixel height.
    const double text = QFontMetrics(c->Font()).height() * 15.0;
    EXPECT_EQ(X::Height(c->captionBar()), text + 30);
    EXPECT_EQ(c->CaptionBarBottom(), text + 30 + 15);
    EXPECT_EQ(c->GetBorderRect().top, int((text + 30) / 15) + 1);
    const double before = c->CaptionBarBottom();
    QFont big = c->Font();
    big.setPointSizeF(20);
    c->setFont(big);
    EXPECT_GT(c->CaptionBarBottom(), before);
}

TEST_F(CaptionFrame, FrameToNoneErasesTheOldFrame)
{
    make();
    c->setBorderStyle(Frame);
    c->repaint();
    // The stored value may name a system colour instead of holding an RGB value, so it is resolved
    // through the palette before it is compared with pixels.
    const QColor back = nb::OleColor::translate(c->BackColor(), c->palette()).value();
    const QImage framed = c->surface().image();
    EXPECT_NE(framed.pixelColor(0, 100), back) << "etched frame on the left edge";
    c->setBorderStyle(None);
    c->repaint();
    const QImage plain = c->surface().image();
    // Covers the two outermost pixels at the left and right edges, where a frame's outer and inner
    // lines would remain, and the last row at the bottom.
    for (QPoint p : {QPoint(0, 100), QPoint(1, 100), QPoint(399, 100), QPoint(398, 100), QPoint(200, 199)})
        EXPECT_EQ(plain.pixelColor(p), back) << p.x() << "," << p.y();
}

TEST_F(CaptionFrame, MovingByTheCaptionBarInWholePixels)
{
    make();
    c->setCaption(QStringLiteral("Drag me"));
    c->setMoveable(true);
    c->move(10, 10);
    PictureBox* bar = c->captionBar();
    QTest::mousePress(bar, Qt::RightButton, Qt::NoModifier, QPoint(20, 5));
    QTest::mouseMove(bar, QPoint(40, 5));
    QTest::mouseRelease(bar, Qt::RightButton, Qt::NoModifier, QPoint(40, 5));
    EXPECT_EQ(c->pos(), QPoint(10, 10)) << "the right button starts no move";

    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
    EXPECT_TRUE(nb::PointerClip::instance().clip().has_value()) << "pointer kept inside the container";
    // Built by hand because QTest::mouseMove takes whole pixels only; this one lies 0.5 and 0.4
    // pixels from the press point.
    QMouseEvent tiny(QEvent::MouseMove, QPointF(20.5, 5.4), bar->mapToGlobal(QPointF(20.5, 5.4)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &tiny);
    EXPECT_EQ(c->pos(), QPoint(10, 10)) << "less than a pixel moves nothing";
    QTest::mouseMove(bar, QPoint(25, 8));
    // The pointer went from (20, 5) to (25, 8) on the bar, so the container moves by 5 and 3, from
    // (10, 10) to (15, 13).
    EXPECT_EQ(c->pos(), QPoint(15, 13));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(25, 8));
    EXPECT_FALSE(nb::PointerClip::instance().clip().has_value()) << "freed at the release";
}

// A container that goes away in the middle of a move by its caption bar
// does not leave the pointer confined to where it was.
TEST_F(CaptionFrame, PointerFreedWhenTheContainerGoesDuringAMove)
{
    make();
    c->setCaption(QStringLiteral("Drag me"));
    c->setMoveable(true);
    QTest::mousePress(c->captionBar(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
    ASSERT_TRUE(nb::PointerClip::instance().clip().has_value());
    c = nullptr;
    form.reset();
    EXPECT_FALSE(nb::PointerClip::instance().clip().has_value());
}

TEST_F(CaptionFrame, SizeableFrameComesAndGoesKeepingGeometry)
{
    make();
    c->move(12, 14);
    const QRect g = c->geometry();
    c->setSizeable(true);
    ASSERT_NE(nb::SizingFrame::of(c), nullptr);
    EXPECT_EQ(c->geometry(), g);
    c->resize(300, 150); // WM_SIZE goes to the subscription; the frame still follows
    EXPECT_EQ(nb::SizingFrame::of(c)->size(), QSize(300, 150));
    // The old size is put back so that the last check shows what removing the frame does to the
    // geometry, not what the resize did.
    c->resize(g.size());
    c->setSizeable(false);
    EXPECT_EQ(nb::SizingFrame::of(c), nullptr);
    EXPECT_EQ(c->geometry(), g);
}

TEST_F(CaptionFrame, GalleryOfFrameStyles)
{
    make(nullptr, true, QSize(200, 100));
    form->setPalette(nbtest::edgePalette(form->palette()));
    using namespace nbtest::EdgeColours;
    // Five tiles 200 wide stand at steps of 210 after a margin of 10; the last runs from x = 850
    // to 1050.
    form->resize(5 * 210 + 10, 120);
    // The fixture's own container would otherwise be drawn among the tiles in the grabbed image.
    c->hide();
    const char* names[] = {"None", "Single", "Raised", "Insert", "Frame"};
    QList<ZephContainer*> shown;
    for (int style = 0; style <= 4; ++style) {
        auto* z = new ZephContainer(form.get());
        z->setSite(&site);
        nb::PropertyBag b;
        b.set(QStringLiteral("BorderStyle"), QVariant::fromValue<qint32>(style));
        b.set(QStringLiteral("Caption"), QString::fromLatin1(names[style]));
        b.set(QStringLiteral("AutoSizeChildren"), true);
        z->ReadProperties(b);
        z->setGeometry(10 + style * 210, 10, 200, 100);
        auto* inside = new QWidget(z);
        inside->setAutoFillBackground(true);
        // White sets the child apart from the frame and face colours, so the pixel check can tell
        // that it fills the inside.
        inside->setPalette(QPalette(Qt::white));
        inside->show();
        z->show();
        // The child was added after the container got its size, so the layout is run again to fit
        // it.
        z->onResize();
        shown.append(z);
    }
    QCoreApplication::processEvents();
    const QImage shot = form->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    shot.save(QDir(nbtest::outputDir(QStringLiteral("container"))).filePath(QStringLiteral("frame-styles.png")));

    // The flat frame's window-frame colour is the palette's Shadow role, as the 3-D dark shadow.
    struct Lines {
        int style;
        QColor leftOuter, leftInner, rightOuter, rightInner;
    };
    // Only these three styles are checked line by line; None and Frame appear in the saved picture
    // alone.
    const Lines cases[] = {
        {Single, DarkShadow, Face, DarkShadow, Face},
        {Raised, Light3D, Highlight, DarkShadow, Shadow},
        {Insert, Shadow, DarkShadow, Highlight, Light3D},
    };
    for (const Lines& l : cases) {
        const int x0 = 10 + l.style * 210;
        const nb::WinRect r = shown[l.style]->GetBorderRect();
        ASSERT_GT(r.top, 1) << names[l.style] << ": the frame begins below the caption bar";
        // Halfway down the border, moved by the tile's top margin of 10: a border from 18 to 100
        // gives 10 + 59 = 69.
        const int y = 10 + (r.top + r.bottom) / 2;
        // Here x counts from the tile's left edge, but yy counts from the top of the form, hence
        // the 10 added in the calls below.
        auto at = [&](int x, int yy) { return shot.pixelColor(x0 + x, yy); };
        EXPECT_EQ(at(0, y), l.leftOuter) << names[l.style] << " left outer";
        EXPECT_EQ(at(1, y), l.leftInner) << names[l.style] << " left inner";
        EXPECT_EQ(at(199, y), l.rightOuter) << names[l.style] << " right outer";
        EXPECT_EQ(at(198, y), l.rightInner) << names[l.style] << " right inner";
        EXPECT_EQ(at(100, 10 + 99), l.rightOuter) << names[l.style] << " bottom outer";
        EXPECT_EQ(at(100, 10 + 98), l.rightInner) << names[l.style] << " bottom inner";
        EXPECT_EQ(at(100, 10 + r.top), l.leftOuter) << names[l.style] << " top outer, under the caption bar";
        EXPECT_EQ(at(100, 10 + r.top + 1), l.leftInner) << names[l.style] << " top inner";
        EXPECT_EQ(at(100, y), QColor(Qt::white)) << names[l.style] << ": the child fills the inside";
    }
}

TEST_F(CaptionFrame, FifteenPixelTextGivesTheClassicNumbers)
{
    make();
    QFont f(QStringLiteral("DejaVu Sans"));
    int px = 6;
    // Takes the first pixel size whose line height is 15. If none fits, the loop runs out and the
    // assertion after it reports that.
    for (; px < 40; ++px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).height() == 15)
            break;
    }
    ASSERT_EQ(QFontMetrics(f).height(), 15) << "no DejaVu Sans size is 15 pixels high";
    c->setFont(f);
    c->setCaption(QStringLiteral("Qq"));
    EXPECT_EQ(X::Top(c->captionBar()), 0);
    // 15 pixels of text are 225 twips, plus 30 makes 255; 15 more give 270 for the bottom; and 255
    // / 15 + 1 = 18 is the border's top in pixels.
    EXPECT_EQ(X::Height(c->captionBar()), 255);
    EXPECT_EQ(c->CaptionBarBottom(), 270);
    EXPECT_EQ(c->GetBorderRect().top, 18);
}
