#pragma once
#include "platform/window/WindowHandle.h"

#include <cstdint>

namespace nb {

// The style word of a window. Visibility, child and disabled bits come from
// the widget; the others are kept with it. A changed frame takes effect when
// applyFrame runs (SetWindowPos with the frame-changed flag does that).
class WindowStyle {
public:
    static constexpr int32_t Child = 0x40000000;
    static constexpr int32_t Visible = 0x10000000;
    static constexpr int32_t Disabled = 0x08000000;
    static constexpr int32_t Border = 0x00800000;
    static constexpr int32_t ThickFrame = 0x00040000;

    // 0 when the handle is not a window of this process.
    static int32_t style(Hwnd hwnd);
    // Returns the previous style word, 0 on failure.
    static int32_t setStyle(Hwnd hwnd, int32_t style);
    // Puts on or takes off the sizing frame the style asks for.
    static void applyFrame(Hwnd hwnd);
};

} // namespace nb
