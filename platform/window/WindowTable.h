#pragma once
#include "platform/window/WindowHandle.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace nb {

// The process's table of window handles: one handle per widget, handed out on
// first request, and the named 32-bit properties kept on each window. An
// entry dies with its widget, properties included. Windows of other processes
// (and the desktop) can be entered too, so callers can tell them apart.
class WindowTable : public QObject {
    Q_OBJECT
public:
    static WindowTable& instance();

    // The widget's handle, made on first request; 0 for no widget.
    Hwnd handleOf(QWidget* widget);
    // The handle the widget already has, or 0.
    Hwnd existingHandle(const QWidget* widget) const;
    // The live widget of the handle; nullptr for foreign, destroyed or unknown handles.
    QWidget* widget(Hwnd hwnd) const;

    bool isWindow(Hwnd hwnd) const;
    // Owning process of the window; 0 when the handle is not a window.
    qint64 processId(Hwnd hwnd) const;
    static qint64 currentProcessId();

    // A window that lives in another process (an embedded client, say).
    Hwnd registerForeignWindow(qint64 processId);
    void unregisterForeignWindow(Hwnd hwnd);
    // The desktop: always a window, owned by no process of ours.
    Hwnd desktopWindow();

    // Named properties; false/0 when the handle is not a window or the name is unknown.
    bool setProp(Hwnd hwnd, const QByteArray& name, int32_t value);
    int32_t getProp(Hwnd hwnd, const QByteArray& name) const;
    bool hasProp(Hwnd hwnd, const QByteArray& name) const;
    int32_t removeProp(Hwnd hwnd, const QByteArray& name);
    QList<QByteArray> propNames(Hwnd hwnd) const;

signals:
    // After the widget is gone and its entry removed.
    void windowDestroyed(Hwnd hwnd);

private:
    WindowTable() = default;
    struct Entry {
        QPointer<QWidget> widget;
        qint64 processId = 0;
        bool local = false;
        QHash<QByteArray, int32_t> props;
    };
    Hwnd nextHandle();
    void forget(Hwnd hwnd);

    QHash<Hwnd, Entry> m_entries;
    QHash<const QWidget*, Hwnd> m_byWidget;
    Hwnd m_next = 0x00010000;
    Hwnd m_desktop = 0;
};

} // namespace nb
