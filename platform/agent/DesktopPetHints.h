#pragma once

class QWidget;

namespace nb {

// Marks a top-level window as a desktop pet for the window manager and the
// compositor: an on-screen display (no frame, no shadow where the compositor
// heeds the type, never focused, kept above) that is neither in the task bar
// nor in the window switcher. Only X11 has these hints; elsewhere nothing is
// done. Call before the window is first shown.
class DesktopPetHints
{
public:
    static void apply(QWidget* window);
};

} // namespace nb
