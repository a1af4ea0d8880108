#pragma once
#include "platform/clock/SystemClock.h"

#include <QDBusConnection>
#include <QObject>

namespace nb {

// Sets the real clock: directly when this process may (CAP_SYS_TIME), else
// through systemd-timedated, which asks the user for the right when needed.
// That request is asynchronous: the program goes on while a password prompt
// is open.
class LinuxSystemClock : public SystemClock
{
public:
    struct Options
    {
        // Where timedated is reached; the system bus normally.
        QString busAddress;
        // How long an unanswered request waits (the user may be typing a password).
        int timeoutMs = 120000;
        // Try clock_settime first; off only where the real clock must stay alone.
        bool setDirectly = true;
    };

    LinuxSystemClock();
    explicit LinuxSystemClock(Options options);
    ~LinuxSystemClock() override;

    QDateTime currentUtc() const override;
    void setUtc(const QDateTime& utc, Done done = {}) override;

private:
    void setThroughTimedated(qint64 usecSinceEpoch, Done done);
    QDBusConnection bus() const;

    Options m_options;
    QString m_connectionName; // a private connection when busAddress is given
    QObject m_pending;        // parent of the requests under way; they go with the clock
};

} // namespace nb
