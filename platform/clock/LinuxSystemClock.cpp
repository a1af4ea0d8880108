/*
 * Sets the system time with clock_settime when that is permitted, and otherwise sends the request
 * to timedated over D-Bus. The outcome goes to `done`, which may run before setUtc() returns (bad
 * input, a direct attempt, no bus) or later from the event loop once the service replies. Requests
 * under way are children of m_pending, so destroying the clock drops them and their callbacks are
 * not called.
 */
#include "platform/clock/LinuxSystemClock.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace nb {

namespace {
// Callers may leave `done` out, so an empty one is skipped.
void finish(const SystemClock::Done& done, bool ok, const QString& error = QString())
{
    if (done)
        done(ok, error);
}
} // namespace

LinuxSystemClock::LinuxSystemClock() : LinuxSystemClock(Options{}) {}

LinuxSystemClock::LinuxSystemClock(Options options) : m_options(std::move(options))
{
    if (!m_options.busAddress.isEmpty()) {
        // Qt finds connections by name, so each clock needs its own; a shared name would let one
        // clock's destructor disconnect another's.
        static std::atomic<int> serial{0};
        m_connectionName = QStringLiteral("nb-clock-%1").arg(++serial);
        QDBusConnection::connectToBus(m_options.busAddress, m_connectionName);
    }
}

LinuxSystemClock::~LinuxSystemClock()
{
    // Requests under way go first, so none reports to a caller that went.
    qDeleteAll(m_pending.children());
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

QDBusConnection LinuxSystemClock::bus() const
{
    return m_connectionName.isEmpty() ? QDBusConnection::systemBus() : QDBusConnection(m_connectionName);
}

QDateTime LinuxSystemClock::currentUtc() const
{
    return QDateTime::currentDateTimeUtc();
}

void LinuxSystemClock::setUtc(const QDateTime& utc, Done done)
{
    if (!utc.isValid()) {
        finish(done, false, QStringLiteral("Invalid date or time"));
        return;
    }
    const qint64 ms = utc.toMSecsSinceEpoch();
    if (m_options.setDirectly) {
        timespec ts{};
        ts.tv_sec = time_t(ms / 1000);
        ts.tv_nsec = long(ms % 1000) * 1000000L;
        // Division truncates towards zero, so times before 1970 can leave a negative remainder,
        // which timespec does not allow. For -1500 ms, -1 s and -500000000 ns become -2 s and
        // 500000000 ns.
        if (ts.tv_nsec < 0) {
            ts.tv_sec -= 1;
            ts.tv_nsec += 1000000000L;
        }
        if (clock_settime(CLOCK_REALTIME, &ts) == 0) {
            finish(done, true);
            return;
        }
        // Kept at once, before another call can change errno.
        const int err = errno;
        // Lacking the right is the one failure that timedated can get round by asking the user;
        // other errors are reported as they are.
        if (err != EPERM) {
            finish(done, false, QString::fromLocal8Bit(std::strerror(err)));
            return;
        }
    }
    // timedated takes microseconds.
    setThroughTimedated(ms * 1000, std::move(done));
}

void LinuxSystemClock::setThroughTimedated(qint64 usecSinceEpoch, Done done)
{
    QDBusConnection connection = bus();
    if (!connection.isConnected()) {
        finish(done, false, QStringLiteral("Permission denied, and the system bus is not available"));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTime"));
    // Absolute time, and let polkit ask the user.
    call << qlonglong(usecSinceEpoch) << false << true;
    call.setInteractiveAuthorizationAllowed(true);
    // The parent ties the request to the clock's lifetime, and the timeout bounds the wait for an
    // answer.
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(call, m_options.timeoutMs), &m_pending);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, done = std::move(done)](QDBusPendingCallWatcher*) {
                         // Out of the clock's hands first: `done` may delete the clock.
                         watcher->setParent(nullptr);
                         // Deferred because this runs inside the watcher's own signal, and the
                         // watcher's connection holds this lambda and `done`.
                         watcher->deleteLater();
                         const QDBusPendingReply<> reply = *watcher;
                         if (reply.isError()) {
                             const QDBusError e = reply.error();
                             // Some errors carry no message; their name still tells the caller
                             // something.
                             finish(done, false, e.message().isEmpty() ? e.name() : e.message());
                             return;
                         }
                         finish(done, true);
                     });
}

} // namespace nb
