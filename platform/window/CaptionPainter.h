#pragma once
#include <QIcon>
#include <QPalette>
#include <QRect>
#include <QString>
#include <utility>

class QPainter;

namespace nb {

// A title-bar strip: the active or inactive caption colour, optionally as a
// left-to-right gradient, with an optional icon and text.
class CaptionPainter {
public:
    static constexpr int DcActive = 0x0001;
    static constexpr int DcSmallCap = 0x0002;
    static constexpr int DcIcon = 0x0004;
    static constexpr int DcText = 0x0008;
    static constexpr int DcGradient = 0x0020;

    static void drawCaption(QPainter& painter, const QRect& rect, int flags, const QPalette& palette,
                            const QString& text = QString(), const QIcon& icon = QIcon());
    // The two ends of the gradient; the right one is lighter when the desktop
    // gives both the same colour, so the bar still shows its gradient.
    static std::pair<QColor, QColor> gradientColors(bool active, const QPalette& palette);
};

} // namespace nb
