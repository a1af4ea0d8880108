/*
 * Turns one key, grabbed on the X11 root window, into pressed and released signals. grab goes from
 * key name to keysym to the keycode of the present keyboard, asks the X server for it and installs
 * this object as a native event filter, which then watches for that keycode. m_keycode is nonzero
 * exactly while the grab is held, and release undoes both grab and filter.
 */
#include "platform/agent/ListeningKey.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <xcb/xcb.h>

namespace nb {

namespace {

struct OfferedKey
{
    Qt::Key key;
    uint32_t keysym;
};

// offeredKeys lists the names in this order, and a key missing here cannot be grabbed.
const OfferedKey kKeys[] = {
    {Qt::Key_ScrollLock, 0xff14}, {Qt::Key_Pause, 0xff13}, {Qt::Key_F9, 0xffc6},     {Qt::Key_F10, 0xffc7},
    {Qt::Key_F11, 0xffc8},        {Qt::Key_F12, 0xffc9},   {Qt::Key_Insert, 0xff63}, {Qt::Key_Menu, 0xff67},
};

// The portable form is not translated, so a name matches whatever language the interface uses.
QString nameOf(Qt::Key key)
{
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

// Null when the program does not run on X11, which grab reports to the user.
xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* c)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : 0;
}

// The first keycode that types the keysym, 0 when none does.
uint8_t keycodeFor(xcb_connection_t* c, uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    // Both ends count: keycodes 8 to 255 make 255 - 8 + 1 = 248. X keycodes start at 8, which
    // leaves 0 free to mean none.
    const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, xcb_keycode_t(first), uint8_t(count)), nullptr);
    if (!map)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    // The table is flat, with perCode keysyms for each keycode: at 7 per code and a first code of
    // 8, keycode 10 starts at index 14.
    const int perCode = map->keysyms_per_keycode;
    uint8_t found = 0;
    for (int i = 0; i < count && !found; ++i)
        for (int j = 0; j < perCode; ++j)
            if (syms[i * perCode + j] == keysym) {
                found = uint8_t(first + i);
                break;
            }
    // xcb leaves the reply to the caller to free, and syms points into it, so this waits until the
    // search is over.
    free(map);
    return found;
}

} // namespace

ListeningKey::ListeningKey(QObject* parent) : QObject(parent)
{
    m_releaseDelay.setSingleShot(true);
    m_releaseDelay.setInterval(30);
    connect(&m_releaseDelay, &QTimer::timeout, this, [this] {
        m_down = false;
        emit released();
    });
}

ListeningKey::~ListeningKey()
{
    release();
}

QStringList ListeningKey::offeredKeys()
{
    QStringList names;
    for (const OfferedKey& k : kKeys)
        names << nameOf(k.key);
    return names;
}

uint32_t ListeningKey::keysym(const QString& keyName)
{
    for (const OfferedKey& k : kKeys)
        if (nameOf(k.key).compare(keyName, Qt::CaseInsensitive) == 0)
            return k.keysym;
    return 0;
}

// The key held so far is given up first, even if the new one then fails. error must not be null;
// it is written only on failure.
bool ListeningKey::grab(const QString& keyName, QString* error)
{
    release();
    xcb_connection_t* c = connection();
    if (!c) {
        *error = QStringLiteral("This desktop gives programs no global keys: use Listen on the character's menu.");
        return false;
    }
    // An unknown name gives keysym 0 and ends in the same message as a key the keyboard lacks.
    const uint32_t sym = keysym(keyName);
    const uint8_t code = sym ? keycodeFor(c, sym) : 0;
    if (!code) {
        *error = QStringLiteral("The keyboard has no %1 key.").arg(keyName);
        return false;
    }
    // Any modifier state, so Num Lock or Caps Lock being on does not matter.
    xcb_generic_error_t* e = xcb_request_check(
        c, xcb_grab_key_checked(c, 1, rootWindow(c), XCB_MOD_MASK_ANY, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    if (e) {
        free(e);
        *error = QStringLiteral("Another program holds the %1 key.").arg(keyName);
        return false;
    }
    m_keycode = code;
    QCoreApplication::instance()->installNativeEventFilter(this);
    return true;
}

void ListeningKey::release()
{
    if (!m_keycode)
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    if (xcb_connection_t* c = connection()) {
        xcb_ungrab_key(c, m_keycode, rootWindow(c), XCB_MOD_MASK_ANY);
        // xcb buffers requests; without the flush the key could stay grabbed until something else
        // is sent.
        xcb_flush(c);
    }
    m_keycode = 0;
    // Stopping the timer first keeps released from being sent twice; sending it here gives a key
    // that is still down its matching end.
    m_releaseDelay.stop();
    if (m_down) {
        m_down = false;
        emit released();
    }
}

bool ListeningKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !m_keycode)
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client, so it is masked off: 0x82 becomes 2, a
    // key press.
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    if (key->detail != m_keycode)
        return false;
    // While the key is held, each repeat's release starts the 30 ms timer and its press stops it,
    // so nothing is sent. Only a release with no press in that time lets the timer send released.
    if (type == XCB_KEY_PRESS) {
        if (m_releaseDelay.isActive())
            m_releaseDelay.stop(); // a repeat: still held
        else if (!m_down) {
            m_down = true;
            emit pressed();
        }
    } else if (m_down) {
        m_releaseDelay.start();
    }
    // Handled here, so Qt passes the event no further.
    return true;
}

} // namespace nb
