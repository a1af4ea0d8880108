/*
 * Expresses a window's region as the mask of its widget, looked up through the window table. An
 * empty region removes the mask, so it stands for the whole window, and an unmasked window reads
 * back as its full rectangle.
 */
#include "platform/window/WindowRegion.h"

#include "platform/window/WindowTable.h"

#include <QWidget>

namespace nb {

bool WindowRegion::setWindowRegion(Hwnd hwnd, const QRegion& region, bool redraw)
{
    QWidget* w = WindowTable::instance().widget(hwnd);
    if (!w)
        return false;
    if (region.isEmpty())
        w->clearMask();
    else
        w->setMask(region);
    if (redraw)
        w->update();
    return true;
}

QRegion WindowRegion::windowRegion(Hwnd hwnd)
{
    QWidget* w = WindowTable::instance().widget(hwnd);
    if (!w)
        return {};
    return w->mask().isEmpty() ? QRegion(w->rect()) : w->mask();
}

} // namespace nb
