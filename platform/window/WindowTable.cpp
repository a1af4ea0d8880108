/*
 * Maps widgets to numeric handles and back, and keeps named values under the same handles.
 * handleOf creates the entry and ties it to the widget's destroyed signal, which leads to forget;
 * the lookups and property calls then work from the handle alone. Foreign windows and the desktop
 * share the same handle sequence but have no widget, so the local flag decides how an entry is
 * read.
 */
#include "platform/window/WindowTable.h"

#include <QCoreApplication>

namespace nb {

WindowTable& WindowTable::instance()
{
    static WindowTable* table = new WindowTable; // lives as long as the process
    return *table;
}

Hwnd WindowTable::nextHandle()
{
    // The first handle is 0x00010002. The counter moves only upwards and a forgotten number is not
    // put back, so a stale handle does not come to name the next window.
    m_next += 2;
    return m_next;
}

Hwnd WindowTable::handleOf(QWidget* widget)
{
    if (!widget)
        return 0;
    if (const Hwnd h = existingHandle(widget))
        return h;
    const Hwnd h = nextHandle();
    Entry e;
    e.widget = widget;
    e.processId = currentProcessId();
    e.local = true;
    m_entries.insert(h, e);
    m_byWidget.insert(widget, h);
    connect(widget, &QObject::destroyed, this, [this, h]() { forget(h); });
    return h;
}

Hwnd WindowTable::existingHandle(const QWidget* widget) const
{
    return m_byWidget.value(widget, 0);
}

QWidget* WindowTable::widget(Hwnd hwnd) const
{
    const auto it = m_entries.constFind(hwnd);
    if (it == m_entries.constEnd() || !it->local)
        return nullptr;
    return it->widget.data();
}

bool WindowTable::isWindow(Hwnd hwnd) const
{
    const auto it = m_entries.constFind(hwnd);
    if (it == m_entries.constEnd())
        return false;
    // A foreign entry has a null widget pointer from the start, so the pointer says something
    // about liveness only for local entries.
    return !it->local || !it->widget.isNull();
}

qint64 WindowTable::processId(Hwnd hwnd) const
{
    if (!isWindow(hwnd))
        return 0;
    return m_entries.value(hwnd).processId;
}

qint64 WindowTable::currentProcessId()
{
    return QCoreApplication::applicationPid();
}

Hwnd WindowTable::registerForeignWindow(qint64 processId)
{
    const Hwnd h = nextHandle();
    Entry e;
    e.processId = processId;
    m_entries.insert(h, e);
    return h;
}

void WindowTable::unregisterForeignWindow(Hwnd hwnd)
{
    const auto it = m_entries.constFind(hwnd);
    if (it != m_entries.constEnd() && !it->local)
        forget(hwnd);
}

Hwnd WindowTable::desktopWindow()
{
    if (!m_desktop)
        m_desktop = registerForeignWindow(0);
    return m_desktop;
}

void WindowTable::forget(Hwnd hwnd)
{
    const auto it = m_entries.find(hwnd);
    if (it == m_entries.end())
        return;
    // The search goes by handle because the entry's QPointer may already be null when destroyed is
    // emitted, which leaves no widget key to look up.
    for (auto w = m_byWidget.begin(); w != m_byWidget.end();) {
        if (w.value() == hwnd)
            w = m_byWidget.erase(w);
        else
            ++w;
    }
    // The entry goes before the signal, so a slot that asks about this handle already finds it
    // unknown.
    m_entries.erase(it);
    emit windowDestroyed(hwnd);
}

bool WindowTable::setProp(Hwnd hwnd, const QByteArray& name, int32_t value)
{
    if (!isWindow(hwnd))
        return false;
    // The isWindow check above matters here: operator[] on a QHash inserts a default entry for a
    // missing key, which would leave an entry for a handle that was never given out.
    m_entries[hwnd].props.insert(name, value);
    return true;
}

int32_t WindowTable::getProp(Hwnd hwnd, const QByteArray& name) const
{
    if (!isWindow(hwnd))
        return 0;
    return m_entries.value(hwnd).props.value(name, 0);
}

bool WindowTable::hasProp(Hwnd hwnd, const QByteArray& name) const
{
    return isWindow(hwnd) && m_entries.value(hwnd).props.contains(name);
}

int32_t WindowTable::removeProp(Hwnd hwnd, const QByteArray& name)
{
    if (!isWindow(hwnd))
        return 0;
    return m_entries[hwnd].props.take(name);
}

QList<QByteArray> WindowTable::propNames(Hwnd hwnd) const
{
    if (!isWindow(hwnd))
        return {};
    return m_entries.value(hwnd).props.keys();
}

} // namespace nb
