#include "platform/window/AsyncKeyState.h"

#include <QApplication>
#include <QMouseEvent>

namespace nb {

AsyncKeyState& AsyncKeyState::instance()
{
    static AsyncKeyState* state = new AsyncKeyState; // lives as long as the process
    state->watch();
    return *state;
}

void AsyncKeyState::watch()
{
    if (!m_watching && qApp) {
        qApp->installEventFilter(this);
        m_watching = true;
    }
}

bool AsyncKeyState::eventFilter(QObject*, QEvent* event)
{
    // Mouse events reach every widget on their way: the buttons they carry
    // are the freshest state there is, also for synthesised input.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        m_buttons = static_cast<QMouseEvent*>(event)->buttons();
        break;
    default:
        break;
    }
    return false;
}

int16_t AsyncKeyState::get(int vk)
{
    AsyncKeyState& s = instance();
    const Qt::MouseButtons buttons = s.m_buttons | QGuiApplication::mouseButtons();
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
