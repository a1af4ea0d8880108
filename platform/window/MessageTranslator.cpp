/*
 * Maps one Qt event to at most one classic message and leaves delivery to the caller,
 * WindowProcedures::eventFilter. translate switches on the event type, casts to the matching event
 * class and packs positions, sizes and key flags into the two 32-bit parameters; mouse buttons and
 * moves go through mouseMessage, keys through virtualKey. Nothing is stored between calls. An
 * empty answer lets the event carry on to the widget as usual, so a case added here also puts that
 * event in the hands of replaced procedures.
 */
#include "platform/window/MessageTranslator.h"

#include "platform/window/WindowMessages.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>
#include <QWidget>

namespace nb {

namespace {
using M = WindowMessages;

// Combines the held buttons and modifiers into the key flags: left button plus Ctrl gives 0x0001 |
// 0x0008 = 0x0009. Other buttons and modifiers, such as Alt, are dropped.
int32_t mouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    int32_t k = 0;
    if (buttons & Qt::LeftButton)
        k |= M::MkLButton;
    if (buttons & Qt::RightButton)
        k |= M::MkRButton;
    if (buttons & Qt::MiddleButton)
        k |= M::MkMButton;
    if (mods & Qt::ShiftModifier)
        k |= M::MkShift;
    if (mods & Qt::ControlModifier)
        k |= M::MkControl;
    return k;
}

std::optional<WindowMessage> mouseMessage(const QMouseEvent* me)
{
    // Stays 0 for a move, where no button caused the event, and for buttons without a message
    // here; presses, releases and double clicks then answer nullopt.
    uint32_t base = 0;
    switch (me->button()) {
    case Qt::LeftButton: base = M::LButtonDown; break;
    case Qt::RightButton: base = M::RButtonDown; break;
    case Qt::MiddleButton: base = M::MButtonDown; break;
    default: break;
    }
    const QPoint p = me->position().toPoint();
    const int32_t l = M::makeLong(p.x(), p.y());
    // Qt's buttons() is the state after the event, so a press includes its own button and a
    // release no longer does.
    const int32_t w = mouseKeys(me->buttons(), me->modifiers());
    switch (me->type()) {
    case QEvent::MouseMove:
        return WindowMessage{M::MouseMove, w, l};
    case QEvent::MouseButtonPress:
        if (!base)
            return std::nullopt;
        return WindowMessage{base, w, l};
    case QEvent::MouseButtonRelease:
        if (!base)
            return std::nullopt;
        // The up and double-click numbers follow the down number directly: releasing the right
        // button gives 0x0204 + 1 = 0x0205, and double-clicking it gives 0x0206.
        return WindowMessage{base + 1, w, l};
    case QEvent::MouseButtonDblClick:
        if (!base)
            return std::nullopt;
        return WindowMessage{base + 2, w, l};
    default:
        return std::nullopt;
    }
}
} // namespace

int32_t MessageTranslator::virtualKey(int k)
{
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return k; // same codes as the ASCII capitals
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return k;
    // Qt numbers the function keys consecutively, so an offset is enough: F5 becomes 0x70 + 4 =
    // 0x74.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 0x70 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
    }
}

std::optional<WindowMessage> MessageTranslator::translate(const QWidget* widget, const QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize: {
        const auto* re = static_cast<const QResizeEvent*>(event);
        // A child widget keeps this kind; only a top-level window is asked whether it is minimized
        // or maximized.
        int32_t kind = M::SizeRestored;
        if (widget->isWindow() && widget->isMinimized())
            kind = M::SizeMinimized;
        else if (widget->isWindow() && widget->isMaximized())
            kind = M::SizeMaximized;
        return WindowMessage{M::Size, kind, M::makeLong(re->size().width(), re->size().height())};
    }
    case QEvent::Move:
        return WindowMessage{M::Move, 0, M::makeLong(widget->x(), widget->y())};
    case QEvent::Paint:
        return WindowMessage{M::Paint, 0, 0};
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return mouseMessage(static_cast<const QMouseEvent*>(event));
    case QEvent::Wheel: {
        const auto* we = static_cast<const QWheelEvent*>(event);
        // The wheel message carries the position in screen coordinates, unlike the button and move
        // messages, whose position is relative to the widget.
        const QPoint g = we->globalPosition().toPoint();
        const int32_t keys = mouseKeys(we->buttons(), we->modifiers());
        // The key flags go in the low word and the signed wheel delta in the high one: -120 is
        // stored as 0xFF88, and highWord turns it back into -120.
        return WindowMessage{M::MouseWheel, M::makeLong(keys, we->angleDelta().y()), M::makeLong(g.x(), g.y())};
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* ke = static_cast<const QKeyEvent*>(event);
        const int32_t vk = virtualKey(ke->key());
        // A key without a virtual-key code makes no message, so the widget gets the Qt event
        // directly.
        if (!vk)
            return std::nullopt;
        return WindowMessage{event->type() == QEvent::KeyPress ? M::KeyDown : M::KeyUp, vk, 1};
    }
    case QEvent::Show:
        return WindowMessage{M::ShowWindow, 1, 0};
    case QEvent::Hide:
        return WindowMessage{M::ShowWindow, 0, 0};
    case QEvent::FocusIn:
        return WindowMessage{M::SetFocus, 0, 0};
    case QEvent::FocusOut:
        return WindowMessage{M::KillFocus, 0, 0};
    case QEvent::Close:
        return WindowMessage{M::Close, 0, 0};
    case QEvent::EnabledChange:
        return WindowMessage{M::Enable, widget->isEnabled() ? 1 : 0, 0};
    default:
        return std::nullopt;
    }
}

} // namespace nb
