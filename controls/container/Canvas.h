#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

class QPainter;

namespace zephContainers {

// What a window's drawing leaves behind: a picture the size of the window
// that keeps what was drawn on it until it is drawn over or cleared, as
// drawing on a window's device context does, plus the pen settings of the
// classic drawing methods. Coordinates are pixels.
class Canvas {
public:
    static constexpr int DrawSolid = 0;
    static constexpr int DrawDot = 2;
    static constexpr int CopyPen = 13;

    // Grows or shrinks to `size`; what was drawn stays, new parts get `fill`.
    void ensureSize(const QSize& size, const QColor& fill);
    void clear(const QColor& fill);
    QImage& image() { return m_image; }
    const QImage& image() const { return m_image; }

    // The outline of a box from (x1, y1) to (x2, y2), centred on those
    // lines with the current width, style and colour.
    void box(const QPoint& p1, const QPoint& p2, const QColor& color);
    void text(const QPoint& at, const QString& text, const QFont& font, const QColor& color);

    int drawStyle = DrawSolid;
    int drawWidth = 1;
    int drawMode = CopyPen;

private:
    QImage m_image;
};

} // namespace zephContainers
