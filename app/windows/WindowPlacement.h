#pragma once
#include <QRect>

class QWidget;

// Where the program's small windows open.
class WindowPlacement {
public:
    // Centres the window (its outer frame) on the screen it is on, or the
    // primary screen.
    static void centreOnScreen(QWidget* window);

    // A stored window (outer frame) that no screen shows any part of (a
    // screen since removed, a far-off value) comes back onto the nearest
    // screen, shrunk to it when larger; one that some screen shows stays.
    static QRect ontoNearestScreen(const QRect& outer);
    // The window moved (and shrunk, when larger) into the screen nearest to it.
    static QRect intoNearestScreen(const QRect& outer);
};
