#pragma once
#include "controls/container/MessageHookClient.h"
#include "platform/window/WindowHandle.h"

#include <QByteArray>
#include <cstdint>

// Subscribing clients to single messages of a window of this process. The
// first subscription puts SubclassWndProc in the window's place; all
// bookkeeping lives in the window's own properties:
//   "<hwnd>"              the previous procedure
//   "C<hwnd>"             the attachment count
//   "<hwnd>#<msg>C"       the number of clients of the message
//   "<hwnd>#<msg>#<i>"    client i (1-based, no gaps, in subscription order)
namespace SubclassingService {

constexpr int32_t ErrCantSubclass = 13081;
constexpr int32_t ErrAlreadyHandled = 13082;
constexpr int32_t ErrInvalidWindow = 13083;
constexpr int32_t ErrExternalWindow = 13084;

// Raises nb::RuntimeError 13081..13084 as described in the .cpp.
void AttachMessage(zephContainers::MessageHookClient* client, nb::Hwnd hwnd, int32_t iMsg);
void DetachMessage(zephContainers::MessageHookClient* client, nb::Hwnd hwnd, int32_t iMsg);
int32_t SubclassWndProc(nb::Hwnd hwnd, uint32_t iMsg, int32_t wParam, int32_t lParam);
bool IsWindowLocal(nb::Hwnd hwnd);
[[noreturn]] void RaiseSubclassError(int32_t n);

// The property names, for callers that look at the bookkeeping.
QByteArray ProcName(nb::Hwnd hwnd);
QByteArray CountName(nb::Hwnd hwnd);
QByteArray ClientCountName(nb::Hwnd hwnd, int32_t iMsg);
QByteArray ClientName(nb::Hwnd hwnd, int32_t iMsg, int32_t position);
// "<library file name without extension>.WindowProc"
QString ErrorSource();

} // namespace SubclassingService
