/*
 * Supplies the numbers MessageTranslator puts into a WindowMessage and the helpers that pack two
 * 16-bit values into one parameter and take them out again. For each mouse button the down, up and
 * double-click numbers must stay consecutive, because the translator adds 1 or 2 to the down
 * number.
 */
#pragma once
#include <cstdint>

namespace nb {

// Message numbers and word packing of the classic window protocol, as the
// subclassing clients expect them.
struct WindowMessages {
    static constexpr uint32_t Destroy = 0x0002;
    static constexpr uint32_t Move = 0x0003;
    static constexpr uint32_t Size = 0x0005;
    static constexpr uint32_t SetFocus = 0x0007;
    static constexpr uint32_t KillFocus = 0x0008;
    static constexpr uint32_t Enable = 0x000A;
    static constexpr uint32_t Paint = 0x000F;
    static constexpr uint32_t Close = 0x0010;
    static constexpr uint32_t ShowWindow = 0x0018;
    static constexpr uint32_t KeyDown = 0x0100;
    static constexpr uint32_t KeyUp = 0x0101;
    static constexpr uint32_t Char = 0x0102;
    static constexpr uint32_t MouseMove = 0x0200;
    static constexpr uint32_t LButtonDown = 0x0201;
    static constexpr uint32_t LButtonUp = 0x0202;
    static constexpr uint32_t LButtonDblClk = 0x0203;
    static constexpr uint32_t RButtonDown = 0x0204;
    static constexpr uint32_t RButtonUp = 0x0205;
    static constexpr uint32_t RButtonDblClk = 0x0206;
    static constexpr uint32_t MButtonDown = 0x0207;
    static constexpr uint32_t MButtonUp = 0x0208;
    static constexpr uint32_t MButtonDblClk = 0x0209;
    static constexpr uint32_t MouseWheel = 0x020A;

    // WM_SIZE kinds.
    static constexpr int32_t SizeRestored = 0;
    static constexpr int32_t SizeMinimized = 1;
    static constexpr int32_t SizeMaximized = 2;

    // Mouse key flags in wParam.
    static constexpr int32_t MkLButton = 0x0001;
    static constexpr int32_t MkRButton = 0x0002;
    static constexpr int32_t MkShift = 0x0004;
    static constexpr int32_t MkControl = 0x0008;
    static constexpr int32_t MkMButton = 0x0010;

    // Each half is cut to 16 bits first; otherwise the sign bits of a negative low value would
    // overwrite the high half. makeLong(-1, 2) gives 0x0002FFFF. Values beyond 16 bits wrap: 70000
    // is stored as 4464.
    static constexpr int32_t makeLong(int low, int high)
    {
        return int32_t((uint32_t(uint16_t(low))) | (uint32_t(uint16_t(high)) << 16));
    }
    // The result is signed, so coordinates left of or above the origin survive: a low word of
    // 0xFFFF reads as -1.
    static constexpr int16_t lowWord(int32_t v) { return int16_t(uint32_t(v) & 0xFFFF); }
    static constexpr int16_t highWord(int32_t v) { return int16_t((uint32_t(v) >> 16) & 0xFFFF); }
};

} // namespace nb
