#pragma once
#include "platform/tray/NotifyIconData.h"
#include <cstdint>

namespace nb {

// The desktop's notification area as the icon class sees it: one call with a
// command and a record. The answer tells whether the area accepted the call
// (adding an icon that exists, or changing one that does not, is refused).
// Mouse actions on an icon reach the record's window as its callback message:
// for WM_MOUSEMOVE (512) a mouse-move event whose x is the mouse message number
// (513..518), as the classic shell does.
class NotificationArea {
public:
    static constexpr uint32_t NIM_ADD = 0;
    static constexpr uint32_t NIM_MODIFY = 1;
    static constexpr uint32_t NIM_DELETE = 2;

    virtual ~NotificationArea() = default;
    virtual bool Shell_NotifyIcon(uint32_t message, const NotifyIconData& data) = 0;

    // The desktop's own notification area (lives as long as the application).
    static NotificationArea& desktop();
};

} // namespace nb
