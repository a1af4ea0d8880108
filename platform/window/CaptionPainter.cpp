/*
 * Paints a window caption in layers: background first, then the optional icon, then the text in
 * what is left. The flags choose each part, and gradientColors() supplies the background colours;
 * without DcGradient only its first colour is used.
 */
#include "platform/window/CaptionPainter.h"

#include "platform/window/SystemColors.h"

#include <QLinearGradient>
#include <QPainter>

namespace nb {

std::pair<QColor, QColor> CaptionPainter::gradientColors(bool active, const QPalette& palette)
{
    const QColor from = SystemColors::color(active ? SystemColors::ActiveCaption : 3, palette);
    QColor to = SystemColors::color(active ? SystemColors::GradientActiveCaption : 28, palette);
    // Equal ends would give a flat fill, so the second is derived from the first at 170 percent
    // brightness.
    if (to == from)
        to = from.lighter(170);
    return {from, to};
}

void CaptionPainter::drawCaption(QPainter& p, const QRect& rect, int flags, const QPalette& palette,
                                 const QString& text, const QIcon& icon)
{
    const bool active = flags & DcActive;
    const auto [from, to] = gradientColors(active, palette);
    if (flags & DcGradient) {
        QLinearGradient g(rect.topLeft(), rect.topRight());
        g.setColorAt(0, from);
        g.setColorAt(1, to);
        p.fillRect(rect, g);
    } else {
        p.fillRect(rect, from);
    }
    int x = rect.left() + 2;
    if ((flags & DcIcon) && !icon.isNull()) {
        // At height 20 the side is 18, so text moves from left + 2 to left + 22; a very low rect
        // gives 0, not a negative size.
        const int side = qMax(0, rect.height() - 2);
        icon.paint(&p, QRect(x, rect.top() + 1, side, side));
        x += side + 2;
    }
    if ((flags & DcText) && !text.isEmpty()) {
        p.setPen(SystemColors::color(active ? SystemColors::CaptionText : 19, palette));
        p.drawText(QRect(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
}

} // namespace nb
