/*
 * Checks that a version text is three numbers joined by dots, and that the program's own text
 * agrees with its three number getters.
 */
#include "runtime/values/VersionText.h"
#include <gtest/gtest.h>

using nb::VersionText;

TEST(VersionText, PlainNumbersWithoutLeadingZeros)
{
    EXPECT_EQ(VersionText::make(1, 3, 2), QStringLiteral("1.3.2"));
    EXPECT_EQ(VersionText::make(1, 0, 0), QStringLiteral("1.0.0"));
    // Parts of two and three digits show that nothing is padded or cut.
    EXPECT_EQ(VersionText::make(2, 10, 105), QStringLiteral("2.10.105"));
    EXPECT_EQ(VersionText::make(0, 3, 0), QStringLiteral("0.3.0"));
}

TEST(VersionText, ProgramVersionIsTheProjectVersion)
{
    EXPECT_EQ(VersionText::program(), VersionText::make(VersionText::majorNumber(), VersionText::minorNumber(),
                                                        VersionText::revisionNumber()));
    // Fails for 0.0.x, which numbers left at zero would give.
    EXPECT_TRUE(VersionText::majorNumber() > 0 || VersionText::minorNumber() > 0);
}
