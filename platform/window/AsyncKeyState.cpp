#include "platform/window/AsyncKeyState.h"

#include <QGuiApplication>

namespace nb {

int16_t AsyncKeyState::get(int vk)
{
    // The application's own button state follows every press and release it
    // is told about, synthesised input included.
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    bool down = false;
    switch (vk) {
    case VkLButton: down = buttons & Qt::LeftButton; break;
    case VkRButton: down = buttons & Qt::RightButton; break;
    case VkMButton: down = buttons & Qt::MiddleButton; break;
    case VkShift: down = mods & Qt::ShiftModifier; break;
    case VkControl: down = mods & Qt::ControlModifier; break;
    case VkMenu: down = mods & Qt::AltModifier; break;
    default: break;
    }
    return down ? Down : 0;
}

} // namespace nb
