/*
 * Keeps a label's position and size in twips and derives its pixel geometry from them in place(),
 * which the geometry setters all end in. With auto size on, place() first replaces the stored
 * width and height with the measured text, so sizes set by hand don't last.
 */
#include "controls/panel/PanelLabel.h"
#include "runtime/values/Twips.h"
#include <QEvent>
#include <algorithm>
#include <QFontMetrics>

PanelLabel::PanelLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setMargin(0);
    setIndent(0);
    // Auto size is still off here, so nothing is placed until a geometry setter or setAutoSize is
    // called.
    QLabel::setText(text);
}

void PanelLabel::setLeftTwips(double v)
{
    m_left = v;
    place();
}

void PanelLabel::setTopTwips(double v)
{
    m_top = v;
    place();
}

void PanelLabel::setWidthTwips(double v)
{
    m_width = v;
    place();
}

void PanelLabel::setHeightTwips(double v)
{
    m_height = v;
    place();
}

void PanelLabel::setGeometryTwips(double left, double top, double width, double height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    place();
}

void PanelLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // A new font changes the measured text, and only an auto-sized label depends on that.
    if (event->type() == QEvent::FontChange && m_autoSize)
        place();
}

void PanelLabel::setAutoSize(bool on)
{
    m_autoSize = on;
    place();
}

// QLabel::setText is not virtual, so a call through a QLabel pointer skips the resizing.
void PanelLabel::setText(const QString& text)
{
    QLabel::setText(text);
    if (m_autoSize)
        place();
}

void PanelLabel::setTextColor(const QColor& c)
{
    QPalette pal = palette();
    // Setting the active group alone would leave a disabled label in the greyed colour.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::WindowText, c);
        pal.setColor(group, QPalette::Text, c);
    }
    setPalette(pal);
}

void PanelLabel::setBackColor(const QColor& c)
{
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Window, c);
    setPalette(pal);
}

void PanelLabel::setOpaque(bool on) { setAutoFillBackground(on); }

void PanelLabel::place()
{
    if (m_autoSize) {
        // The label's own measure: the text's ink can reach past its
        // advance by a pixel, which the advance alone would cut.
        const QFontMetrics fm(font());
        const QSize hint = sizeHint();
        // An advance of 40 pixels with a hint of 41 gives 41.
        m_width = nb::Twips::fromPixelsX(std::max(fm.horizontalAdvance(text()), hint.width()));
        m_height = nb::Twips::fromPixelsY(std::max(fm.height(), hint.height()));
    }
    // Negative sizes are clamped for the widget only; the stored twips keep their value.
    setGeometry(nb::Twips::toPixelsX(m_left), nb::Twips::toPixelsY(m_top),
                std::max(0, nb::Twips::toPixelsX(m_width)), std::max(0, nb::Twips::toPixelsY(m_height)));
}
