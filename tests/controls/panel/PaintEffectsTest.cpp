/*
 * Checks masked, embossed, dithered and plain copying by drawing tiny images into other images in
 * memory and comparing single pixels. The operations ending in DC take the source as an image;
 * those ending in StdPic take a StdPicture, which may be a bitmap or an icon, and refuse other
 * kinds with an error. A source pixel of the mask colour leaves the destination showing, and the
 * Corner operations take that colour from the source's top left pixel instead of an argument.
 * Colours passed as arguments keep red in the low byte, whereas pixels are read back as QRgb.
 */
#include "controls/panel/PaintEffects.h"
#include "runtime/values/RuntimeError.h"
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr uint32_t OleWhite = 0xFFFFFF;
// Red sits in the low byte here, so this is the same colour as qRgb(255, 0, 0). Read as a QRgb it
// would be blue.
constexpr uint32_t OleRed = 0x0000FF;
// No source image below contains this colour, so a pixel that is still Grey was left alone.
const QRgb Grey = qRgb(100, 100, 100);

QImage filled(int w, int h, QRgb c)
{
    // RGB32 has no transparency and pixel() reports full alpha, so results compare directly with
    // qRgb values.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// 4 x 4 white with a black pixel at (1, 1) and a light green one at (3, 0).
QImage glyph()
{
    QImage img = filled(4, 4, qRgb(255, 255, 255));
    img.setPixel(1, 1, qRgb(0, 0, 0));
    img.setPixel(3, 0, qRgb(200, 255, 200));
    return img;
}

} // namespace

TEST(PaintEffects, ATransparentCopyWithAnAbsentMaskColourCopiesTheSource)
{
    PaintEffects fx;
    QImage dest = filled(6, 6, Grey);
    // The 4 x 4 copy at (1, 1) leaves a rim one pixel wide in the 6 x 6 destination; the two
    // corners checked last lie on it.
    fx.PaintTransparentDC(dest, 1, 1, 4, 4, glyph(), 0, 0, OleRed);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dest.pixel(1 + x, 1 + y), glyph().pixel(x, y)) << x << "," << y;
    EXPECT_EQ(dest.pixel(0, 0), Grey);
    EXPECT_EQ(dest.pixel(5, 5), Grey);
}

TEST(PaintEffects, ATransparentCopyKeepsTheDestinationUnderTheMaskColour)
{
    PaintEffects fx;
    QImage dest = filled(4, 4, Grey);
    // The whole source has the mask colour, so nothing may be drawn. The next copy relies on the
    // destination still being grey.
    fx.PaintTransparentDC(dest, 0, 0, 4, 4, filled(4, 4, qRgb(255, 0, 0)), 0, 0, OleRed);
    EXPECT_EQ(dest, filled(4, 4, Grey));
    fx.PaintTransparentDC(dest, 0, 0, 4, 4, glyph(), 0, 0, OleWhite);
    EXPECT_EQ(dest.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(dest.pixel(3, 0), qRgb(200, 255, 200));
    EXPECT_EQ(dest.pixel(0, 0), Grey);
}

TEST(PaintEffects, TheDisabledCopyEmbossesDarkPixelsAndLeavesTheRestShowingTheDestination)
{
    PaintEffects fx;
    QImage dest = filled(4, 4, Grey);
    const uint32_t highlight = 0x00FFFF; // yellow
    const uint32_t shadow = 0x800000;    // navy
    // Only the black pixel at (1, 1) counts as dark. It gives a shadow at (1, 1) and a highlight
    // at (2, 2).
    fx.PaintDisabledDC(dest, 0, 0, 4, 4, glyph(), 0, 0, OleWhite, highlight, shadow);
    EXPECT_EQ(dest.pixel(1, 1), qRgb(0, 0, 0x80)) << "shadow in place";
    EXPECT_EQ(dest.pixel(2, 2), qRgb(0xFF, 0xFF, 0)) << "highlight one right and down";
    EXPECT_EQ(dest.pixel(3, 0), Grey) << "a light colour is no glyph";
    int untouched = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            untouched += dest.pixel(x, y) == Grey;
    // 16 pixels less one shadow and one highlight.
    EXPECT_EQ(untouched, 14);

    // A mask colour other than white: the masked area counts as light.
    QImage src = filled(3, 3, qRgb(255, 0, 0));
    src.setPixel(0, 0, qRgb(0, 0, 0));
    QImage d2 = filled(3, 3, Grey);
    fx.PaintDisabledDC(d2, 0, 0, 3, 3, src, 0, 0, OleRed, highlight, shadow);
    EXPECT_EQ(d2.pixel(0, 0), qRgb(0, 0, 0x80));
    EXPECT_EQ(d2.pixel(1, 1), qRgb(0xFF, 0xFF, 0));
    // Had the red pixel at (1, 1) been taken as dark, its highlight would have landed here.
    EXPECT_EQ(d2.pixel(2, 2), Grey);
}

TEST(PaintEffects, CornerVariantsKeyOnTheTopLeftPixel)
{
    PaintEffects fx;
    QImage src = filled(3, 3, qRgb(0, 255, 0));
    src.setPixel(1, 1, qRgb(10, 10, 10));
    QImage dest = filled(3, 3, Grey);
    fx.PaintTransCornerDC(dest, 0, 0, 3, 3, src, 0, 0);
    EXPECT_EQ(dest.pixel(0, 0), Grey);
    EXPECT_EQ(dest.pixel(1, 1), qRgb(10, 10, 10));

    QImage d2 = filled(3, 3, Grey);
    fx.PaintDisabledCornerStdPic(d2, 0, 0, 3, 3, StdPicture::fromBitmap(src), 0, 0);
    // This operation is given no colours and takes them from the palette, so the expected values
    // are read from there too and hold under any theme.
    QPalette pal = QGuiApplication::palette();
    EXPECT_EQ(d2.pixel(1, 1), pal.color(QPalette::Dark).rgb()) << "button shadow";
    EXPECT_EQ(d2.pixel(2, 2), pal.color(QPalette::Light).rgb()) << "3-D highlight";
    EXPECT_EQ(d2.pixel(0, 0), Grey);
}

TEST(PaintEffects, IconsAreDrawnThroughTheirTransparency)
{
    // A clear 8 x 8 square with an opaque blue block from (2, 2) to (5, 5).
    QImage art(8, 8, QImage::Format_ARGB32);
    art.fill(Qt::transparent);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            art.setPixel(x, y, qRgb(0, 0, 255));
    const StdPicture icon = StdPicture::fromIcon(QIcon(QPixmap::fromImage(art)), QSize(8, 8));
    PaintEffects fx;
    QImage dest = filled(8, 8, Grey);
    // The icon has no white pixel, so only its own transparency can keep (0, 0) grey, not the mask
    // colour.
    fx.PaintTransparentStdPic(dest, 0, 0, 8, 8, icon, 0, 0, OleWhite);
    EXPECT_EQ(dest.pixel(0, 0), Grey);
    EXPECT_EQ(dest.pixel(3, 3), qRgb(0, 0, 255));

    QImage d2 = filled(8, 8, Grey);
    fx.PaintTransCornerStdPic(d2, 0, 0, 8, 8, icon, 0, 0);
    EXPECT_EQ(d2.pixel(0, 0), Grey);
    EXPECT_EQ(d2.pixel(4, 4), qRgb(0, 0, 255));

    QImage d3 = filled(8, 8, Grey);
    // The pixels that are kept stay full blue; the faded look comes from skipping their
    // neighbours. (2, 2) is drawn and (3, 2) is not.
    fx.PaintGreyScaleCornerStdPic(d3, 0, 0, 8, 8, icon);
    EXPECT_EQ(d3.pixel(2, 2), qRgb(0, 0, 255));
    EXPECT_EQ(d3.pixel(3, 2), Grey) << "dithered: every second pixel";
    EXPECT_EQ(d3.pixel(0, 0), Grey) << "transparent stays";
}

TEST(PaintEffects, TheUnchangedCopyOfABitmapTakesTheSourceRectangle)
{
    PaintEffects fx;
    QImage dest = filled(4, 4, Grey);
    // Source column 1, row 0 goes to (1, 1), so destination (x, y) shows source (x, y - 1). White
    // is copied as well, since this operation has no mask.
    fx.PaintNormalStdPic(dest, 1, 1, 2, 2, StdPicture::fromBitmap(glyph()), 1, 0);
    EXPECT_EQ(dest.pixel(1, 2), qRgb(0, 0, 0)); // source (1, 1)
    EXPECT_EQ(dest.pixel(2, 1), qRgb(255, 255, 255));
    EXPECT_EQ(dest.pixel(0, 0), Grey);
    EXPECT_EQ(dest.pixel(3, 3), Grey);
}

class PaintEffectsRefusal : public ::testing::TestWithParam<StdPicture> {};

TEST_P(PaintEffectsRefusal, AnEmptyPictureOrAMetafileFailsWithError481)
{
    PaintEffects fx;
    QImage dest = filled(4, 4, Grey);
    const StdPicture& pic = GetParam();
    // The lambdas hold references to the locals above and run only inside this test. An operation
    // added for StdPicture belongs in this list too.
    const std::function<void()> ops[] = {
        [&] { fx.PaintDisabledStdPic(dest, 0, 0, 4, 4, pic, 0, 0, OleWhite, 0, 0); },
        [&] { fx.PaintTransparentStdPic(dest, 0, 0, 4, 4, pic, 0, 0, OleWhite); },
        [&] { fx.PaintNormalStdPic(dest, 0, 0, 4, 4, pic, 0, 0); },
        [&] { fx.PaintTransCornerStdPic(dest, 0, 0, 4, 4, pic, 0, 0); },
        [&] { fx.PaintDisabledCornerStdPic(dest, 0, 0, 4, 4, pic, 0, 0); },
        [&] { fx.PaintGreyScaleCornerStdPic(dest, 0, 0, 4, 4, pic); },
    };
    for (size_t i = 0; i < std::size(ops); ++i) {
        try {
            ops[i]();
            ADD_FAILURE() << "operation " << i << " accepted the picture";
        } catch (const nb::RuntimeError& e) {
            EXPECT_EQ(e.Number, 481) << i;
        }
    }
    // One destination serves the whole loop, so this catches an operation that drew something
    // before it threw.
    EXPECT_EQ(dest, filled(4, 4, Grey));
}

// The last picture has the right type but a null image, so checking the type alone is not enough
// to pass.
INSTANTIATE_TEST_SUITE_P(Pictures, PaintEffectsRefusal,
                         ::testing::Values(StdPicture(), StdPicture::ofType(StdPicture::Metafile),
                                           StdPicture::ofType(StdPicture::EnhancedMetafile),
                                           StdPicture::fromBitmap(QImage())));

TEST(PaintEffects, ColourHelpersSplitAndAverageComponents)
{
    EXPECT_EQ(PaintEffects::GetRedAmount(0x00336699), 0x99);
    EXPECT_EQ(PaintEffects::GetGreenAmount(0x00336699), 0x66);
    EXPECT_EQ(PaintEffects::GetBlueAmount(0x00336699), 0x33);
    // Each component is averaged by itself and rounded down: red (255 + 0) / 2 = 127 and likewise
    // blue, with no carry from one into the other.
    EXPECT_EQ(PaintEffects::AverageColors(0x000000FF, 0x00FF0000), 0x007F007F);
    EXPECT_EQ(PaintEffects::AverageColors(0x00FFFFFF, 0x00FFFFFF), 0x00FFFFFF);
    // Remainders keep the dividend's sign, as the runtime's Mod does.
    EXPECT_EQ(PaintEffects::GetRedAmount(int32_t(0x8000000F)), -241);
}
