#pragma once
#include "platform/window/WindowMessage.h"

#include <optional>

class QEvent;
class QWidget;

namespace nb {

// Turns the Qt events a widget receives into the classic messages: size,
// move, paint, mouse buttons and moves, wheel, keys, show/hide, focus, close
// and enable. Events with no such message stay Qt's business (nullopt).
class MessageTranslator {
public:
    static std::optional<WindowMessage> translate(const QWidget* widget, const QEvent* event);
    // The virtual-key code of a Qt key (0 when there is none).
    static int32_t virtualKey(int qtKey);
};

} // namespace nb
