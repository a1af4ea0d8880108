/*
 * Paints a text over a two-colour gradient. The setters only store values and schedule a repaint;
 * colours are translated against the current palette at each paint.
 */
#include "app/windows/GradientBanner.h"

#include "runtime/values/OleColor.h"

#include <QLinearGradient>
#include <QPainter>

GradientBanner::GradientBanner(QWidget* parent)
    : QWidget(parent)
{
}

void GradientBanner::setText(const QString& text)
{
    m_text = text;
    update();
}

void GradientBanner::setColors(uint32_t startColour, uint32_t endColour, uint32_t textColour)
{
    m_start = startColour;
    m_end = endColour;
    m_textColour = textColour;
    update();
}

void GradientBanner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().topRight());
    // A colour that cannot be translated falls back to the palette's highlight at the left edge
    // and to white at the right.
    g.setColorAt(0, nb::OleColor::translate(m_start, palette()).value_or(palette().color(QPalette::Highlight)));
    g.setColorAt(1, nb::OleColor::translate(m_end, palette()).value_or(Qt::white));
    p.fillRect(rect(), g);
    p.setPen(nb::OleColor::translate(m_textColour, palette()).value_or(palette().color(QPalette::WindowText)));
    p.setFont(font());
    p.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}
