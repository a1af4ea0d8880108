#pragma once
#include <QColor>
#include <QPalette>
#include <cstdint>

namespace nb {

// System colours by index, as the desktop's palette gives them.
class SystemColors {
public:
    static constexpr int ActiveCaption = 2;
    static constexpr int WindowFrame = 6;
    static constexpr int Window = 5;
    static constexpr int CaptionText = 9;
    static constexpr int ButtonFace = 15;
    static constexpr int ButtonShadow = 16;
    static constexpr int ButtonHighlight = 20;
    static constexpr int DarkShadow3D = 21;
    static constexpr int Light3D = 22;
    static constexpr int GradientActiveCaption = 27;

    static QColor color(int index, const QPalette& palette);
    static QColor color(int index);
    // The colour as 0x00BBGGRR, the way GetSysColor answers.
    static uint32_t sysColor(int index);
};

} // namespace nb
