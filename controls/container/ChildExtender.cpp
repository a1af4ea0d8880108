/*
 * Converts a widget's pixel geometry to twips and back, so that layout code can work in fractions
 * of a pixel. Move stores the twips as dynamic properties on the widget and then sets the rounded
 * pixel geometry; the four setters go through Move with the other three values read back. The
 * getters return a stored value only while it still rounds to the widget's present pixels.
 */
#include "controls/container/ChildExtender.h"

#include "runtime/values/Rounding.h"
#include "runtime/values/Twips.h"

#include <QVariant>

namespace zephContainers {

namespace {
enum Axis { L, T, W, H };
const char* const kNames[] = {"zcLeftTwips", "zcTopTwips", "zcWidthTwips", "zcHeightTwips"};

double perPixel(Axis a)
{
    return (a == L || a == W) ? nb::Twips::perPixelX() : nb::Twips::perPixelY();
}

int pixelsOf(const QWidget* w, Axis a)
{
    switch (a) {
    case L: return w->x();
    case T: return w->y();
    case W: return w->width();
    case H: return w->height();
    }
    return 0;
}

int toPixels(double twips, Axis a)
{
    // Clamped before the cast, since converting a double beyond int's range is undefined.
    const double px = nb::Rounding::roundHalfEven(twips / perPixel(a));
    return int(qBound(-1.0e6, px, 1.0e6));
}

double get(const QWidget* w, Axis a)
{
    const QVariant stored = w->property(kNames[a]);
    const int px = pixelsOf(w, a);
    // At 15 twips per pixel a Left of 100 becomes 7 pixels and reads back as 100; once something
    // else moves the widget to 8 pixels, 120 is returned.
    if (stored.isValid() && toPixels(stored.toDouble(), a) == px)
        return stored.toDouble();
    return px * perPixel(a);
}

void remember(QWidget* w, Axis a, double twips)
{
    w->setProperty(kNames[a], twips);
}
} // namespace

double ChildExtender::Left(const QWidget* w) { return get(w, L); }
double ChildExtender::Top(const QWidget* w) { return get(w, T); }
double ChildExtender::Width(const QWidget* w) { return get(w, W); }
double ChildExtender::Height(const QWidget* w) { return get(w, H); }

void ChildExtender::setLeft(QWidget* w, double v) { Move(w, v, Top(w), Width(w), Height(w)); }
void ChildExtender::setTop(QWidget* w, double v) { Move(w, Left(w), v, Width(w), Height(w)); }
void ChildExtender::setWidth(QWidget* w, double v) { Move(w, Left(w), Top(w), v, Height(w)); }
void ChildExtender::setHeight(QWidget* w, double v) { Move(w, Left(w), Top(w), Width(w), v); }

void ChildExtender::Move(QWidget* w, double left, double top, double width, double height)
{
    remember(w, L, left);
    remember(w, T, top);
    // A negative size is kept as 0, to match the geometry set below.
    remember(w, W, qMax(0.0, width));
    remember(w, H, qMax(0.0, height));
    w->setGeometry(toPixels(left, L), toPixels(top, T), qMax(0, toPixels(width, W)), qMax(0, toPixels(height, H)));
}

bool ChildExtender::Visible(const QWidget* w)
{
    return !w->isHidden();
}

void ChildExtender::setVisible(QWidget* w, bool visible)
{
    w->setVisible(visible);
}

} // namespace zephContainers
