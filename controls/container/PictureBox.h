#pragma once
#include "controls/container/Canvas.h"

#include <QWidget>
#include <cstdint>
#include <functional>

namespace zephContainers {

// The runtime's picture box as the container uses it for its caption bar and
// splitter bars: a borderless child window that keeps its drawing, with a back
// and a fore colour (OLE colours), a font, a tag, a mouse pointer, and its
// mouse and paint events. Scale is twips.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    using MouseHandler = std::function<void(int16_t button, int16_t shift, float x, float y)>;

    explicit PictureBox(QWidget* parent);

    uint32_t BackColor() const { return m_backColor; }
    // Also clears what was drawn, as setting a picture box's back colour does.
    void setBackColor(uint32_t ole);
    uint32_t ForeColor() const { return m_foreColor; }
    void setForeColor(uint32_t ole);
    QFont Font() const { return font(); }
    void setFontObject(const QFont& f);
    QString Tag;
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int pointer);

    double ScaleWidth() const;
    double ScaleHeight() const;
    double TextHeight(const QString& text) const;
    double CurrentX = 0;
    double CurrentY = 0;
    // Prints at CurrentX, CurrentY without a background of its own.
    void Print(const QString& text);
    // The outline of the box between two points given in twips.
    void LineBox(double x1, double y1, double x2, double y2, uint32_t ole);
    Canvas& canvas();
    bool painting() const { return m_painting; }

    MouseHandler onMouseDown;
    MouseHandler onMouseMove;
    MouseHandler onMouseUp;
    std::function<void()> onPaint;

    // Button and Shift values of the classic mouse events.
    static int16_t buttonOf(Qt::MouseButton b);
    static int16_t buttonsOf(Qt::MouseButtons b);
    static int16_t shiftOf(Qt::KeyboardModifiers m);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor color(uint32_t ole) const;
    void mouse(const MouseHandler& handler, int16_t button, QMouseEvent* event);

    Canvas m_canvas;
    uint32_t m_backColor = 0x8000000F;
    uint32_t m_foreColor = 0x80000012;
    int m_mousePointer = 0;
    bool m_painting = false;
};

} // namespace zephContainers
