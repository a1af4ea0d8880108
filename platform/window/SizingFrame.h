#pragma once
#include <QPointer>
#include <QWidget>

namespace nb {

// The thick sizing frame of a child window: a ring along the window's edges,
// kept above the window's other children, that sizes the window when dragged.
// The window keeps its position, size and client area when it comes or goes.
class SizingFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int Thickness = 4;

    explicit SizingFrame(QWidget* window);
    static SizingFrame* of(const QWidget* window);
    // Takes the window's current size. A replaced window procedure may keep
    // the window's resize to itself, so the procedure layer calls this too.
    void follow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum Edge { None = 0, Left = 1, Top = 2, Right = 4, Bottom = 8 };
    int edgesAt(const QPoint& pos) const;

    int m_edges = None;
    QPoint m_pressGlobal;
    QRect m_pressGeometry;
};

} // namespace nb
