/*
 * Lays a masked widget over a whole window so that only its border shows and takes the mouse. The
 * constructor hooks the parent's events, and follow refits the geometry and mask whenever the
 * parent is resized. A left press records the edges hit, the pointer position and the window's
 * geometry; later moves compute a new geometry from that record until a release clears the edges.
 * Sizing the parent leads back to follow, so the ring keeps up during the drag.
 */
#include "platform/window/SizingFrame.h"

#include "platform/window/EdgePainter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace nb {

// The window becomes the Qt parent, so it owns the frame and deletes it; it must not be null,
// since its events are filtered at once.
SizingFrame::SizingFrame(QWidget* window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("nbSizingFrame"));
    setMouseTracking(true);
    window->installEventFilter(this);
    follow();
    show();
}

SizingFrame* SizingFrame::of(const QWidget* window)
{
    return window ? window->findChild<SizingFrame*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void SizingFrame::follow()
{
    QWidget* w = parentWidget();
    setGeometry(0, 0, w->width(), w->height());
    const QRegion outer(rect());
    // Cutting the inside out of the mask leaves a 4-pixel ring, so clicks in the middle reach the
    // widgets beneath.
    const QRegion inner(rect().adjusted(Thickness, Thickness, -Thickness, -Thickness));
    setMask(outer.subtracted(inner));
    raise();
}

bool SizingFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        // A new child is stacked on top of its siblings, so the frame has to be raised again. That
        // waits for the event loop because ChildAdded can arrive while the child is still being
        // constructed.
        if (event->type() == QEvent::Resize)
            follow();
        else if (event->type() == QEvent::ChildAdded)
            QTimer::singleShot(0, this, [this]() { raise(); });
    }
    return false;
}

void SizingFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    EdgePainter::drawEdge(p, rect(), EdgePainter::EdgeRaised, EdgePainter::BfRect, palette());
}

int SizingFrame::edgesAt(const QPoint& pos) const
{
    const int grip = 2 * Thickness; // corners are easier to hit
    int e = None;
    // Within the top or bottom strip the left grip is 8 pixels wide instead of 4: the point (6, 2)
    // gives Left here and Top below, and so counts as the corner.
    if (pos.x() < Thickness || (pos.x() < grip && (pos.y() < Thickness || pos.y() >= height() - Thickness)))
        e |= Left;
    if (pos.x() >= width() - Thickness || (pos.x() >= width() - grip && (pos.y() < Thickness || pos.y() >= height() - Thickness)))
        e |= Right;
    if (pos.y() < Thickness || (pos.y() < grip && (pos.x() < Thickness || pos.x() >= width() - Thickness)))
        e |= Top;
    if (pos.y() >= height() - Thickness || (pos.y() >= height() - grip && (pos.x() < Thickness || pos.x() >= width() - Thickness)))
        e |= Bottom;
    return e;
}

void SizingFrame::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_edges = edgesAt(event->position().toPoint());
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressGeometry = parentWidget()->geometry();
}

void SizingFrame::mouseMoveEvent(QMouseEvent* event)
{
    // With no drag under way the move only picks the cursor. Corners are tested before single
    // sides because a corner also has a side bit set.
    if (!(event->buttons() & Qt::LeftButton) || m_edges == None) {
        const int e = edgesAt(event->position().toPoint());
        if ((e & (Left | Top)) == (Left | Top) || (e & (Right | Bottom)) == (Right | Bottom))
            setCursor(Qt::SizeFDiagCursor);
        else if ((e & (Left | Bottom)) == (Left | Bottom) || (e & (Right | Top)) == (Right | Top))
            setCursor(Qt::SizeBDiagCursor);
        else if (e & (Left | Right))
            setCursor(Qt::SizeHorCursor);
        else
            setCursor(Qt::SizeVerCursor);
        return;
    }
    // Measured from the press rather than from the last move, so nothing is lost when the size
    // hits its limit and the pointer comes back. Global coordinates are needed because the frame
    // itself moves with the window.
    const QPoint d = event->globalPosition().toPoint() - m_pressGlobal;
    QRect g = m_pressGeometry;
    // QRect's right is the last column inside, so holding left at right - 9 leaves at least 10
    // pixels. The side opposite the dragged one stays where it is.
    const int minimum = 2 * Thickness + 1;
    if (m_edges & Left)
        g.setLeft(qMin(g.left() + d.x(), g.right() - minimum));
    if (m_edges & Right)
        g.setRight(qMax(g.right() + d.x(), g.left() + minimum));
    if (m_edges & Top)
        g.setTop(qMin(g.top() + d.y(), g.bottom() - minimum));
    if (m_edges & Bottom)
        g.setBottom(qMax(g.bottom() + d.y(), g.top() + minimum));
    parentWidget()->setGeometry(g);
}

void SizingFrame::mouseReleaseEvent(QMouseEvent*)
{
    m_edges = None;
}

} // namespace nb
