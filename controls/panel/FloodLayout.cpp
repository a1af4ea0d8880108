/*
 * Computes flood and meter rectangles in twips from a percentage and a size, keeping a 40-twip
 * margin at the panel's edges.
 */
#include "controls/panel/FloodLayout.h"
#include "runtime/values/Rounding.h"
#include <cmath>

namespace {

double nearest(double v) { return nb::Rounding::roundHalfEven(v); }

} // namespace

QRectF FloodLayout::fill(int floodType, int percent, double W, double H)
{
    const double P = percent;
    const double fH = nearest(P / 100 * (W - 80));
    const double fV = nearest(P / 100 * (H - 80));
    switch (floodType) {
    case 1: return QRectF(40, 40, fH, H - 80);
    case 2: return QRectF(W - 40 - fH, 40, fH, H - 80);
    case 3: return QRectF(40, 40, W - 80, fV);
    case 4: return QRectF(40, H - 40 - fV, W - 80, fV);
    default: return {};
    }
}

int FloodLayout::lastLitBar(int percent)
{
    const double P = percent;
    // 50 percent gives bar 9; 2 percent gives -0.6, which rounds to -1.
    return int(nearest(P / 100 * BarCount - 1));
}

int FloodLayout::barPitch(int clientWidthPixels, double twipsPerPixel)
{
    if (!(twipsPerPixel > 0))
        return 0;
    // With 200 pixels at 15 twips each, the margin takes 5, 195 / 20 floors to 9, and the pitch is
    // 135 twips.
    const double n = std::floor((clientWidthPixels - std::floor(80 / twipsPerPixel)) / BarCount);
    return int(nearest(n * twipsPerPixel));
}

QRectF FloodLayout::bar(int index, int pitch, double H)
{
    return QRectF(double(index) * pitch + 40, 40, pitch - 20, H - 80);
}
