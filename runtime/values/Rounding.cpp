/*
 * Rounds first and checks the range of the rounded value, and refuses the divisions without a
 * fitting result before dividing.
 */
#include "runtime/values/Rounding.h"
#include <cmath>
#include <limits>

namespace nb {

double Rounding::roundHalfEven(double v)
{
    if (!std::isfinite(v))
        return v;
    return std::nearbyint(v); // the default rounding mode is to nearest, ties to even
}

std::optional<int16_t> Rounding::toInt16(double v)
{
    const double r = roundHalfEven(v);
    // The negated test also refuses NaN, which fails both comparisons. 32767.4 rounds to 32767 and
    // passes; 32767.5 rounds to the even 32768 and does not.
    if (!(r >= -32768.0 && r <= 32767.0))
        return std::nullopt;
    return int16_t(r);
}

std::optional<int32_t> Rounding::toInt32(double v)
{
    const double r = roundHalfEven(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        return std::nullopt;
    return int32_t(r);
}

std::optional<int16_t> Rounding::intDiv(int16_t a, int16_t b)
{
    // -32768 / -1 would be 32768, one above the 16-bit maximum.
    if (b == 0 || (a == std::numeric_limits<int16_t>::min() && b == -1))
        return std::nullopt;
    return int16_t(a / b);
}

std::optional<int32_t> Rounding::intDiv(int32_t a, int32_t b)
{
    if (b == 0 || (a == std::numeric_limits<int32_t>::min() && b == -1))
        return std::nullopt;
    return a / b;
}

} // namespace nb
