#pragma once

class QWidget;

// Where the program's small windows open.
class WindowPlacement {
public:
    // Centres the window (its outer frame) on the screen it is on, or the
    // primary screen.
    static void centreOnScreen(QWidget* window);
};
