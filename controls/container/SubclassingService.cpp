#include "controls/container/SubclassingService.h"

#include "platform/window/WindowProcedures.h"
#include "platform/window/WindowTable.h"
#include "runtime/values/RuntimeError.h"

#include <QFileInfo>
#include <dlfcn.h>

namespace SubclassingService {

using nb::Hwnd;
using nb::WindowProcedures;
using nb::WindowTable;
using zephContainers::MessageHookClient;

namespace {
int32_t subclassProcedure()
{
    // Registered once and shared by the subclassed windows; SubclassWndProc tells them apart by
    // hwnd.
    static const int32_t id = WindowProcedures::instance().registerProcedure(
        [](Hwnd hwnd, uint32_t msg, int32_t w, int32_t l) { return SubclassWndProc(hwnd, msg, w, l); });
    return id;
}

int32_t callPrevious(int32_t previous, Hwnd hwnd, uint32_t iMsg, int32_t wParam, int32_t lParam)
{
    return WindowProcedures::instance().callWindowProc(previous, hwnd, iMsg, wParam, lParam);
}
} // namespace

QByteArray ProcName(Hwnd hwnd)
{
    return QByteArray::number(hwnd);
}

QByteArray CountName(Hwnd hwnd)
{
    return "C" + QByteArray::number(hwnd);
}

QByteArray ClientCountName(Hwnd hwnd, int32_t iMsg)
{
    return QByteArray::number(hwnd) + "#" + QByteArray::number(iMsg) + "C";
}

QByteArray ClientName(Hwnd hwnd, int32_t iMsg, int32_t position)
{
    return QByteArray::number(hwnd) + "#" + QByteArray::number(iMsg) + "#" + QByteArray::number(position);
}

QString ErrorSource()
{
    // The library file this code was loaded from: libzephcase.so gives
    // "zephcase". Linked into a program instead, the library's own name.
    static const QString source = [] {
        QString name = QStringLiteral("zephcase");
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&subclassProcedure), &info) && info.dli_fname) {
            const QString base = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).baseName();
            if (base.startsWith(QLatin1String("lib")) && base.size() > 3)
                name = base.mid(3);
        }
        return name + QStringLiteral(".WindowProc");
    }();
    return source;
}

void RaiseSubclassError(int32_t n)
{
    QString description;
    switch (n) {
    case ErrCantSubclass: description = QStringLiteral("Can't subclass window"); break;
    case ErrAlreadyHandled: description = QStringLiteral("Message already handled by another class"); break;
    case ErrInvalidWindow: description = QStringLiteral("Invalid window"); break;
    case ErrExternalWindow: description = QStringLiteral("Can't modify external window"); break;
    default: break;
    }
    // Throws, so code after a call is not reached. 13082 is raised as ObjectErrorBase + 13082; a
    // number without a case gets an empty description.
    throw nb::RuntimeError(nb::RuntimeError::ObjectErrorBase + n, ErrorSource(), description);
}

bool IsWindowLocal(Hwnd hwnd)
{
    return WindowTable::instance().processId(hwnd) == WindowTable::currentProcessId();
}

void AttachMessage(MessageHookClient* client, Hwnd hwnd, int32_t iMsg)
{
    auto& table = WindowTable::instance();
    if (!table.isWindow(hwnd))
        RaiseSubclassError(ErrInvalidWindow);
    if (!IsWindowLocal(hwnd))
        RaiseSubclassError(ErrExternalWindow);

    // The count is kept per window, not per message, and decides about the swap: a window
    // subscribed for two messages is subclassed once.
    const int32_t count = table.getProp(hwnd, CountName(hwnd));
    if (count != 0) {
        table.setProp(hwnd, CountName(hwnd), count + 1);
    } else {
        const int32_t previous = WindowProcedures::instance().setWindowProcedure(hwnd, subclassProcedure());
        if (previous == 0)
            RaiseSubclassError(ErrCantSubclass);
        // callPrevious reads this property, so it has to hold the old procedure before a message
        // is passed on.
        table.setProp(hwnd, ProcName(hwnd), previous);
        table.setProp(hwnd, CountName(hwnd), 1);
    }

    // A null client is entered as 0. SubclassWndProc finds no object for it and calls the previous
    // procedure in its place.
    const int32_t pointer = client ? client->pointer() : 0;
    const int32_t n = table.getProp(hwnd, ClientCountName(hwnd, iMsg));
    for (int32_t i = 1; i <= n; ++i) {
        if (table.getProp(hwnd, ClientName(hwnd, iMsg, i)) == pointer)
            RaiseSubclassError(ErrAlreadyHandled);
    }
    table.setProp(hwnd, ClientCountName(hwnd, iMsg), n + 1);
    table.setProp(hwnd, ClientName(hwnd, iMsg, n + 1), pointer);
}

void DetachMessage(MessageHookClient* client, Hwnd hwnd, int32_t iMsg)
{
    auto& table = WindowTable::instance();
    const int32_t count = table.getProp(hwnd, CountName(hwnd));
    if (count == 1) {
        // The old procedure is put back before its property is removed, since it is read from
        // there.
        WindowProcedures::instance().setWindowProcedure(hwnd, table.getProp(hwnd, ProcName(hwnd)));
        table.removeProp(hwnd, ProcName(hwnd));
        table.removeProp(hwnd, CountName(hwnd));
    } else if (count > 1) {
        table.setProp(hwnd, CountName(hwnd), count - 1);
    }
    // A window that was never subclassed keeps its count at 0: a negative
    // count would stop the next AttachMessage from subclassing it.

    const int32_t n = table.getProp(hwnd, ClientCountName(hwnd, iMsg));
    if (n <= 0)
        return;
    const int32_t pointer = client ? client->pointer() : 0;
    int32_t found = 0;
    for (int32_t i = 1; i <= n; ++i) {
        if (table.getProp(hwnd, ClientName(hwnd, iMsg, i)) == pointer) {
            found = i;
            break;
        }
    }
    if (!found)
        return;
    // Later clients move up to keep the list free of gaps: taking 2 out of 1, 2, 3 copies entry 3
    // to place 2, removes place 3 and sets the count to 2.
    for (int32_t i = found; i < n; ++i)
        table.setProp(hwnd, ClientName(hwnd, iMsg, i), table.getProp(hwnd, ClientName(hwnd, iMsg, i + 1)));
    table.removeProp(hwnd, ClientName(hwnd, iMsg, n));
    table.setProp(hwnd, ClientCountName(hwnd, iMsg), n - 1);
}

int32_t SubclassWndProc(Hwnd hwnd, uint32_t iMsg, int32_t wParam, int32_t lParam)
{
    auto& table = WindowTable::instance();
    const int32_t msg = int32_t(iMsg);
    // Read once: a client that unsubscribes inside its WindowProc may take
    // the window's bookkeeping with it, yet the message still gets its turn.
    const int32_t previous = table.getProp(hwnd, ProcName(hwnd));
    const int32_t n = table.getProp(hwnd, ClientCountName(hwnd, msg));
    int32_t result = 0;
    bool previousRan = false;
    if (n < 1)
        return callPrevious(previous, hwnd, iMsg, wParam, lParam);

    for (int32_t i = 1; i <= n; ++i) {
        const int32_t pointer = table.getProp(hwnd, ClientName(hwnd, msg, i));
        MessageHookClient* client = MessageHookClient::fromPointer(pointer);
        if (!client) {
            // An empty entry, or a client that is gone without unsubscribing.
            result = callPrevious(previous, hwnd, iMsg, wParam, lParam);
            continue;
        }
        if (i == 1 && client->MsgResponse() == zephContainers::emrPreprocess && !previousRan) {
            callPrevious(previous, hwnd, iMsg, wParam, lParam);
            previousRan = true;
        }
        result = client->WindowProc(hwnd, msg, wParam, lParam);
        // The client may have gone inside its own WindowProc.
        client = MessageHookClient::fromPointer(pointer);
        if (i == n && client && client->MsgResponse() == zephContainers::emrPostProcess && !previousRan) {
            result = callPrevious(previous, hwnd, iMsg, wParam, lParam);
            previousRan = true;
        }
    }
    return result;
}

} // namespace SubclassingService
