#pragma once
#include "platform/clock/SystemClock.h"

#include <QList>

// Stands in for the machine's clock: remembers every instant it is asked to
// set and moves its own time there, or refuses with a given reason.
class RecordingClock : public nb::SystemClock
{
public:
    QDateTime currentUtc() const override { return now; }
    bool setUtc(const QDateTime& utc, QString* error) override
    {
        if (!refusal.isEmpty()) {
            if (error)
                *error = refusal;
            return false;
        }
        sets << utc.toUTC();
        now = utc.toUTC();
        return true;
    }

    QDateTime now = QDateTime(QDate(2020, 1, 1), QTime(10, 0), Qt::UTC);
    QList<QDateTime> sets;
    QString refusal;
};
