/*
 * Checks rounding of halves to the even neighbour, conversion to 16 and 32 bits that gives no
 * value when the number does not fit, and integer division that cuts toward zero.
 */
#include "runtime/values/Rounding.h"
#include <gtest/gtest.h>
#include <limits>

using nb::Rounding;

class HalfEven : public ::testing::TestWithParam<std::pair<double, double>> {};

TEST_P(HalfEven, Rounds)
{
    EXPECT_EQ(Rounding::roundHalfEven(GetParam().first), GetParam().second) << GetParam().first;
}

INSTANTIATE_TEST_SUITE_P(Table, HalfEven, ::testing::Values(
    std::pair{0.5, 0.0}, std::pair{1.5, 2.0}, std::pair{2.5, 2.0}, std::pair{3.5, 4.0},
    std::pair{-0.5, -0.0}, std::pair{-1.5, -2.0}, std::pair{-2.5, -2.0},
    std::pair{2.4999, 2.0}, std::pair{2.5001, 3.0}, std::pair{-7.0, -7.0}, std::pair{1e15 + 0.5, 1e15}));

TEST(Rounding, ToInt16RefusesWhatDoesNotFit)
{
    // Rounding comes before the range test: 32767.4 becomes 32767 and fits, 32767.5 becomes 32768
    // and does not.
    EXPECT_EQ(Rounding::toInt16(32767.4), 32767);
    EXPECT_EQ(Rounding::toInt16(-32768.5), -32768);
    EXPECT_FALSE(Rounding::toInt16(32767.5));
    EXPECT_FALSE(Rounding::toInt16(-32769));
    EXPECT_FALSE(Rounding::toInt16(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(Rounding::toInt16(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(Rounding::toInt32(2147483647.4), 2147483647);
    EXPECT_FALSE(Rounding::toInt32(2147483647.5));
}

struct DivCase {
    int32_t a, b;
    std::optional<int32_t> q;
};
class IntDiv : public ::testing::TestWithParam<DivCase> {};

TEST_P(IntDiv, TruncatesTowardZero)
{
    const DivCase c = GetParam();
    EXPECT_EQ(Rounding::intDiv(c.a, c.b), c.q) << c.a << " \\ " << c.b;
    // Pairs that fit 16 bits also go through the 16-bit overload, which must be empty when the
    // quotient does not fit: -32768 by -1 gives 32768 in 32 bits and nothing in 16.
    if (c.a >= -32768 && c.a <= 32767 && c.b >= -32768 && c.b <= 32767) {
        const auto q16 = Rounding::intDiv(int16_t(c.a), int16_t(c.b));
        const bool fits16 = c.q && *c.q >= -32768 && *c.q <= 32767;
        EXPECT_EQ(q16.has_value(), fits16);
        if (fits16) {
            EXPECT_EQ(*q16, *c.q);
        }
    }
}

// The smallest int32 divided by -1 would be 2147483648, one above the maximum. That division is
// undefined in C++, so it must be refused like a zero divisor.
INSTANTIATE_TEST_SUITE_P(Table, IntDiv, ::testing::Values(
    DivCase{7, 2, 3}, DivCase{-7, 2, -3}, DivCase{7, -2, -3}, DivCase{-7, -2, 3},
    DivCase{1, 3, 0}, DivCase{-1, 3, 0}, DivCase{5, 0, std::nullopt},
    DivCase{-32768, -1, 32768}, // fits 32 bits, overflows 16
    DivCase{std::numeric_limits<int32_t>::min(), -1, std::nullopt}));
