/*
 * Grabs a panel as an image and compares single pixels with the colours its properties call for.
 * The tests first put a palette on the panel, so that a frame line or the surface can be told by
 * its colour, then set properties and grab again after each change. Border cases probe the two
 * outermost pixels on each side. Flood cases probe inside and outside the fill or a meter bar, at
 * points worked out from the 180 x 40 pixel default size.
 */
#include "GlimmetFixture.h"
#include "tests/support/EdgeColours.h"
#include <QImage>

namespace {

using namespace nbtest::EdgeColours;

QPalette probePalette()
{
    return nbtest::edgePalette();
}

struct BorderCase {
    int style;
    // left/top outer, left/top inner, right/bottom outer, right/bottom inner
    QColor ltOuter, ltInner, rbOuter, rbInner;
    // Just above the bottom-left corner: the second call's inner bottom line
    // runs to the left edge, as the platform's edge painter draws it.
    QColor aboveBottomLeft;
};

} // namespace

// The fixture already derives from testing::Test, so only WithParamInterface is added;
// TestWithParam would bring in a second Test base.
class GlimmetBorder : public GlimmetFixture, public ::testing::WithParamInterface<BorderCase> {};

TEST_P(GlimmetBorder, EachStyleDrawsTheEdgeKindsInTheSystemColours)
{
    const BorderCase& c = GetParam();
    newInstance();
    panel->setPalette(probePalette());
    // A new panel has a centred text, which could cover the surface probe in the middle.
    panel->putText(QString());
    panel->putBorderStyle(int16_t(c.style));
    const QImage img = panel->grab().toImage();
    const int w = img.width(), h = img.height();
    // The image is measured in device pixels, so this also stops the test on a scaled display,
    // where the probes would miss the lines.
    ASSERT_EQ(QSize(w, h), QSize(180, 40));
    auto at = [&](int x, int y) { return QColor(img.pixel(x, y)); };
    const int midX = w / 2, midY = h / 2;
    EXPECT_EQ(at(0, midY), c.ltOuter) << "left outer";
    EXPECT_EQ(at(midX, 0), c.ltOuter) << "top outer";
    EXPECT_EQ(at(1, midY), c.ltInner) << "left inner";
    EXPECT_EQ(at(midX, 1), c.ltInner) << "top inner";
    EXPECT_EQ(at(w - 1, midY), c.rbOuter) << "right outer";
    EXPECT_EQ(at(midX, h - 1), c.rbOuter) << "bottom outer";
    EXPECT_EQ(at(w - 2, midY), c.rbInner) << "right inner";
    EXPECT_EQ(at(midX, h - 2), c.rbInner) << "bottom inner";
    // This pixel shows the painting order. In style 3 the left outer line is Light3D half way
    // down, but here the later bottom line has replaced it with Shadow.
    EXPECT_EQ(at(0, h - 2), c.aboveBottomLeft) << "above the bottom-left corner";
    EXPECT_EQ(at(midX, midY), Face) << "surface";
}

// Styles 8 and -1 lie just outside the range 0 to 7 and must draw no frame, like style 0.
INSTANTIATE_TEST_SUITE_P(
    Styles, GlimmetBorder,
    ::testing::Values(BorderCase{0, Face, Face, Face, Face, Face},
                      BorderCase{1, DarkShadow, Face, DarkShadow, Face, DarkShadow},          // flat mono frame
                      BorderCase{2, Highlight, Face, DarkShadow, Face, Highlight},            // thin raised
                      BorderCase{3, Light3D, Highlight, DarkShadow, Shadow, Shadow},          // thick raised
                      BorderCase{4, DarkShadow, Face, Highlight, Face, DarkShadow},           // thin inset
                      BorderCase{5, Shadow, DarkShadow, Highlight, Light3D, Light3D},         // thick inset
                      BorderCase{6, Shadow, Highlight, Highlight, Shadow, Shadow},            // etched
                      BorderCase{7, Light3D, DarkShadow, DarkShadow, Light3D, Light3D},       // bump
                      BorderCase{8, Face, Face, Face, Face, Face}, BorderCase{-1, Face, Face, Face, Face, Face}));

TEST_F(GlimmetFixture, ACaptionMovesTheTopLineFiveDownAndBlanksItBehindTheText)
{
    newInstance();
    panel->setPalette(probePalette());
    panel->putText(QString());
    panel->putBorderStyle(6);
    panel->putCaption(QStringLiteral("Frame"));
    QImage img = panel->grab().toImage();
    // Ten pixels from the right edge, x = 170, is clear of the short caption, which starts at x =
    // 6, so the frame line is bare there.
    const int right = img.width() - 10;
    EXPECT_EQ(QColor(img.pixel(right, 0)), Face);
    EXPECT_EQ(QColor(img.pixel(right, 5)), Shadow);
    EXPECT_EQ(QColor(img.pixel(right, 6)), Highlight);
    // Behind the caption the line is covered by the label's back colour.
    const QRect cap = panel->captionLabel()->geometry();
    // With a very narrow label the loop below would probe nothing and the test would pass without
    // checking anything.
    ASSERT_GT(cap.width(), 10);
    EXPECT_EQ(cap.x(), 6); // 90 twips
    bool lineBehindCaption = false;
    for (int x = cap.left() + 1; x < cap.right(); ++x)
        lineBehindCaption |= QColor(img.pixel(x, 5)) == Shadow && QColor(img.pixel(x, 6)) == Highlight;
    EXPECT_FALSE(lineBehindCaption);

    // Without a caption the outer line goes back from y = 5 to y = 0.
    panel->putCaption(QString());
    img = panel->grab().toImage();
    EXPECT_EQ(QColor(img.pixel(right, 0)), Shadow);
}

TEST_F(GlimmetFixture, TheFillAndTheMeterShowInTheirColours)
{
    newInstance();
    panel->setPalette(probePalette());
    panel->putBorderStyle(0);
    // The low byte of a colour value is red and the third byte is blue.
    panel->putFloodColor(0x0000FF);     // red
    panel->putFloodBackColor(0xFF0000); // blue
    panel->putFloodType(1);
    panel->putFloodPercent(50);
    QImage img = panel->grab().toImage();
    EXPECT_EQ(QColor(img.pixel(10, 20)), QColor(Qt::red));
    EXPECT_EQ(QColor(img.pixel(80, 20)), QColor(Qt::red));
    // The fill ends at 1350 twips, which is x = 90. Beyond it the surface shows, not
    // FloodBackColor, which only the meter uses for its unlit bars.
    EXPECT_EQ(QColor(img.pixel(100, 20)), Face);

    panel->putFloodType(4); // bottom to top: the lower half
    img = panel->grab().toImage();
    EXPECT_EQ(QColor(img.pixel(90, 35)), QColor(Qt::red));
    EXPECT_EQ(QColor(img.pixel(90, 8)), Face);

    panel->putFloodType(5);
    img = panel->grab().toImage();
    // Bars are 8 px apart from x = 3; bar 0 lit, bar 19 unlit, gaps show the face.
    EXPECT_EQ(QColor(img.pixel(5, 20)), QColor(Qt::red));
    EXPECT_EQ(QColor(img.pixel(3 + 8 * 19 + 2, 20)), QColor(Qt::blue));
    // Bar 0 covers 40 to 140 twips, pixels 3 to 9, and bar 1 starts at pixel 11, so x = 10 lies in
    // the gap.
    EXPECT_EQ(QColor(img.pixel(3 + 8 * 0 + 7, 20)), Face);
}

// A colour value that names nothing draws black, in the fill and the meter as
// in the panel's own surface.
TEST_F(GlimmetFixture, AColourNamingNothingDrawsBlack)
{
    newInstance();
    panel->setPalette(probePalette());
    panel->putBorderStyle(0);
    // The last value has nonzero lower bytes, so merely dropping its top byte would draw a colour
    // other than black.
    for (uint32_t nothing : {0x80000063u, 0x01000000u, 0xFF123456u}) {
        panel->putFloodColor(nothing);
        panel->putFloodBackColor(nothing);
        panel->putFloodType(1);
        panel->putFloodPercent(50);
        QImage img = panel->grab().toImage();
        EXPECT_EQ(QColor(img.pixel(10, 20)), QColor(Qt::black)) << std::hex << nothing << ": the fill";
        EXPECT_EQ(QColor(img.pixel(150, 20)), Face) << std::hex << nothing << ": beyond the fill";
        panel->putFloodType(5);
        img = panel->grab().toImage();
        EXPECT_EQ(QColor(img.pixel(5, 20)), QColor(Qt::black)) << std::hex << nothing << ": a lit bar";
        EXPECT_EQ(QColor(img.pixel(3 + 8 * 19 + 2, 20)), QColor(Qt::black)) << std::hex << nothing << ": an unlit bar";
        // Type 0 hides the flood shapes, so the surface probe after the loop can't hit a black
        // bar.
        panel->putFloodType(0);
    }
    panel->putBackColor(0x80000063u);
    const QImage img = panel->grab().toImage();
    EXPECT_EQ(QColor(img.pixel(90, 20)), QColor(Qt::black)) << "the surface";
}
