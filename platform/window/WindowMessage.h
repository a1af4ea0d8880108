#pragma once
#include <cstdint>

namespace nb {

// One message as a window procedure sees it.
struct WindowMessage {
    uint32_t msg = 0;
    int32_t wParam = 0;
    int32_t lParam = 0;
};

} // namespace nb
