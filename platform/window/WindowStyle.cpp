/*
 * Builds a window's style word from two sources: the live bits are read from the widget on each
 * call, and the remaining bits come from a dynamic property that setStyle writes. applyFrame then
 * brings the sizing frame in line with that word.
 */
#include "platform/window/WindowStyle.h"

#include "platform/window/SizingFrame.h"
#include "platform/window/WindowTable.h"

#include <QVariant>
#include <QWidget>

namespace nb {

namespace {
constexpr char kStyleProperty[] = "nbWindowStyle";
constexpr int32_t kLiveBits = WindowStyle::Child | WindowStyle::Visible | WindowStyle::Disabled;
} // namespace

int32_t WindowStyle::style(Hwnd hwnd)
{
    QWidget* w = WindowTable::instance().widget(hwnd);
    if (!w)
        return 0;
    int32_t s = w->property(kStyleProperty).toInt() & ~kLiveBits;
    if (!w->isWindow())
        s |= Child;
    if (w->isVisible())
        s |= Visible;
    if (!w->isEnabled())
        s |= Disabled;
    return s;
}

int32_t WindowStyle::setStyle(Hwnd hwnd, int32_t value)
{
    QWidget* w = WindowTable::instance().widget(hwnd);
    if (!w)
        return 0;
    const int32_t previous = style(hwnd);
    // Live bits are dropped, so setting them does not show, disable or reparent the widget:
    // 0x50040000 (Child, Visible, ThickFrame) is stored as 0x00040000.
    w->setProperty(kStyleProperty, int(value & ~kLiveBits));
    return previous;
}

void WindowStyle::applyFrame(Hwnd hwnd)
{
    QWidget* w = WindowTable::instance().widget(hwnd);
    if (!w)
        return;
    SizingFrame* frame = SizingFrame::of(w);
    if (style(hwnd) & ThickFrame) {
        if (!frame)
            new SizingFrame(w);
    } else if (frame) {
        delete frame;
    }
}

} // namespace nb
