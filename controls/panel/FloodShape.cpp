/*
 * Keeps its rectangle in twips and its colour as an OLE number, converting to pixels at each
 * geometry change and to a QColor at each paint.
 */
#include "controls/panel/FloodShape.h"
#include "runtime/values/OleColor.h"
#include "runtime/values/Twips.h"
#include <QPainter>

FloodShape::FloodShape(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FloodShape::setFillColor(uint32_t oleColor)
{
    m_oleColor = oleColor;
    update();
}

void FloodShape::setGeometryTwips(double left, double top, double width, double height)
{
    // The unrounded twips are stored so that changing one side later reuses the exact other three,
    // not values rounded to pixels.
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    setGeometry(nb::Twips::toPixelsX(left), nb::Twips::toPixelsY(top), std::max(0, nb::Twips::toPixelsX(width)),
                std::max(0, nb::Twips::toPixelsY(height)));
}

void FloodShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A value that names no colour draws black, as everywhere in the panel.
    p.fillRect(rect(), nb::OleColor::translate(m_oleColor, palette()).value_or(QColor(Qt::black)));
}
