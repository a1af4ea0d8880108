/*
 * Shows a picture prepared elsewhere and turns mouse input on it into signals. The region handed
 * over with the picture serves as window mask, hit test and outline for others, so the two must
 * always be set together. A left press arms a drag, movement past the system's drag distance
 * starts it, and the release reports it; a press without such movement reports nothing.
 */
#include "platform/agent/CharacterWindow.h"

#include "platform/agent/DesktopPetHints.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

namespace nb {

CharacterWindow::CharacterWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("CharacterWindow"));
}

void CharacterWindow::showEvent(QShowEvent* e)
{
    // Each time before it is mapped: the window manager reads the hints then.
    DesktopPetHints::apply(this);
    QWidget::showEvent(e);
}

void CharacterWindow::setPicture(const QPixmap& pixmap, const QRegion& region)
{
    // Compared before m_region is overwritten. Successive frames with one outline then skip
    // setMask(). An empty region would remove the mask in Qt, so a single pixel stands in for it.
    const bool sameShape = region == m_region;
    m_pixmap = pixmap;
    m_region = region;
    // The window's shape follows the character, so clicks beside it reach
    // whatever lies beneath.
    // (The offscreen platform has no window shapes; hits() still applies.)
    if (!sameShape && QGuiApplication::platformName() != QLatin1String("offscreen"))
        setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
    update();
}

bool CharacterWindow::hits(const QPoint& local) const
{
    return m_region.contains(local);
}

void CharacterWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Source mode replaces the old pixels; painting transparency over them would leave the
    // previous picture showing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawPixmap(0, 0, m_pixmap);
}

void CharacterWindow::mousePressEvent(QMouseEvent* e)
{
    if (!hits(e->position().toPoint())) {
        e->ignore();
        return;
    }
    if (e->button() == Qt::LeftButton) {
        m_pressed = true;
        m_dragging = false;
        // Kept so the grabbed point stays under the pointer: grabbed at (30, 40), with the pointer
        // now at (500, 300), the window goes to (470, 260).
        m_grab = e->position().toPoint();
        m_pressAt = e->globalPosition().toPoint();
    } else if (e->button() == Qt::RightButton) {
        emit menuRequested(e->globalPosition().toPoint());
    }
}

void CharacterWindow::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_pressed)
        return;
    const QPoint global = e->globalPosition().toPoint();
    // The distance is tested until the drag starts; afterwards small movements near the starting
    // point count as well.
    if (!m_dragging && (global - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragging = true;
    move(global - m_grab);
}

void CharacterWindow::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        emit dragged(e->button(), e->modifiers(), e->globalPosition().toPoint());
    }
}

void CharacterWindow::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (!hits(e->position().toPoint()))
        return;
    // Disarms the drag, so the release that follows a double click is not taken for the end of
    // one.
    m_pressed = false;
    emit doubleClicked(e->button(), e->modifiers(), e->globalPosition().toPoint());
}

void CharacterWindow::moveEvent(QMoveEvent*)
{
    emit moved();
}

} // namespace nb
