/*
 * Keeps one QSystemTrayIcon per window and id, and turns its activations into mouse messages for
 * that window. Shell_NotifyIcon() adds, changes or removes entries, and apply() copies the flagged
 * fields of a record into one. An activation goes through onActivated() and messagesFor(), then
 * from the event loop to deliver(). Entries end with NIM_DELETE or with their window, and a timer
 * shows the icons again if a tray host turns up late.
 */
#include "platform/tray/SystemTrayArea.h"
#include "platform/tray/MouseMessage.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <algorithm>

namespace nb {

namespace {
// How long a tray host that starts after the program is waited for.
constexpr int HostCheckIntervalMs = 500;
// 30 checks, 500 ms apart, give a wait of about 15 seconds.
constexpr int HostChecks = 30;
} // namespace

NotificationArea& NotificationArea::desktop()
{
    // Parented to the application so its icons go before the GUI does.
    static QPointer<SystemTrayArea> area;
    // The guarded pointer turns null once the application has deleted the area, so a later call
    // makes a new one instead of using a dead object.
    if (!area)
        area = new SystemTrayArea(QCoreApplication::instance());
    return *area;
}

SystemTrayArea::SystemTrayArea(QObject* parent)
    : QObject(parent)
{
    m_hostWait.setInterval(HostCheckIntervalMs);
    connect(&m_hostWait, &QTimer::timeout, this, &SystemTrayArea::hostCheck);
}

SystemTrayArea::~SystemTrayArea() = default;

SystemTrayArea::Entry* SystemTrayArea::find(const QWidget* window, uint32_t id)
{
    for (auto& e : m_entries)
        if (e->window && e->window == window && e->id == id)
            return e.get();
    return nullptr;
}

// Matches like find(). The null test on the entry keeps a null argument from matching an entry
// whose window is gone.
QSystemTrayIcon* SystemTrayArea::iconFor(const QWidget* window, uint32_t id) const
{
    for (auto& e : m_entries)
        if (e->window && e->window == window && e->id == id)
            return e->icon.get();
    return nullptr;
}

bool SystemTrayArea::Shell_NotifyIcon(uint32_t message, const NotifyIconData& data)
{
    QWidget* window = data.hWnd.data();
    if (!window)
        return false;
    Entry* existing = find(window, data.uID);
    switch (message) {
    case NIM_ADD: {
        if (existing)
            return false;
        auto e = std::make_unique<Entry>();
        e->window = window;
        e->id = data.uID;
        e->icon = std::make_unique<QSystemTrayIcon>();
        QSystemTrayIcon* icon = e->icon.get();
        connect(icon, &QSystemTrayIcon::activated, this,
                [this, icon](QSystemTrayIcon::ActivationReason r) { onActivated(icon, r); });
        // dropEntriesOf() clears all entries of a window at once, so a window with several icons
        // needs just one connection.
        connect(window, &QObject::destroyed, this, &SystemTrayArea::dropEntriesOf, Qt::UniqueConnection);
        // Filled in before show(), so the icon appears at once with whatever image and tip the
        // record carries.
        apply(*e, data);
        icon->show();
        m_entries.push_back(std::move(e));
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            waitForHost();
        return true;
    }
    case NIM_MODIFY:
        if (!existing)
            return false;
        apply(*existing, data);
        return true;
    case NIM_DELETE: {
        if (!existing)
            return false;
        existing->icon->hide();
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                       [existing](const auto& e) { return e.get() == existing; }),
                        m_entries.end());
        return true;
    }
    default:
        return false;
    }
}

void SystemTrayArea::apply(Entry& e, const NotifyIconData& data)
{
    // Fields whose flag is not set keep their value, so a change of tip alone leaves image and
    // callback in place.
    if (data.uFlags & NotifyIconData::NIF_MESSAGE) {
        e.hasCallback = true;
        e.callbackMessage = data.uCallbackMessage;
        // The callback arrives as a mouse move without buttons; the window
        // must not filter those out.
        if (e.callbackMessage == uint32_t(MouseMessage::WM_MOUSEMOVE))
            e.window->setMouseTracking(true);
    }
    if (data.uFlags & NotifyIconData::NIF_ICON)
        e.icon->setIcon(data.hIcon);
    if (data.uFlags & NotifyIconData::NIF_TIP)
        e.icon->setToolTip(data.tipText());
}

QList<int32_t> SystemTrayArea::messagesFor(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return {MouseMessage::WM_LBUTTONDOWN, MouseMessage::WM_LBUTTONUP};
    case QSystemTrayIcon::DoubleClick:
        return {MouseMessage::WM_LBUTTONDBLCLK, MouseMessage::WM_LBUTTONUP};
    case QSystemTrayIcon::Context:
        return {MouseMessage::WM_RBUTTONDOWN, MouseMessage::WM_RBUTTONUP};
    case QSystemTrayIcon::MiddleClick:
        return {MouseMessage::WM_MBUTTONDOWN, MouseMessage::WM_MBUTTONUP};
    case QSystemTrayIcon::Unknown:
        break;
    }
    return {};
}

void SystemTrayArea::deliver(QWidget* window, uint32_t callbackMessage, int32_t mouseMessage)
{
    // Other callback numbers are dropped here; the window may also be gone by the time a queued
    // call runs.
    if (!window || callbackMessage != uint32_t(MouseMessage::WM_MOUSEMOVE))
        return;
    // The message number travels as the x position: a left press arrives as x = 513, y = 0.
    const QPointF local(mouseMessage, 0);
    QMouseEvent move(QEvent::MouseMove, local, local, QCursor::pos(), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window, &move);
}

void SystemTrayArea::onActivated(QSystemTrayIcon* icon, QSystemTrayIcon::ActivationReason reason)
{
    Entry* entry = nullptr;
    for (auto& e : m_entries)
        if (e->icon.get() == icon)
            entry = e.get();
    if (!entry || !entry->hasCallback)
        return;
    // Queued like the shell's posted messages: the activation's own event
    // finishes first, and a handler that opens a modal loop sees the next
    // message arrive inside that loop.
    const QPointer<QWidget> window = entry->window;
    // Copied, since the entry may be removed before the queued calls run; the guarded window
    // pointer then tells deliver() whether the window still lives.
    const uint32_t callback = entry->callbackMessage;
    for (int32_t msg : messagesFor(reason))
        QMetaObject::invokeMethod(
            this, [window, callback, msg] { deliver(window.data(), callback, msg); }, Qt::QueuedConnection);
}

void SystemTrayArea::dropEntriesOf(QObject* window)
{
    // QWidget clears its guarded pointers before destroyed() is emitted, so the entry's window is
    // normally null here and the null test is what finds it.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [window](const auto& e) { return !e->window || e->window == window; }),
                    m_entries.end());
}

void SystemTrayArea::waitForHost()
{
    // Each icon added without a host refills the count; a timer already running keeps its rhythm.
    m_hostChecksLeft = HostChecks;
    if (!m_hostWait.isActive())
        m_hostWait.start();
}

void SystemTrayArea::hostCheck()
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_hostWait.stop();
        // Showing again docks an icon with the host that has just appeared;
        // one that Qt has docked by itself already is left alone, so no
        // click on it is lost to a second docking.
        for (auto& e : m_entries) {
            if (!e->icon->geometry().isEmpty())
                continue;
            e->icon->hide();
            e->icon->show();
        }
        return;
    }
    // After the last check the timer rests until another icon is added without a host.
    if (--m_hostChecksLeft <= 0)
        m_hostWait.stop();
}

} // namespace nb
