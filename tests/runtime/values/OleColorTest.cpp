/*
 * Checks the conversion of 32-bit colour numbers to Qt colours and back. A plain number holds red
 * in its lowest byte, then green, then blue. A number with top byte 0x80 names a system colour by
 * index and is looked up in a palette, the application's if none is passed. Numbers that are
 * neither give an empty result.
 */
#include "runtime/values/OleColor.h"
#include <QGuiApplication>
#include <gtest/gtest.h>

using nb::OleColor;

TEST(OleColor, PlainColoursAreBlueGreenRed)
{
    EXPECT_EQ(OleColor::translate(0x000000FF, QPalette()), QColor(255, 0, 0));
    EXPECT_EQ(OleColor::translate(0x0000FF00, QPalette()), QColor(0, 255, 0));
    EXPECT_EQ(OleColor::translate(0x00FF0000, QPalette()), QColor(0, 0, 255));
    // The low byte 0x56 is red, 0x34 green and 0x12 blue. The next line has top byte 0x02 and must
    // give the same colour.
    EXPECT_EQ(OleColor::translate(0x00123456, QPalette()), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(OleColor::translate(0x02123456, QPalette()), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(OleColor::fromColor(QColor(0x56, 0x34, 0x12)), 0x00123456u);
}

struct SystemCase {
    uint32_t ole;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};
class SystemColour : public ::testing::TestWithParam<SystemCase> {};

TEST_P(SystemColour, ComesFromThePalette)
{
    // Distinct colours per role so a wrong mapping shows.
    QPalette pal;
    // n runs on across all three groups and is the red part, so no two entries share a colour.
    // With some twenty roles per group it stays far below 255.
    int n = 1;
    for (int g : {QPalette::Active, QPalette::Disabled, QPalette::Inactive})
        for (int r = 0; r < QPalette::NColorRoles; ++r, ++n)
            pal.setColor(QPalette::ColorGroup(g), QPalette::ColorRole(r), QColor(n, 255 - n, (n * 7) & 0xFF));
    const SystemCase c = GetParam();
    ASSERT_TRUE(OleColor::isSystem(c.ole));
    EXPECT_EQ(OleColor::translate(c.ole, pal), pal.color(c.group, c.role)) << std::hex << c.ole;
}

using G = QPalette::ColorGroup;
using R = QPalette::ColorRole;
// The index sits in the low bits: 0x80000011 is index 17. That row alone uses the Disabled group;
// the others read Active colours.
INSTANTIATE_TEST_SUITE_P(Table, SystemColour, ::testing::Values(
    SystemCase{0x80000005, G::Active, R::Base},            // window background
    SystemCase{0x80000008, G::Active, R::Text},            // window text
    SystemCase{0x8000000D, G::Active, R::Highlight},
    SystemCase{0x8000000E, G::Active, R::HighlightedText},
    SystemCase{0x8000000F, G::Active, R::Button},          // button face
    SystemCase{0x80000010, G::Active, R::Dark},            // button shadow
    SystemCase{0x80000011, G::Disabled, R::Text},          // grey text
    SystemCase{0x80000012, G::Active, R::ButtonText},
    SystemCase{0x80000014, G::Active, R::Light},           // button highlight
    SystemCase{0x80000015, G::Active, R::Shadow},          // 3D dark shadow
    SystemCase{0x80000016, G::Active, R::Midlight},        // 3D light
    SystemCase{0x80000018, G::Active, R::ToolTipBase},
    SystemCase{0x8000001E, G::Active, R::Window}));

TEST(OleColor, RefusesWhatIsNoColour)
{
    // 0x1F is index 31, one past 0x1E, the highest in the table above. The top bytes 0x01 and 0xFF
    // mark neither a plain nor a system colour.
    EXPECT_FALSE(OleColor::translate(0x8000001F, QPalette()));
    EXPECT_FALSE(OleColor::translate(0x80FFFFFF, QPalette()));
    EXPECT_FALSE(OleColor::translate(0x01000005, QPalette()));
    EXPECT_FALSE(OleColor::translate(0xFF000000, QPalette()));
    EXPECT_FALSE(OleColor::systemRole(-1));
    EXPECT_FALSE(OleColor::systemRole(31));
}

TEST(OleColor, ApplicationPaletteIsTheDefault)
{
    EXPECT_EQ(OleColor::translate(0x8000000F), QGuiApplication::palette().color(QPalette::Active, QPalette::Button));
}
