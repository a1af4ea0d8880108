#include "platform/clock/LinuxSystemClock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace nb {

QDateTime LinuxSystemClock::currentUtc() const
{
    return QDateTime::currentDateTimeUtc();
}

bool LinuxSystemClock::setUtc(const QDateTime& utc, QString* error)
{
    if (!utc.isValid()) {
        if (error)
            *error = QStringLiteral("Invalid date or time");
        return false;
    }
    const qint64 ms = utc.toMSecsSinceEpoch();
    timespec ts{};
    ts.tv_sec = time_t(ms / 1000);
    ts.tv_nsec = long(ms % 1000) * 1000000L;
    if (ts.tv_nsec < 0) {
        ts.tv_sec -= 1;
        ts.tv_nsec += 1000000000L;
    }
    if (clock_settime(CLOCK_REALTIME, &ts) == 0)
        return true;
    const int err = errno;
    if (err != EPERM) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(err));
        return false;
    }
    return setThroughTimedated(ms * 1000, error);
}

bool LinuxSystemClock::setThroughTimedated(qint64 usecSinceEpoch, QString* error)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        if (error)
            *error = QStringLiteral("Permission denied, and the system bus is not available");
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTime"));
    // Absolute time, and let polkit ask the user.
    call << qlonglong(usecSinceEpoch) << false << true;
    call.setInteractiveAuthorizationAllowed(true);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 120000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        if (error)
            *error = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
        return false;
    }
    return true;
}

} // namespace nb
