#pragma once

namespace nb {

// Twips are 1/1440 inch. The screen's logical DPI gives twips per pixel:
// 15 at 96 DPI. Pixel results are whole numbers, halves to even.
class Twips {
public:
    static constexpr double PerInch = 1440.0;

    // From the primary screen's logical DPI (96 when there is no screen).
    static double perPixelX();
    static double perPixelY();
    static double perPixel(double logicalDpi);

    static int toPixelsX(double twips);
    static int toPixelsY(double twips);
    static int toPixels(double twips, double logicalDpi);

    static double fromPixelsX(double pixels);
    static double fromPixelsY(double pixels);
    static double fromPixels(double pixels, double logicalDpi);
};

} // namespace nb
