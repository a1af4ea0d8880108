#pragma once
#include <QWidget>

namespace zephContainers {

// Position and size of a child window in twips of its parent, the way the
// host's extender offers them to the layout. The window itself lives in
// whole pixels; the twips last set are remembered and read back as long as
// the window still has the pixel geometry they gave, so a layout sees its
// own numbers again, and a window that refused a size shows its real one.
class ChildExtender {
public:
    static double Left(const QWidget* w);
    static double Top(const QWidget* w);
    static double Width(const QWidget* w);
    static double Height(const QWidget* w);
    static void setLeft(QWidget* w, double twips);
    static void setTop(QWidget* w, double twips);
    static void setWidth(QWidget* w, double twips);
    static void setHeight(QWidget* w, double twips);
    // All four in one move.
    static void Move(QWidget* w, double left, double top, double width, double height);

    // Visible as the host sees it: what the program asked for, also while
    // the parent itself is hidden.
    static bool Visible(const QWidget* w);
    static void setVisible(QWidget* w, bool visible);
};

} // namespace zephContainers
