/*
 * Keeps the pointer inside a rectangle by filtering mouse moves for the whole application.
 * clipCursor sets or drops the clip; the filter goes in with the first real clip and stays
 * installed, idle while no clip is set. A move outside is swallowed and replaced by one at the
 * point confine gives.
 */
#include "platform/window/PointerClip.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

namespace nb {

PointerClip& PointerClip::instance()
{
    static PointerClip* clip = new PointerClip; // lives as long as the process
    return *clip;
}

void PointerClip::clipCursor(const WinRect* rect)
{
    QRect desktop;
    if (QScreen* s = QGuiApplication::primaryScreen())
        desktop = s->virtualGeometry();
    if (!rect || rect->toQRect().contains(desktop)) {
        m_clip.reset();
        return;
    }
    m_clip = *rect;
    if (!m_installed && qApp) {
        qApp->installEventFilter(this);
        m_installed = true;
    }
}

QPoint PointerClip::confine(const QPoint& g) const
{
    if (!m_clip || m_clip->width() <= 0 || m_clip->height() <= 0)
        return g;
    // Right and bottom lie outside the clip, hence the - 1: with left 100 and right 200, an x of
    // 250 becomes 199.
    return QPoint(qBound(m_clip->left, g.x(), m_clip->right - 1), qBound(m_clip->top, g.y(), m_clip->bottom - 1));
}

bool PointerClip::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_clip || m_resending || event->type() != QEvent::MouseMove || !watched->isWidgetType())
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    const QPoint global = me->globalPosition().toPoint();
    const QPoint inside = confine(global);
    if (inside == global)
        return false;
    auto* w = static_cast<QWidget*>(watched);
    QCursor::setPos(inside);
    QMouseEvent confined(QEvent::MouseMove, QPointF(w->mapFromGlobal(inside)), QPointF(inside), me->button(),
                         me->buttons(), me->modifiers());
    // sendEvent passes through this same application filter, and the flag lets the replacement
    // move through untouched.
    m_resending = true;
    QApplication::sendEvent(w, &confined);
    m_resending = false;
    return true;
}

} // namespace nb
