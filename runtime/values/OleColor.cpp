#include "runtime/values/OleColor.h"
#include <QGuiApplication>

namespace nb {

namespace {
using G = QPalette::ColorGroup;
using R = QPalette::ColorRole;
struct SystemEntry {
    G group;
    R role;
};
// System colours 0..30 and the palette roles that draw the same things here.
constexpr SystemEntry kSystem[OleColor::SystemCount] = {
    {G::Active, R::Button},              // 0 scroll bar
    {G::Active, R::Dark},                // 1 desktop
    {G::Active, R::Highlight},           // 2 active caption
    {G::Active, R::Mid},                 // 3 inactive caption
    {G::Active, R::Window},              // 4 menu
    {G::Active, R::Base},                // 5 window
    {G::Active, R::Shadow},              // 6 window frame
    {G::Active, R::WindowText},          // 7 menu text
    {G::Active, R::Text},                // 8 window text
    {G::Active, R::HighlightedText},     // 9 caption text
    {G::Active, R::Button},              // 10 active border
    {G::Active, R::Button},              // 11 inactive border
    {G::Active, R::Dark},                // 12 application workspace
    {G::Active, R::Highlight},           // 13 highlight
    {G::Active, R::HighlightedText},     // 14 highlight text
    {G::Active, R::Button},              // 15 button face
    {G::Active, R::Dark},                // 16 button shadow
    {G::Disabled, R::Text},              // 17 grey text
    {G::Active, R::ButtonText},          // 18 button text
    {G::Disabled, R::WindowText},        // 19 inactive caption text
    {G::Active, R::Light},               // 20 button highlight
    {G::Active, R::Shadow},              // 21 3D dark shadow
    {G::Active, R::Midlight},            // 22 3D light
    {G::Active, R::ToolTipText},         // 23 info text
    {G::Active, R::ToolTipBase},         // 24 info background
    {G::Active, R::Button},              // 25 (reserved)
    {G::Active, R::Link},                // 26 hot-tracked item
    {G::Active, R::Highlight},           // 27 active caption gradient
    {G::Active, R::Mid},                 // 28 inactive caption gradient
    {G::Active, R::Highlight},           // 29 menu highlight
    {G::Active, R::Window},              // 30 menu bar
};
} // namespace

bool OleColor::isSystem(uint32_t ole)
{
    return (ole & 0xFF000000u) == SystemBase;
}

std::optional<std::pair<QPalette::ColorGroup, QPalette::ColorRole>> OleColor::systemRole(int index)
{
    if (index < 0 || index >= SystemCount)
        return std::nullopt;
    return std::make_pair(kSystem[index].group, kSystem[index].role);
}

std::optional<QColor> OleColor::translate(uint32_t ole, const QPalette& palette)
{
    const uint32_t kind = ole & 0xFF000000u;
    if (kind == 0 || kind == 0x02000000u)
        return QColor(int(ole & 0xFF), int((ole >> 8) & 0xFF), int((ole >> 16) & 0xFF));
    if (kind == SystemBase) {
        const uint32_t index = ole & 0x00FFFFFFu;
        if (index >= uint32_t(SystemCount))
            return std::nullopt;
        const auto& e = kSystem[index];
        return palette.color(e.group, e.role);
    }
    return std::nullopt;
}

std::optional<QColor> OleColor::translate(uint32_t ole)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return translate(ole, QGuiApplication::palette());
    return translate(ole, QPalette());
}

uint32_t OleColor::fromColor(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return uint32_t(rgb.red()) | (uint32_t(rgb.green()) << 8) | (uint32_t(rgb.blue()) << 16);
}

} // namespace nb
