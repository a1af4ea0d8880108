#pragma once
#include "platform/window/WindowHandle.h"
#include "platform/window/WindowMessage.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <functional>

class QEvent;

namespace nb {

using WindowProcedure = std::function<int32_t(Hwnd hwnd, uint32_t msg, int32_t wParam, int32_t lParam)>;

// Replaceable window procedures. Every procedure is known by a nonzero 32-bit
// number, so it can be stored in a window property and called later. Each
// window starts with its own procedure, which is the widget's own handling of
// the Qt event being delivered. Once another procedure is installed, the
// window's translated events go to it instead; it decides whether (and when)
// the own procedure runs by calling callWindowProc with the previous number.
class WindowProcedures : public QObject {
    Q_OBJECT
public:
    static WindowProcedures& instance();

    int32_t registerProcedure(WindowProcedure procedure);
    void unregisterProcedure(int32_t id);

    // The window's current procedure; 0 when the handle is not a local window.
    int32_t windowProcedure(Hwnd hwnd);
    // The widget's own handling of the window.
    int32_t ownProcedure(Hwnd hwnd);
    // Installs `procedure`; returns the previous one, or 0 when the handle is
    // not a window of this process or the procedure is unknown.
    int32_t setWindowProcedure(Hwnd hwnd, int32_t procedure);

    // Runs procedure `id` for the message; 0 for an unknown procedure.
    int32_t callWindowProc(int32_t id, Hwnd hwnd, uint32_t msg, int32_t wParam, int32_t lParam);
    // Sends a message straight to the window's current procedure. Its own
    // procedure does nothing with messages that did not come from Qt.
    int32_t sendMessage(Hwnd hwnd, uint32_t msg, int32_t wParam, int32_t lParam);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowProcedures();
    struct WindowState {
        int32_t own = 0;
        int32_t current = 0;
        bool filtered = false;
    };
    struct Delivery {
        Hwnd hwnd;
        uint32_t msg;
        QEvent* event;
        bool delivered;
    };
    WindowState* state(Hwnd hwnd);
    int32_t runOwn(Hwnd hwnd, uint32_t msg);

    QHash<int32_t, WindowProcedure> m_procedures;
    QHash<Hwnd, WindowState> m_windows;
    QList<Delivery> m_deliveries;
    int32_t m_nextId = 0x00400000;
};

} // namespace nb
