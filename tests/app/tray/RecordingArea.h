#pragma once
#include "platform/tray/NotificationArea.h"

#include <QList>

// A notification area that behaves like the classic shell for one icon
// (adding an existing icon and changing or removing a missing one are
// refused) and records every call.
class RecordingArea : public nb::NotificationArea {
public:
    struct Call {
        uint32_t message;
        nb::NotifyIconData data;
        bool answer;
    };

    bool Shell_NotifyIcon(uint32_t message, const nb::NotifyIconData& data) override
    {
        bool ok = false;
        const bool same = present && data.hWnd && data.hWnd == shown.hWnd && data.uID == shown.uID;
        switch (message) {
        case NIM_ADD:
            ok = !present && data.hWnd;
            if (ok) {
                present = true;
                shown = data;
            }
            break;
        case NIM_MODIFY:
            ok = same;
            if (ok)
                shown = data;
            break;
        case NIM_DELETE:
            ok = same;
            if (ok)
                present = false;
            break;
        }
        calls.append({message, data, ok});
        return ok;
    }

    // The icon has gone from the desktop (the tray host restarted).
    void vanish() { present = false; }

    QList<Call> calls;
    bool present = false;
    nb::NotifyIconData shown;
};
