#pragma once
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QString>
#include <QTimer>

namespace nb {

// The push-to-talk key, held anywhere on the desktop: a global key grab on
// X11. Wayland gives programs no global keys; there grab() says so and the
// character's own "Listen" menu entry is the way to talk to it.
class ListeningKey : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit ListeningKey(QObject* parent = nullptr);
    ~ListeningKey() override;

    // A key by its Qt name (QKeySequence text, e.g. "ScrollLock", "F12").
    // False and a message when it cannot be grabbed.
    bool grab(const QString& keyName, QString* error);
    void release();
    bool isGrabbed() const { return m_keycode != 0; }
    bool isDown() const { return m_down; }

    // The keys the options offer (held alone, rarely needed otherwise).
    static QStringList offeredKeys();
    // The X keysym for a key name; 0 when it is none we know.
    static uint32_t keysym(const QString& keyName);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void pressed();
    void released();

private:
    uint8_t m_keycode = 0;
    bool m_down = false;
    // A held key repeats as release+press pairs: a release only counts when
    // no press follows at once.
    QTimer m_releaseDelay;
};

} // namespace nb
