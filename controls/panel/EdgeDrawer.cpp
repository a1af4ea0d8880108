/*
 * Draws an edge as up to two nested one-pixel rings. The low four bits of the edge value index
 * four tables, which give the left/top and right/bottom colours of the outer and inner ring. Mono
 * edges bypass the tables and use one flat colour per ring.
 */
#include "controls/panel/EdgeDrawer.h"
#include "runtime/values/OleColor.h"
#include <QPainter>

namespace {

// Negative because system colour indexes start at 0; a side with this entry is not painted.
constexpr int None = -1;
constexpr int Window = 5;
constexpr int WindowFrame = 6;
constexpr int BtnShadow = 16;
constexpr int BtnHighlight = 20;
constexpr int DkShadow3D = 21;
constexpr int Light3D = 22;

// System colour of each ring side, indexed by the edge bits (outer | inner).
constexpr int LtInner[16] = {None, None, None, None, None, BtnHighlight, BtnHighlight, None,
                             None, DkShadow3D, DkShadow3D, None, None, None, None, None};
// EdgeRaised is 5: the outer ring takes Light3D here and DkShadow3D at right and bottom, the inner
// one BtnHighlight and BtnShadow. A lone BdrRaisedInner (4) has its colours in the outer tables
// and None in the inner ones. Both outer bits together (3) give None.
constexpr int LtOuter[16] = {None, Light3D, BtnShadow, None, BtnHighlight, Light3D, BtnShadow, None,
                             DkShadow3D, Light3D, BtnShadow, None, None, Light3D, BtnShadow, None};
constexpr int RbInner[16] = {None, None, None, None, None, BtnShadow, BtnShadow, None,
                             None, Light3D, Light3D, None, None, None, None, None};
constexpr int RbOuter[16] = {None, DkShadow3D, BtnHighlight, None, BtnShadow, DkShadow3D, BtnHighlight, None,
                             Light3D, DkShadow3D, BtnHighlight, None, None, DkShadow3D, BtnHighlight, None};

QColor system(int index, const QPalette& palette)
{
    return nb::OleColor::translate(nb::OleColor::SystemBase + uint32_t(index), palette).value_or(Qt::black);
}

// One ring at `inset` pixels inside [l, r) x [t, b).
void ring(QPainter& p, int l, int t, int r, int b, int flags, int ltColour, int rbColour, const QPalette& pal)
{
    // The inner ring of a rectangle one or two pixels wide has no area left and ends here.
    if (r - l <= 0 || b - t <= 0)
        return;
    if (ltColour != None) {
        const QColor c = system(ltColour, pal);
        if (flags & EdgeDrawer::BfTop)
            p.fillRect(QRect(l, t, r - l, 1), c);
        if (flags & EdgeDrawer::BfLeft)
            p.fillRect(QRect(l, t, 1, b - t), c);
    }
    // Painted after left and top, so the top-right and bottom-left corner pixels take this colour
    // when those sides meet.
    if (rbColour != None) {
        const QColor c = system(rbColour, pal);
        if (flags & EdgeDrawer::BfBottom)
            p.fillRect(QRect(l, b - 1, r - l, 1), c);
        if (flags & EdgeDrawer::BfRight)
            p.fillRect(QRect(r - 1, t, 1, b - t), c);
    }
}

} // namespace

void EdgeDrawer::drawEdge(QPainter& painter, const QRect& rect, int edge, int flags, const QPalette& palette)
{
    // Keeps the index within the 16 table entries.
    const int bits = edge & 0xF;
    const int l = rect.left();
    const int t = rect.top();
    // QRect::right() is left + width - 1, so the outside edge is summed instead: left 10 and width
    // 5 give 15, with column 14 painted last.
    const int r = rect.left() + rect.width();
    const int b = rect.top() + rect.height();
    if (flags & BfMono) {
        const bool outer = bits & (BdrRaisedOuter | BdrSunkenOuter);
        const bool inner = bits & (BdrRaisedInner | BdrSunkenInner);
        if (outer)
            ring(painter, l, t, r, b, flags, WindowFrame, WindowFrame, palette);
        if (inner)
            ring(painter, l + (outer ? 1 : 0), t + (outer ? 1 : 0), r - (outer ? 1 : 0), b - (outer ? 1 : 0), flags,
                 Window, Window, palette);
        return;
    }
    ring(painter, l, t, r, b, flags, LtOuter[bits], RbOuter[bits], palette);
    ring(painter, l + 1, t + 1, r - 1, b - 1, flags, LtInner[bits], RbInner[bits], palette);
}
