/*
 * Draws into a kept canvas and copies it to the screen when Qt asks for a paint. Print and LineBox
 * convert twips to pixels, draw on the canvas and schedule a repaint, unless onPaint is running at
 * that moment. Mouse events go to the handler functions with classic button and shift values and a
 * position in twips. canvas() fits the image to the widget first, so drawing goes through it
 * rather than through m_canvas.
 */
#include "controls/container/PictureBox.h"

#include "runtime/values/OleColor.h"
#include "runtime/values/Rounding.h"
#include "runtime/values/Twips.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace zephContainers {

namespace {
Qt::CursorShape cursorOf(int pointer)
{
    switch (pointer) {
    case 1: return Qt::ArrowCursor;
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 5: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    // Numbers without a case, such as 4 or 10, show the arrow.
    default: return Qt::ArrowCursor;
    }
}
} // namespace

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent)
{
    // paintEvent covers the whole widget with the canvas image, so Qt need not erase the
    // background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor PictureBox::color(uint32_t ole) const
{
    return nb::OleColor::translate(ole, palette()).value_or(QColor(Qt::black));
}

Canvas& PictureBox::canvas()
{
    m_canvas.ensureSize(size(), color(m_backColor));
    return m_canvas;
}

void PictureBox::setBackColor(uint32_t ole)
{
    m_backColor = ole;
    canvas().clear(color(ole));
    update();
}

void PictureBox::setForeColor(uint32_t ole)
{
    m_foreColor = ole;
}

void PictureBox::setFontObject(const QFont& f)
{
    setFont(f);
}

void PictureBox::setMousePointer(int pointer)
{
    m_mousePointer = pointer;
    // 0 hands the choice back to Qt, which then shows the parent's cursor.
    if (pointer == 0)
        unsetCursor();
    else
        setCursor(cursorOf(pointer));
}

double PictureBox::ScaleWidth() const
{
    return width() * nb::Twips::perPixelX();
}

double PictureBox::ScaleHeight() const
{
    return height() * nb::Twips::perPixelY();
}

double PictureBox::TextHeight(const QString&) const
{
    // The height comes from the font alone; the text is not looked at, so an empty string is as
    // high as a full line.
    return QFontMetrics(font()).height() * nb::Twips::perPixelY();
}

void PictureBox::Print(const QString& text)
{
    const QPoint at(nb::Twips::toPixelsX(CurrentX), nb::Twips::toPixelsY(CurrentY));
    canvas().text(at, text, font(), color(m_foreColor));
    // CurrentX stays, so a second Print lands one line below the first.
    CurrentY += TextHeight(text);
    // update() from within a paint would schedule the next paint, and so on without end.
    if (!m_painting)
        update();
}

void PictureBox::LineBox(double x1, double y1, double x2, double y2, uint32_t ole)
{
    canvas().box(QPoint(nb::Twips::toPixelsX(x1), nb::Twips::toPixelsY(y1)),
                 QPoint(nb::Twips::toPixelsX(x2), nb::Twips::toPixelsY(y2)), color(ole));
    if (!m_painting)
        update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    // onPaint draws on the canvas, not on the widget, so it runs before the painter below is
    // opened.
    m_painting = true;
    if (onPaint)
        onPaint();
    m_painting = false;
    QPainter p(this);
    p.drawImage(0, 0, canvas().image());
}

int16_t PictureBox::buttonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

int16_t PictureBox::buttonsOf(Qt::MouseButtons b)
{
    // Held buttons add up: left and middle together give 1 | 4 = 5.
    int16_t r = 0;
    if (b & Qt::LeftButton)
        r |= 1;
    if (b & Qt::RightButton)
        r |= 2;
    if (b & Qt::MiddleButton)
        r |= 4;
    return r;
}

int16_t PictureBox::shiftOf(Qt::KeyboardModifiers m)
{
    int16_t r = 0;
    if (m & Qt::ShiftModifier)
        r |= 1;
    if (m & Qt::ControlModifier)
        r |= 2;
    if (m & Qt::AltModifier)
        r |= 4;
    return r;
}

void PictureBox::mouse(const MouseHandler& handler, int16_t button, QMouseEvent* event)
{
    if (!handler)
        return;
    const QPointF p = event->position();
    handler(button, shiftOf(event->modifiers()), float(p.x() * nb::Twips::perPixelX()),
            float(p.y() * nb::Twips::perPixelY()));
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    mouse(onMouseDown, buttonOf(event->button()), event);
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    mouse(onMouseMove, buttonsOf(event->buttons()), event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    mouse(onMouseUp, buttonOf(event->button()), event);
}

} // namespace zephContainers
