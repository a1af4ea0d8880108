/*
 * Converts each value by the DPI of its own axis; at 96 DPI a width of 1500 becomes 100 pixels.
 */
#include "runtime/forms/TwipsGeometry.h"

#include "runtime/values/Twips.h"

#include <QWidget>

namespace nb {

void placeTwips(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(Twips::toPixelsX(left), Twips::toPixelsY(top), Twips::toPixelsX(width),
                        Twips::toPixelsY(height));
}

} // namespace nb
