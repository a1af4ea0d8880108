#pragma once
#include <QPalette>
#include <QRect>
#include <cstdint>

class QPainter;

namespace nb {

// The classic 3-D edges: up to two one-pixel rings (outer and inner), each
// raised or sunken, on the chosen sides of a rectangle, in the palette's
// light and shadow colours; mono draws the outer ring flat in the frame colour.
class EdgePainter {
public:
    static constexpr int BdrRaisedOuter = 0x0001;
    static constexpr int BdrSunkenOuter = 0x0002;
    static constexpr int BdrRaisedInner = 0x0004;
    static constexpr int BdrSunkenInner = 0x0008;
    static constexpr int EdgeRaised = BdrRaisedOuter | BdrRaisedInner;
    static constexpr int EdgeSunken = BdrSunkenOuter | BdrSunkenInner;
    static constexpr int EdgeEtched = BdrSunkenOuter | BdrRaisedInner;
    static constexpr int EdgeBump = BdrRaisedOuter | BdrSunkenInner;

    static constexpr int BfLeft = 0x0001;
    static constexpr int BfTop = 0x0002;
    static constexpr int BfRight = 0x0004;
    static constexpr int BfBottom = 0x0008;
    static constexpr int BfRect = 0x000F;
    static constexpr int BfMiddle = 0x0800;
    static constexpr int BfFlat = 0x4000;
    static constexpr int BfMono = 0x8000;

    // `rect` is in pixels; its right and bottom edges are the last ones inside.
    static void drawEdge(QPainter& painter, const QRect& rect, int edge, int flags, const QPalette& palette);
};

} // namespace nb
