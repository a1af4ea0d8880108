/*
 * Turns enumeration values into the names a property browser shows. Each overload hands its own
 * table to pick, which uses the value as an index, so a table must list its names in enumerator
 * order without gaps.
 */
#include "controls/panel/GlimmetEnums.h"
#include <array>

namespace {

template <size_t N>
QString pick(const std::array<const char*, N>& names, int32_t v)
{
    // The sign is tested first, since a negative value cast to size_t would turn huge. With 8
    // names, 7 gives the last one and 8 an empty string.
    if (v < 0 || size_t(v) >= N)
        return {};
    return QString::fromLatin1(names[size_t(v)]);
}

} // namespace

QString GlimmetEnums::memberName(QmBorderStyles v)
{
    static constexpr std::array<const char*, 8> names{"No Border",  "Single",      "Thin Raised", "Thick Raised",
                                                      "Thin Inset", "Thick Inset", "Etched",      "Bump"};
    return pick(names, int32_t(v));
}

QString GlimmetEnums::memberName(TextAlign v)
{
    // Grouped by column and then row, so 4 gives "CenterMiddle", the order LayoutText relies on.
    static constexpr std::array<const char*, 9> names{"LeftTop",      "LeftMiddle",   "LeftBottom",
                                                      "CenterTop",    "CenterMiddle", "CenterBottom",
                                                      "RightTop",     "RightMiddle",  "RightBottom"};
    return pick(names, int32_t(v));
}

QString GlimmetEnums::memberName(TextTypes v)
{
    static constexpr std::array<const char*, 3> names{"User Defined", "Current Date", "Current Time"};
    return pick(names, int32_t(v));
}

QString GlimmetEnums::memberName(FloodTypes v)
{
    static constexpr std::array<const char*, 6> names{"None",        "LeftToRight", "RightToLeft",
                                                      "TopToBottom", "BottomToTop", "Windows95"};
    return pick(names, int32_t(v));
}
