#pragma once
#include <QRectF>

// The geometry of the fill and of the 20-bar meter, in twips: W and H are the
// panel's size, P the flood percentage. Halves round to the even neighbour.
class FloodLayout {
public:
    static constexpr int BarCount = 20;

    // The fill rectangle of fill types 1 to 4; an empty rectangle otherwise.
    static QRectF fill(int floodType, int percent, double W, double H);
    // The last lit meter bar, -1 when none is lit.
    static int lastLitBar(int percent);
    // The bar pitch in twips: a whole number of pixels that fits 20 bars
    // into the client width less an 80-twip margin.
    static int barPitch(int clientWidthPixels, double twipsPerPixel);
    static QRectF bar(int index, int pitch, double H);
};
