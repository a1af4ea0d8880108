/*
 * Works in available screen areas, the part of a screen that panels leave free. A rectangle that
 * overlaps some screen passes through unchanged; otherwise the screen with the smallest squared
 * gap is picked and the rectangle is shrunk and clamped into it. Without screens the input comes
 * back as it was.
 */
#include "app/windows/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// Squared distance between two rectangles; 0 when they meet.
qint64 distance(const QRect& a, const QRect& b)
{
    // At most one of the two differences is positive. They are taken in 64 bits so that far-off
    // stored coordinates cannot overflow.
    const qint64 dx = std::max<qint64>({0, qint64(b.left()) - a.right(), qint64(a.left()) - b.right()});
    const qint64 dy = std::max<qint64>({0, qint64(b.top()) - a.bottom(), qint64(a.top()) - b.bottom()});
    return dx * dx + dy * dy;
}

// The available area of the screen nearest to `r`; null without screens.
QRect nearestArea(const QRect& r)
{
    QRect best;
    qint64 bestDistance = -1;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect avail = s->availableGeometry();
        const qint64 d = distance(r, avail);
        if (bestDistance < 0 || d < bestDistance) {
            best = avail;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

void WindowPlacement::centreOnScreen(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    const QSize outer = window->frameGeometry().size();
    window->move(avail.center() - QPoint(outer.width() / 2, outer.height() / 2));
}

QRect WindowPlacement::ontoNearestScreen(const QRect& outer)
{
    for (const QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().intersects(outer))
            return outer;
    return intoNearestScreen(outer);
}

QRect WindowPlacement::intoNearestScreen(const QRect& outer)
{
    const QRect avail = nearestArea(outer);
    if (avail.isNull())
        return outer;
    QRect r(outer.topLeft(), outer.size().boundedTo(avail.size()));
    // right() is inclusive, hence the + 1: an area 0..1919 and a width of 300 allow left edges
    // 0..1620. Shrinking first keeps the upper bound from falling below the lower, which
    // std::clamp requires.
    r.moveLeft(std::clamp(r.left(), avail.left(), avail.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), avail.top(), avail.bottom() + 1 - r.height()));
    return r;
}
