#pragma once
#include "platform/window/WindowHandle.h"

#include <QRegion>

namespace nb {

// The part of a window that exists: outside its region the window neither
// paints nor takes the mouse. The window keeps the region it is given.
class WindowRegion {
public:
    static bool setWindowRegion(Hwnd hwnd, const QRegion& region, bool redraw);
    static QRegion windowRegion(Hwnd hwnd);
};

} // namespace nb
