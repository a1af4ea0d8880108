/*
 * Keeps one notification record, sends it to the area to add, change or delete the icon, and turns
 * the mouse moves that come back into signals. An icon and an owner window must be set before Add
 * or Modify. A move enters through eventFilter, which converts pixels to twips;
 * OwnerForm_MouseMove converts them back to a message number, and raiseFor emits the matching
 * signal.
 */
#include "app/tray/TrayIcon.h"

#include "platform/tray/MouseMessage.h"
#include "runtime/values/Rounding.h"
#include "runtime/values/RuntimeError.h"
#include "runtime/values/Twips.h"

#include <QMouseEvent>

namespace {
constexpr int32_t ObjectNotSet = 91;

nb::RuntimeError objectNotSet()
{
    return nb::RuntimeError(ObjectNotSet, QStringLiteral("TrayIcon"),
                            QStringLiteral("Object variable or With block variable not set"));
}

} // namespace

TrayIcon::TrayIcon(nb::NotificationArea& area, QObject* parent)
    : QObject(parent)
    , m_area(area)
{
}

TrayIcon::~TrayIcon()
{
    if (m_owner)
        m_owner->removeEventFilter(this);
}

void TrayIcon::setTooltip(const QString& vData)
{
    // The closing NUL makes a written empty text differ from one never written; Tooltip takes it
    // off again.
    m_tooltip = vData + QChar(0);
}

QString TrayIcon::Tooltip() const
{
    return m_tooltip.isEmpty() ? QString() : m_tooltip.left(m_tooltip.size() - 1);
}

void TrayIcon::setOwnerForm(QWidget* form)
{
    // The filter leaves the old window first, so moves over a former owner are no longer decoded.
    // The QPointer is already null if that window was destroyed.
    if (m_owner)
        m_owner->removeEventFilter(this);
    m_owner = form;
    if (m_owner) {
        // The notifications come as mouse moves without a button.
        m_owner->setMouseTracking(true);
        m_owner->installEventFilter(this);
    }
}

nb::NotifyIconData TrayIcon::buildRecord() const
{
    nb::NotifyIconData r;
    r.cbSize = RecordSize;
    if (m_icon.isNull())
        throw objectNotSet();
    r.hIcon = m_icon;
    if (!m_owner)
        throw objectNotSet();
    r.hWnd = m_owner;
    // A tooltip never written is an empty text.
    r.setTip(Tooltip());
    r.uCallbackMessage = CallbackMessage;
    r.uFlags = Flags;
    r.uID = IconId;
    return r;
}

void TrayIcon::Remove()
{
    // Sends the kept record instead of building a new one, so removal works even after the icon or
    // owner has been cleared.
    m_area.Shell_NotifyIcon(nb::NotificationArea::NIM_DELETE, m_record);
    m_state = 0;
}

void TrayIcon::Modify()
{
    // If buildRecord throws, the assignment does not happen, and the kept record and the state
    // stay as they were.
    m_record = buildRecord();
    m_area.Shell_NotifyIcon(nb::NotificationArea::NIM_MODIFY, m_record);
    m_state = 2;
}

void TrayIcon::Add()
{
    m_record = buildRecord();
    m_area.Shell_NotifyIcon(nb::NotificationArea::NIM_ADD, m_record);
    m_state = 1;
}

void TrayIcon::OwnerForm_MouseMove(int16_t /*button*/, int16_t /*shift*/, double x, double /*y*/)
{
    // A value beyond 32 bits is no mouse message; it still replaces the last one.
    m_lastMessage = nb::Rounding::toInt32(x / nb::Twips::perPixelX()).value_or(0);
    // Tested after the message is stored, so lastMessage also reports a notification that is
    // dropped here.
    if (m_busy)
        return;
    // A handler may release this instance (the exit removes the icon from
    // the menu's handler); the flag is only touched while it lives.
    const QPointer<TrayIcon> self(this);
    m_busy = true;
    try {
        raiseFor(m_lastMessage);
    } catch (...) {
        // Without this reset, one throwing handler would leave the flag set and every later
        // notification would be dropped.
        if (self)
            m_busy = false;
        throw;
    }
    if (self)
        m_busy = false;
}

void TrayIcon::raiseFor(int32_t message)
{
    using nb::MouseMessage;
    switch (message) {
    case MouseMessage::WM_LBUTTONDOWN: emit MouseDown(1); break;
    case MouseMessage::WM_LBUTTONUP: emit MouseUp(1); break;
    case MouseMessage::WM_LBUTTONDBLCLK: emit MouseDblClick(1); break;
    case MouseMessage::WM_RBUTTONDOWN: emit MouseDown(2); break;
    case MouseMessage::WM_RBUTTONUP: emit MouseUp(2); break;
    case MouseMessage::WM_RBUTTONDBLCLK: emit MouseDblClick(2); break;
    default: break;
    }
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_owner && event->type() == QEvent::MouseMove) {
        auto* me = static_cast<QMouseEvent*>(event);
        int16_t button = 0;
        // The button bits add up: left and right held together give 3. The modifier bits below
        // work the same way.
        if (me->buttons() & Qt::LeftButton) button |= 1;
        if (me->buttons() & Qt::RightButton) button |= 2;
        if (me->buttons() & Qt::MiddleButton) button |= 4;
        int16_t shift = 0;
        if (me->modifiers() & Qt::ShiftModifier) shift |= 1;
        if (me->modifiers() & Qt::ControlModifier) shift |= 2;
        if (me->modifiers() & Qt::AltModifier) shift |= 4;
        const QPointF p = me->position();
        // A move at x = 517 pixels is turned back into 517, which is WM_RBUTTONUP, and so emits
        // MouseUp(2).
        OwnerForm_MouseMove(button, shift, nb::Twips::fromPixelsX(p.x()), nb::Twips::fromPixelsY(p.y()));
    }
    // The move is only observed here and not consumed, so the window still receives it.
    return QObject::eventFilter(watched, event);
}
