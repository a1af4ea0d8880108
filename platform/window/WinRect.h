#pragma once
#include <QRect>
#include <cstdint>

namespace nb {

// A rectangle the classic way: right and bottom lie just outside it.
struct WinRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    QRect toQRect() const { return QRect(left, top, width(), height()); }
    static WinRect fromQRect(const QRect& r) { return WinRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
    bool operator==(const WinRect&) const = default;
};

} // namespace nb
