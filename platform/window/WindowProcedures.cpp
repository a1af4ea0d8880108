/*
 * Lets a window's events pass through replaceable procedures addressed by number.
 * setWindowProcedure installs an event filter on the widget; the filter translates each event,
 * records it as a delivery and calls the current procedure. A procedure that passes the message on
 * to its predecessor ends up in runOwn, which finds the recorded delivery and hands the original
 * Qt event to the widget. m_deliveries is therefore a stack, with one entry for each filtered
 * event still being handled.
 */
#include "platform/window/WindowProcedures.h"

#include "platform/window/MessageTranslator.h"
#include "platform/window/SizingFrame.h"
#include "platform/window/WindowTable.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <exception>

namespace nb {

WindowProcedures& WindowProcedures::instance()
{
    static WindowProcedures* procedures = new WindowProcedures; // lives as long as the process
    return *procedures;
}

WindowProcedures::WindowProcedures()
{
    // When a window goes, its entry and its own procedure go with it. The procedure is removed
    // first because its id is read from the entry. Procedures registered by others stay until they
    // are unregistered.
    connect(&WindowTable::instance(), &WindowTable::windowDestroyed, this, [this](Hwnd hwnd) {
        const auto it = m_windows.constFind(hwnd);
        if (it == m_windows.constEnd())
            return;
        m_procedures.remove(it->own);
        m_windows.erase(it);
    });
}

int32_t WindowProcedures::registerProcedure(WindowProcedure procedure)
{
    if (!procedure)
        return 0;
    // Ids move up by 4 and are not handed back on unregistering, so an old id does not come to
    // name a newer procedure.
    m_nextId += 4;
    m_procedures.insert(m_nextId, std::move(procedure));
    return m_nextId;
}

void WindowProcedures::unregisterProcedure(int32_t id)
{
    m_procedures.remove(id);
}

// Creates the entry on first use, with the window's own procedure as the current one. The pointer
// leads into m_windows, so it must not be kept across anything that adds or removes windows.
WindowProcedures::WindowState* WindowProcedures::state(Hwnd hwnd)
{
    if (!WindowTable::instance().widget(hwnd))
        return nullptr;
    auto it = m_windows.find(hwnd);
    if (it == m_windows.end()) {
        WindowState s;
        // The parameters are dropped here: the widget gets the original event, so values changed
        // by a procedure on the way do not reach it.
        s.own = registerProcedure([this](Hwnd h, uint32_t msg, int32_t, int32_t) { return runOwn(h, msg); });
        s.current = s.own;
        it = m_windows.insert(hwnd, s);
    }
    return &it.value();
}

int32_t WindowProcedures::windowProcedure(Hwnd hwnd)
{
    const WindowState* s = state(hwnd);
    return s ? s->current : 0;
}

int32_t WindowProcedures::ownProcedure(Hwnd hwnd)
{
    const WindowState* s = state(hwnd);
    return s ? s->own : 0;
}

int32_t WindowProcedures::setWindowProcedure(Hwnd hwnd, int32_t procedure)
{
    WindowState* s = state(hwnd);
    // An unknown id is refused and the current procedure stays in place.
    if (!s || !m_procedures.contains(procedure))
        return 0;
    // The filter is added once and stays even after the own procedure is restored; eventFilter
    // then lets events through because current equals own.
    if (!s->filtered) {
        WindowTable::instance().widget(hwnd)->installEventFilter(this);
        s->filtered = true;
    }
    const int32_t previous = s->current;
    s->current = procedure;
    return previous;
}

int32_t WindowProcedures::callWindowProc(int32_t id, Hwnd hwnd, uint32_t msg, int32_t wParam, int32_t lParam)
{
    const auto it = m_procedures.constFind(id);
    if (it == m_procedures.constEnd())
        return 0;
    const WindowProcedure procedure = it.value(); // the table may change while it runs
    return procedure(hwnd, msg, wParam, lParam);
}

int32_t WindowProcedures::sendMessage(Hwnd hwnd, uint32_t msg, int32_t wParam, int32_t lParam)
{
    const int32_t current = windowProcedure(hwnd);
    if (!current)
        return 0;
    return callWindowProc(current, hwnd, msg, wParam, lParam);
}

// Returns 1 if the widget's event() accepted the call. A message sent without a matching delivery
// has no Qt event behind it and gets 0.
int32_t WindowProcedures::runOwn(Hwnd hwnd, uint32_t msg)
{
    // Only the innermost delivery of this message to this window is handed to
    // the widget, and only once: a procedure that calls its predecessor twice
    // must not make the widget handle one event twice.
    for (int i = m_deliveries.size() - 1; i >= 0; --i) {
        Delivery& d = m_deliveries[i];
        if (d.hwnd != hwnd || d.msg != msg)
            continue;
        if (d.delivered)
            return 0;
        // Marked before the call, because handling the event can lead back here. The entry is not
        // touched after event(), which may grow the list through nested events.
        d.delivered = true;
        QWidget* w = WindowTable::instance().widget(hwnd);
        if (!w)
            return 0;
        // event() is protected in QWidget but public in QObject, hence the cast; the virtual call
        // still reaches the widget's override. Calling it directly also bypasses the event
        // filters, so this event does not enter eventFilter again.
        return static_cast<QObject*>(w)->event(d.event) ? 1 : 0;
    }
    return 0;
}

bool WindowProcedures::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    const Hwnd hwnd = WindowTable::instance().existingHandle(widget);
    if (!hwnd)
        return false;
    const auto it = m_windows.constFind(hwnd);
    if (it == m_windows.constEnd() || it->current == it->own)
        return false;
    const auto message = MessageTranslator::translate(widget, event);
    if (!message)
        return false;
    if (event->type() == QEvent::Resize) {
        // The sizing frame is part of the window, not of its procedure.
        if (SizingFrame* frame = SizingFrame::of(widget))
            frame->follow();
    }
    const int32_t current = it->current;
    // Cuts the stack back to its earlier depth on every way out, including an exception, so no
    // entry keeps pointing at an event that is gone.
    struct Scope {
        QList<Delivery>& list;
        qsizetype depth;
        ~Scope() { list.resize(depth); }
    } scope{m_deliveries, m_deliveries.size()};
    m_deliveries.append(Delivery{hwnd, message->msg, event, false});
    try {
        callWindowProc(current, hwnd, message->msg, message->wParam, message->lParam);
    } catch (const std::exception& e) {
        // Nothing may leave an event handler; the message counts as handled.
        qWarning("window procedure failed: %s", e.what());
    }
    // Stops Qt from delivering the event itself. The widget has seen it only if the procedure
    // chain reached runOwn; a procedure that keeps a message to itself suppresses the event.
    return true;
}

} // namespace nb
