#pragma once
#include <cstdint>

namespace nb {

// Whether a mouse button or modifier key is held down right now, asked the
// classic way: 0x8000 (as a 16-bit value) when down, 0 when up.
class AsyncKeyState {
public:
    static constexpr int VkLButton = 1;
    static constexpr int VkRButton = 2;
    static constexpr int VkMButton = 4;
    static constexpr int VkShift = 0x10;
    static constexpr int VkControl = 0x11;
    static constexpr int VkMenu = 0x12;
    static constexpr int16_t Down = int16_t(-32768); // 0x8000

    static int16_t get(int virtualKey);
};

} // namespace nb
