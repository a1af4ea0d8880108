/*
 * Checks conversion between pixels and twips, 1440 to the inch, at a given DPI and at the primary
 * screen's. Twips per pixel are 1440 divided by the DPI.
 */
#include "runtime/values/Twips.h"
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using nb::Twips;

TEST(Twips, FifteenPerPixelAt96Dpi)
{
    EXPECT_DOUBLE_EQ(Twips::perPixel(96), 15.0);
    EXPECT_DOUBLE_EQ(Twips::perPixel(120), 12.0);
    EXPECT_DOUBLE_EQ(Twips::perPixel(144), 10.0);
    EXPECT_DOUBLE_EQ(Twips::perPixel(0), 15.0); // no usable DPI: the common default
}

struct TwipsCase {
    double twips, dpi;
    int pixels;
};
class TwipsToPixels : public ::testing::TestWithParam<TwipsCase> {};

TEST_P(TwipsToPixels, RoundsHalvesToEven)
{
    const TwipsCase c = GetParam();
    EXPECT_EQ(Twips::toPixels(c.twips, c.dpi), c.pixels) << c.twips << " at " << c.dpi;
}

// At 96 DPI, 7000 / 15 is 466.67 and gives 467. The halves go to even: 22.5 is 1.5 pixels and
// gives 2, 37.5 is 2.5 and also gives 2, 52.5 is 3.5 and gives 4.
INSTANTIATE_TEST_SUITE_P(Table, TwipsToPixels, ::testing::Values(
    TwipsCase{1440, 96, 96}, TwipsCase{7000, 96, 467}, TwipsCase{4000, 96, 267},
    TwipsCase{500, 96, 33}, TwipsCase{22.5, 96, 2}, TwipsCase{37.5, 96, 2}, TwipsCase{52.5, 96, 4},
    TwipsCase{-22.5, 96, -2}, TwipsCase{1440, 120, 120}, TwipsCase{7000, 144, 700}, TwipsCase{0, 96, 0}));

TEST(Twips, ScreenConversionsFollowTheScreensLogicalDpi)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // Read per axis, as a screen may report different values.
    const double dx = screen->logicalDotsPerInchX(), dy = screen->logicalDotsPerInchY();
    EXPECT_DOUBLE_EQ(Twips::perPixelX(), 1440.0 / dx);
    EXPECT_DOUBLE_EQ(Twips::perPixelY(), 1440.0 / dy);
    EXPECT_EQ(Twips::toPixelsX(7000), Twips::toPixels(7000, dx));
    EXPECT_EQ(Twips::toPixelsY(4000), Twips::toPixels(4000, dy));
    EXPECT_DOUBLE_EQ(Twips::fromPixelsX(100), 100 * 1440.0 / dx);
    // Twips from pixels stay unrounded, so the way back meets the same pixel.
    EXPECT_EQ(Twips::toPixelsX(Twips::fromPixelsX(321)), 321);
}
