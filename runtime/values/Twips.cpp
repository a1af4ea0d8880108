/*
 * Converts both ways through one ratio, twips per pixel, with a separate DPI for each axis. The
 * axis methods ask the screen on each call, so no stale DPI is kept. Only the pixel direction
 * rounds; fromPixels keeps fractions.
 */
#include "runtime/values/Twips.h"
#include "runtime/values/Rounding.h"
#include <QGuiApplication>
#include <QScreen>

namespace nb {

namespace {
double dpiX()
{
    // The cast gives null without a GUI application, so no screen is asked for and 96 applies.
    const QScreen* s = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                           ? QGuiApplication::primaryScreen() : nullptr;
    return s ? s->logicalDotsPerInchX() : 96.0;
}
double dpiY()
{
    const QScreen* s = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                           ? QGuiApplication::primaryScreen() : nullptr;
    return s ? s->logicalDotsPerInchY() : 96.0;
}
int toWhole(double v)
{
    // Results beyond 32 bits stop at the limit on their side; NaN is not below zero and gives
    // INT32_MAX.
    return Rounding::toInt32(v).value_or(v < 0 ? INT32_MIN : INT32_MAX);
}
} // namespace

double Twips::perPixel(double logicalDpi)
{
    return logicalDpi > 0 ? PerInch / logicalDpi : PerInch / 96.0;
}
double Twips::perPixelX() { return perPixel(dpiX()); }
double Twips::perPixelY() { return perPixel(dpiY()); }

// At 96 DPI, 100 twips / 15 = 6.67, which gives 7 pixels.
int Twips::toPixels(double twips, double logicalDpi) { return toWhole(twips / perPixel(logicalDpi)); }
int Twips::toPixelsX(double twips) { return toPixels(twips, dpiX()); }
int Twips::toPixelsY(double twips) { return toPixels(twips, dpiY()); }

double Twips::fromPixels(double pixels, double logicalDpi) { return pixels * perPixel(logicalDpi); }
double Twips::fromPixelsX(double pixels) { return fromPixels(pixels, dpiX()); }
double Twips::fromPixelsY(double pixels) { return fromPixels(pixels, dpiY()); }

} // namespace nb
