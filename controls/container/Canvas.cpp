/*
 * Keeps a window's drawing in a premultiplied ARGB image that outlives single paints. The owner
 * sizes it with ensureSize before drawing; box and text do nothing while there is no image.
 */
#include "controls/container/Canvas.h"

#include <QFontMetrics>
#include <QPainter>

namespace zephContainers {

void Canvas::ensureSize(const QSize& size, const QColor& fill)
{
    // A null image cannot be painted on, so a zero or negative side becomes 1: 0 x 20 gives 1 x
    // 20.
    const QSize s(qMax(1, size.width()), qMax(1, size.height()));
    if (m_image.size() == s)
        return;
    QImage next(s, QImage::Format_ARGB32_Premultiplied);
    next.fill(fill);
    if (!m_image.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, m_image);
    }
    m_image = next;
}

void Canvas::clear(const QColor& fill)
{
    if (!m_image.isNull())
        m_image.fill(fill);
}

void Canvas::box(const QPoint& p1, const QPoint& p2, const QColor& color)
{
    if (m_image.isNull())
        return;
    QPainter p(&m_image);
    QPen pen(color);
    pen.setWidth(qMax(1, drawWidth));
    pen.setStyle(drawStyle == DrawDot ? Qt::DotLine : Qt::SolidLine);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(QPointF(p1), QPointF(p2)).normalized());
}

void Canvas::text(const QPoint& at, const QString& s, const QFont& font, const QColor& color)
{
    if (m_image.isNull())
        return;
    QPainter p(&m_image);
    p.setFont(font);
    p.setPen(color);
    // drawText takes the baseline, so the ascent turns `at` into the top left corner.
    p.drawText(at.x(), at.y() + QFontMetrics(font).ascent(), s);
}

} // namespace zephContainers
