#pragma once
#include <QColor>
#include <QPalette>
#include <QRect>

class QPainter;

// The classic edge kinds on a rectangle: an outer and an inner one-pixel
// ring, each raised or sunken, on the chosen sides, in the system's 3-D
// colours (light, highlight, shadow, dark shadow); a single ring without its
// partner takes the outer place. Mono draws the outer ring flat in the
// window-frame colour.
class EdgeDrawer {
public:
    static constexpr int BdrRaisedOuter = 0x1;
    static constexpr int BdrSunkenOuter = 0x2;
    static constexpr int BdrRaisedInner = 0x4;
    static constexpr int BdrSunkenInner = 0x8;
    static constexpr int EdgeRaised = 5;
    static constexpr int EdgeEtched = 6;
    static constexpr int EdgeBump = 9;
    static constexpr int EdgeSunken = 10;

    static constexpr int BfLeft = 0x1;
    static constexpr int BfTop = 0x2;
    static constexpr int BfRight = 0x4;
    static constexpr int BfBottom = 0x8;
    static constexpr int BfRect = 0xF;
    static constexpr int BfMono = 0x8000;

    // `rect` in pixels, as a Windows rectangle: right and bottom lie just
    // outside. Colours come from `palette` through the system colour table.
    static void drawEdge(QPainter& painter, const QRect& rect, int edge, int flags, const QPalette& palette);
};
