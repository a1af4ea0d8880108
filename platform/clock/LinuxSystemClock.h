#pragma once
#include "platform/clock/SystemClock.h"

namespace nb {

// Sets the real clock: directly when this process may (CAP_SYS_TIME), else
// through systemd-timedated, which asks the user for the right when needed.
class LinuxSystemClock : public SystemClock
{
public:
    QDateTime currentUtc() const override;
    bool setUtc(const QDateTime& utc, QString* error = nullptr) override;

private:
    static bool setThroughTimedated(qint64 usecSinceEpoch, QString* error);
};

} // namespace nb
