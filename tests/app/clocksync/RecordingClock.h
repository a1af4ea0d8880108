#pragma once
#include "platform/clock/SystemClock.h"

#include <QList>

// Stands in for the machine's clock: remembers every instant it is asked to
// set and moves its own time there, or refuses with a given reason. It
// answers at once, or, when `answerLater` is set, only when the test calls
// answer() (as a clock waiting for the user's password does).
class RecordingClock : public nb::SystemClock
{
public:
    QDateTime currentUtc() const override { return now; }
    void setUtc(const QDateTime& utc, Done done) override
    {
        asked << utc.toUTC();
        if (answerLater) {
            waiting << std::make_pair(utc.toUTC(), std::move(done));
            return;
        }
        settle(utc.toUTC(), done);
    }
    // Answers the oldest request still waiting.
    void answer()
    {
        if (waiting.isEmpty())
            return;
        auto [utc, done] = waiting.takeFirst();
        settle(utc, done);
    }

    QDateTime now = QDateTime(QDate(2020, 1, 1), QTime(10, 0), Qt::UTC);
    QList<QDateTime> asked;
    QList<QDateTime> sets;
    QString refusal;
    bool answerLater = false;
    QList<std::pair<QDateTime, Done>> waiting;

private:
    void settle(const QDateTime& utc, const Done& done)
    {
        if (!refusal.isEmpty()) {
            if (done)
                done(false, refusal);
            return;
        }
        sets << utc;
        now = utc;
        if (done)
            done(true, QString());
    }
};
