#pragma once
#include <cstdint>

namespace nb {

// A window handle: a 32-bit number that names one widget for the life of the
// process. 0 is never a window. Handles are not reused, so a stale one stays
// invalid instead of naming somebody else's widget.
using Hwnd = int32_t;

} // namespace nb
