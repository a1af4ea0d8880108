/*
 * Checks the arithmetic that turns a flood type, a percentage and a panel size into rectangles in
 * twips, without creating a widget. The table covers the single fill, and the later tests cover
 * the twenty bars of the meter. Both start 40 twips in from the left and top.
 */
#include "controls/panel/FloodLayout.h"
#include <gtest/gtest.h>

struct FillCase {
    int type, percent;
    double W, H;
    QRectF expected;
};

class FloodFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(FloodFill, TheFillHasItsTwipGeometryWithHalvesToEven)
{
    const FillCase& c = GetParam();
    EXPECT_EQ(FloodLayout::fill(c.type, c.percent, c.W, c.H), c.expected);
}

// The fill is a share of the size less 80 twips: 2682 leaves 2602, and 25% of that is 650.5. Types
// 2 and 4 hold the far edge instead, so 1350 + 1310 ends at 2660. Types 0 and 5 have no fill.
INSTANTIATE_TEST_SUITE_P(
    Table, FloodFill,
    ::testing::Values(FillCase{1, 50, 2700, 600, QRectF(40, 40, 1310, 520)},
                      FillCase{2, 50, 2700, 600, QRectF(1350, 40, 1310, 520)},
                      FillCase{3, 50, 2700, 600, QRectF(40, 40, 2620, 260)},
                      FillCase{4, 50, 2700, 600, QRectF(40, 300, 2620, 260)},
                      FillCase{1, 25, 2682, 600, QRectF(40, 40, 650, 520)},   // 650.5 -> 650
                      FillCase{1, 75, 2682, 600, QRectF(40, 40, 1952, 520)},  // 1951.5 -> 1952
                      FillCase{4, 25, 2700, 682, QRectF(40, 642 - 150, 2620, 150)}, // 150.5 -> 150
                      FillCase{1, 0, 2700, 600, QRectF(40, 40, 0, 520)},
                      FillCase{2, 100, 2700, 600, QRectF(40, 40, 2620, 520)},
                      FillCase{5, 50, 2700, 600, QRectF()}, FillCase{0, 50, 2700, 600, QRectF()}));

TEST(FloodMeter, TheLastLitBarRoundsHalvesToEven)
{
    // -1 means no bar is lit. A bar stands for 5%: 12 / 5 = 2.4 lights two, so the last index is
    // 1, while 13 / 5 = 2.6 lights three.
    const std::pair<int, int> cases[] = {{0, -1}, {2, -1}, {3, 0}, {7, 0}, {8, 1}, {12, 1}, {13, 2},
                                         {50, 9}, {97, 18}, {98, 19}, {100, 19}};
    for (auto [percent, last] : cases)
        EXPECT_EQ(FloodLayout::lastLitBar(percent), last) << percent << "%";
}

TEST(FloodMeter, ThePitchIsAWholeNumberOfPixels)
{
    EXPECT_EQ(FloodLayout::barPitch(180, 15), 120); // Int((180 - 5) / 20) = 8 px
    EXPECT_EQ(FloodLayout::barPitch(184, 15), 120); // 9 px need 185 px
    EXPECT_EQ(FloodLayout::barPitch(185, 15), 135);
    EXPECT_EQ(FloodLayout::barPitch(240, 12), 132); // 120 dpi: Int((240 - 6) / 20) = 11 px
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(FloodLayout::bar(i, 120, 600), QRectF(40 + 120 * i, 40, 100, 520)) << i;
    EXPECT_EQ(FloodLayout::bar(19, 120, 600).left(), 2320);
}
