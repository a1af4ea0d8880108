#pragma once
#include "platform/window/WinRect.h"
#include "platform/window/WindowHandle.h"

#include <QPoint>

namespace nb {

// Window rectangles and placement by handle. A child's client area is the
// whole widget; positions of children are in their parent's client
// coordinates, those of top-level windows in screen coordinates.
class WindowGeometry {
public:
    static constexpr int32_t SwpNoSize = 0x0001;
    static constexpr int32_t SwpNoMove = 0x0002;
    static constexpr int32_t SwpNoZOrder = 0x0004;
    static constexpr int32_t SwpNoActivate = 0x0010;
    static constexpr int32_t SwpFrameChanged = 0x0020;
    static constexpr int32_t SwpShowWindow = 0x0040;
    static constexpr int32_t SwpHideWindow = 0x0080;

    static constexpr Hwnd HwndTop = 0;
    static constexpr Hwnd HwndBottom = 1;
    static constexpr Hwnd HwndTopMost = -1;
    static constexpr Hwnd HwndNoTopMost = -2;

    // False when the handle is not a window of this process (the desktop
    // answers the rectangle queries too).
    static bool clientRect(Hwnd hwnd, WinRect& rect);
    static bool windowRect(Hwnd hwnd, WinRect& rect);
    static bool clientToScreen(Hwnd hwnd, QPoint& point);
    static bool screenToClient(Hwnd hwnd, QPoint& point);
    static bool setWindowPos(Hwnd hwnd, Hwnd insertAfter, int x, int y, int cx, int cy, int32_t flags);
};

} // namespace nb
