#pragma once
#include <QPixmap>
#include <QPoint>
#include <QRegion>
#include <QWidget>

namespace nb {

// The character's own window: frameless, per-pixel translucent, above other
// windows, without a shadow, not in the taskbar or the window switcher and
// never focused. Only the character's visible pixels take the mouse; a left
// drag moves the window.
class CharacterWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CharacterWindow(QWidget* parent = nullptr);

    void setPicture(const QPixmap& pixmap, const QRegion& region);
    bool hits(const QPoint& local) const;
    // The visible pixels of the current picture, in window coordinates.
    const QRegion& shape() const { return m_region; }

signals:
    void dragged(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint global);
    void doubleClicked(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint global);
    void menuRequested(QPoint global);
    void moved();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    QPixmap m_pixmap;
    QRegion m_region;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_grab;      // pointer offset from the top-left corner
    QPoint m_pressAt;   // global
};

} // namespace nb
