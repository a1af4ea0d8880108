/*
 * Answers rectangle and coordinate queries for window handles and applies placement requests to
 * the widgets behind them. Each call looks the handle up in WindowTable afresh and returns false,
 * leaving its output untouched, when there is no widget. The queries handle the desktop first,
 * since its area comes from the screen; setWindowPos has no such case and needs a widget.
 */
#include "platform/window/WindowGeometry.h"

#include "platform/window/WindowStyle.h"
#include "platform/window/WindowTable.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace nb {

namespace {
// The area covers the whole virtual desktop, not just the primary screen. Without a screen it is
// empty, and the desktop queries then still succeed with an all-zero rectangle.
QRect desktopRect()
{
    if (QScreen* s = QGuiApplication::primaryScreen())
        return s->virtualGeometry();
    return {};
}
} // namespace

bool WindowGeometry::clientRect(Hwnd hwnd, WinRect& rect)
{
    auto& table = WindowTable::instance();
    if (hwnd && hwnd == table.desktopWindow()) {
        rect = WinRect{0, 0, desktopRect().width(), desktopRect().height()};
        return true;
    }
    QWidget* w = table.widget(hwnd);
    if (!w)
        return false;
    rect = WinRect{0, 0, w->width(), w->height()};
    return true;
}

bool WindowGeometry::windowRect(Hwnd hwnd, WinRect& rect)
{
    auto& table = WindowTable::instance();
    if (hwnd && hwnd == table.desktopWindow()) {
        rect = WinRect::fromQRect(desktopRect());
        return true;
    }
    QWidget* w = table.widget(hwnd);
    if (!w)
        return false;
    // A top-level window is measured with its frame and title bar; a child's position is relative
    // to its parent and must be mapped to the screen first.
    if (w->isWindow())
        rect = WinRect::fromQRect(w->frameGeometry());
    else
        rect = WinRect::fromQRect(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
    return true;
}

bool WindowGeometry::clientToScreen(Hwnd hwnd, QPoint& point)
{
    auto& table = WindowTable::instance();
    // Desktop coordinates are taken to be screen coordinates, so the point is left as it is.
    if (hwnd && hwnd == table.desktopWindow())
        return true;
    QWidget* w = table.widget(hwnd);
    if (!w)
        return false;
    point = w->mapToGlobal(point);
    return true;
}

bool WindowGeometry::screenToClient(Hwnd hwnd, QPoint& point)
{
    auto& table = WindowTable::instance();
    if (hwnd && hwnd == table.desktopWindow())
        return true;
    QWidget* w = table.widget(hwnd);
    if (!w)
        return false;
    point = w->mapFromGlobal(point);
    return true;
}

bool WindowGeometry::setWindowPos(Hwnd hwnd, Hwnd insertAfter, int x, int y, int cx, int cy, int32_t flags)
{
    QWidget* w = WindowTable::instance().widget(hwnd);
    if (!w)
        return false;
    QRect g = w->isWindow() ? w->frameGeometry() : w->geometry();
    const QPoint pos = (flags & SwpNoMove) ? g.topLeft() : QPoint(x, y);
    // Negative sizes are raised to 0.
    const QSize size = (flags & SwpNoSize) ? w->size() : QSize(qMax(0, cx), qMax(0, cy));
    if (!(flags & SwpNoMove))
        w->move(pos);
    if (!(flags & SwpNoSize))
        w->resize(size);
    if (!(flags & SwpNoZOrder)) {
        if (insertAfter == HwndTop)
            w->raise();
        else if (insertAfter == HwndBottom)
            w->lower();
        else if (w->isWindow() && (insertAfter == HwndTopMost || insertAfter == HwndNoTopMost)) {
            // Changing a window flag makes Qt hide the window, so its visibility is read
            // beforehand and restored afterwards.
            const bool wasVisible = w->isVisible();
            w->setWindowFlag(Qt::WindowStaysOnTopHint, insertAfter == HwndTopMost);
            if (wasVisible)
                w->show();
        }
    }
    // Runs before the show or hide below, so a window being shown appears with its new frame.
    if (flags & SwpFrameChanged)
        WindowStyle::applyFrame(hwnd);
    // Showing wins when both flags are set.
    if (flags & SwpShowWindow)
        w->show();
    else if (flags & SwpHideWindow)
        w->hide();
    return true;
}

} // namespace nb
