/*
 * Translates between the twips a host works in and the pixels a widget stores. The widget is held
 * by a QPointer, so once it is deleted the getters return 0 or False and the setters do nothing.
 * Only pixels are kept, so a twip value between two pixels does not read back unchanged: at 15
 * twips per pixel, positions read as multiples of 15.
 */
#include "runtime/component/Extender.h"
#include "runtime/values/Rounding.h"
#include "runtime/values/Twips.h"

namespace nb {

namespace {

int toTwipsX(int px) { return static_cast<int>(Rounding::roundHalfEven(Twips::fromPixelsX(px))); }
int toTwipsY(int px) { return static_cast<int>(Rounding::roundHalfEven(Twips::fromPixelsY(px))); }

} // namespace

Extender::Extender(QWidget* control) : m_control(control) {}

int Extender::Left() const { return m_control ? toTwipsX(m_control->x()) : 0; }
int Extender::Top() const { return m_control ? toTwipsY(m_control->y()) : 0; }
int Extender::Width() const { return m_control ? toTwipsX(m_control->width()) : 0; }
int Extender::Height() const { return m_control ? toTwipsY(m_control->height()) : 0; }
// isHidden looks at the control's own state; isVisible would also be false for a shown control
// whose form is still hidden.
bool Extender::Visible() const { return m_control && !m_control->isHidden(); }

void Extender::setLeft(int twips)
{
    if (m_control)
        m_control->move(Twips::toPixelsX(twips), m_control->y());
}

void Extender::setTop(int twips)
{
    if (m_control)
        m_control->move(m_control->x(), Twips::toPixelsY(twips));
}

void Extender::setWidth(int twips)
{
    // A negative width is clamped to 0, and the height stays in pixels, so it picks up no
    // rounding.
    if (m_control)
        m_control->resize(std::max(0, Twips::toPixelsX(twips)), m_control->height());
}

void Extender::setHeight(int twips)
{
    if (m_control)
        m_control->resize(m_control->width(), std::max(0, Twips::toPixelsY(twips)));
}

void Extender::setVisible(bool visible)
{
    if (m_control)
        m_control->setVisible(visible);
}

void Extender::Move(int left, int top, int width, int height)
{
    // One setGeometry call applies position and size together, without the intermediate layouts of
    // four separate setters.
    if (m_control)
        m_control->setGeometry(Twips::toPixelsX(left), Twips::toPixelsY(top), std::max(0, Twips::toPixelsX(width)),
                               std::max(0, Twips::toPixelsY(height)));
}

void Extender::ZOrder(int position)
{
    if (!m_control)
        return;
    // Any position other than 0 sends the control to the back.
    if (position == 0)
        m_control->raise();
    else
        m_control->lower();
}

} // namespace nb
