#pragma once
#include <cstdint>

namespace nb {

// Mouse message numbers the notification area reports for an icon.
struct MouseMessage {
    static constexpr int32_t WM_MOUSEMOVE = 512;
    static constexpr int32_t WM_LBUTTONDOWN = 513;
    static constexpr int32_t WM_LBUTTONUP = 514;
    static constexpr int32_t WM_LBUTTONDBLCLK = 515;
    static constexpr int32_t WM_RBUTTONDOWN = 516;
    static constexpr int32_t WM_RBUTTONUP = 517;
    static constexpr int32_t WM_RBUTTONDBLCLK = 518;
    static constexpr int32_t WM_MBUTTONDOWN = 519;
    static constexpr int32_t WM_MBUTTONUP = 520;
};

} // namespace nb
