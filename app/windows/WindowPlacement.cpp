/*
 * Centres a window by its frame size within the screen's available area, and leaves it where it is
 * when no screen exists.
 */
#include "app/windows/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void WindowPlacement::centreOnScreen(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    const QSize outer = window->frameGeometry().size();
    window->move(avail.center() - QPoint(outer.width() / 2, outer.height() / 2));
}
