/*
 * Resolves a system colour index by adding it to OleColor::SystemBase and translating that against
 * a palette, with black when there is no translation.
 */
#include "platform/window/SystemColors.h"

#include "runtime/values/OleColor.h"

#include <QApplication>

namespace nb {

QColor SystemColors::color(int index, const QPalette& palette)
{
    return OleColor::translate(OleColor::SystemBase + uint32_t(index), palette).value_or(QColor(Qt::black));
}

QColor SystemColors::color(int index)
{
    return color(index, QApplication::palette());
}

uint32_t SystemColors::sysColor(int index)
{
    return OleColor::fromColor(color(index));
}

} // namespace nb
