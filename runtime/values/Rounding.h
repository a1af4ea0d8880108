#pragma once
#include <cstdint>
#include <optional>

namespace nb {

// Whole-number conversions of the runtime: floats round to the nearest whole
// number with halves to the even neighbour; integer division truncates toward
// zero. Results that do not fit, and division by zero, are errors for the
// caller (nullopt), never a wrapped value.
class Rounding {
public:
    static double roundHalfEven(double v);
    static std::optional<int16_t> toInt16(double v);
    static std::optional<int32_t> toInt32(double v);

    static std::optional<int16_t> intDiv(int16_t a, int16_t b);
    static std::optional<int32_t> intDiv(int32_t a, int32_t b);
};

} // namespace nb
