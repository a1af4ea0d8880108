#pragma once
#include <QColor>
#include <QPalette>
#include <cstdint>
#include <optional>

namespace nb {

// OLE colours: 0x00BBGGRR is a plain colour (0x02BBGGRR too, palette-relative
// without a palette); 0x80000000 + n is system colour n (0..30), taken from the
// palette roles that play the same part on this desktop. Anything else is not
// a colour (nullopt), as the classic colour translation refuses it.
class OleColor {
public:
    static constexpr uint32_t SystemBase = 0x80000000u;
    static constexpr int SystemCount = 31;

    static std::optional<QColor> translate(uint32_t ole, const QPalette& palette);
    // With the application's palette.
    static std::optional<QColor> translate(uint32_t ole);

    static uint32_t fromColor(const QColor& c); // plain 0x00BBGGRR
    static bool isSystem(uint32_t ole);
    // The palette role that stands for system colour n, with its colour group.
    static std::optional<std::pair<QPalette::ColorGroup, QPalette::ColorRole>> systemRole(int index);
};

} // namespace nb
