#pragma once
#include <QString>

class QWidget;

// A window's left and top edge kept in the settings store, section "Setup",
// in twips as decimal text.
class WindowPosition {
public:
    // Moves the window to the stored edges (or the defaults). A stored value
    // that is not a whole number gives the default; one that would put the
    // window's corner on no screen brings the window onto the nearest one.
    static void apply(QWidget* window, const QString& leftKey, const QString& topKey, int defaultLeft,
                      int defaultTop);
    static void store(const QWidget* window, const QString& leftKey, const QString& topKey);
};
