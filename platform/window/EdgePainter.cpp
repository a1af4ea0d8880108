/*
 * Paints a classic 3-D border as plain one-pixel strips. drawEdge works inwards on a copy of the
 * rectangle: it draws the outer ring, shrinks the copy on the flagged sides, draws the inner ring
 * in what is left, shrinks again and fills the rest if BfMiddle is set. Colours come from
 * SystemColors with the caller's palette. Mono takes precedence over flat, and flat over raised or
 * sunken.
 */
#include "platform/window/EdgePainter.h"

#include "platform/window/SystemColors.h"

#include <QPainter>

namespace nb {

namespace {
// Right and bottom are filled after left and top, so the bottom-right colour wins the shared
// pixels at the top-right and bottom-left corners.
void ring(QPainter& p, const QRect& r, int flags, const QColor& topLeft, const QColor& bottomRight)
{
    // The rectangle can already be used up here: one that is 2 pixels wide has no width left after
    // the outer ring has taken its left and right sides.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    if (flags & EdgePainter::BfLeft)
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    if (flags & EdgePainter::BfTop)
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    if (flags & EdgePainter::BfRight)
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    if (flags & EdgePainter::BfBottom)
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
}
} // namespace

void EdgePainter::drawEdge(QPainter& p, const QRect& rect, int edge, int flags, const QPalette& palette)
{
    auto sys = [&](int index) { return SystemColors::color(index, palette); };
    QRect r = rect;
    const bool mono = flags & BfMono;
    const bool flat = flags & BfFlat;
    if (edge & (BdrRaisedOuter | BdrSunkenOuter)) {
        if (mono)
            ring(p, r, flags, sys(SystemColors::WindowFrame), sys(SystemColors::WindowFrame));
        else if (flat)
            ring(p, r, flags, sys(SystemColors::ButtonShadow), sys(SystemColors::ButtonShadow));
        else if (edge & BdrRaisedOuter)
            ring(p, r, flags, sys(SystemColors::Light3D), sys(SystemColors::DarkShadow3D));
        else
            ring(p, r, flags, sys(SystemColors::ButtonShadow), sys(SystemColors::ButtonHighlight));
        // Only flagged sides move in, so with BfRect a 10 by 10 rectangle becomes 8 by 8, while an
        // open side keeps its pixels for the inner ring and the fill.
        r.adjust(flags & BfLeft ? 1 : 0, flags & BfTop ? 1 : 0, flags & BfRight ? -1 : 0, flags & BfBottom ? -1 : 0);
    }
    if (edge & (BdrRaisedInner | BdrSunkenInner)) {
        if (mono)
            ring(p, r, flags, sys(SystemColors::Window), sys(SystemColors::Window));
        else if (flat)
            ring(p, r, flags, sys(SystemColors::ButtonFace), sys(SystemColors::ButtonFace));
        else if (edge & BdrRaisedInner)
            ring(p, r, flags, sys(SystemColors::ButtonHighlight), sys(SystemColors::ButtonShadow));
        else
            ring(p, r, flags, sys(SystemColors::DarkShadow3D), sys(SystemColors::Light3D));
        r.adjust(flags & BfLeft ? 1 : 0, flags & BfTop ? 1 : 0, flags & BfRight ? -1 : 0, flags & BfBottom ? -1 : 0);
    }
    if (flags & BfMiddle)
        p.fillRect(r, mono ? sys(SystemColors::Window) : sys(SystemColors::ButtonFace));
}

} // namespace nb
