/*
 * Checks the minute counter behind the periodic clock synchronisation. The tests type an interval
 * into the form, choose a source and call the timer handler by hand, so a run of 240 minutes takes
 * no real time. The NT source with an empty server name does nothing, which lets the counter be
 * watched alone; with the Internet source, the state of the connection shows whether a request was
 * started.
 */
#include "ClockSyncFixture.h"

#include "platform/winsock/Winsock.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

struct ScheduleCase
{
    const char* interval;
    int ticks;
    int16_t minutesAfter; // 0 right after a periodic synchronisation
};

class ScheduleTest : public ClockSyncFixture, public ::testing::WithParamInterface<ScheduleCase>
{
};

TEST_P(ScheduleTest, CountsMinutesAgainstTheIntervalText)
{
    const ScheduleCase c = GetParam();
    useNT(QString()); // a synchronisation that does nothing
    form->syncIntervalEdit->setText(QString::fromUtf8(c.interval));
    for (int i = 0; i < c.ticks; ++i)
        TimeSync::onTimeSyncTimerTimeout(*form);
    EXPECT_EQ(state->SyncMinutes, c.minutesAfter);
    EXPECT_EQ(boxes.count(), 0);
}

// The count restarts on reaching the interval: with 2 it runs 1, 0, 1, 0, 1 over five ticks, and
// 0.5 is already reached by the first. Text that is not a plain positive number, 1e3 included,
// does not reset the count.
INSTANTIATE_TEST_SUITE_P(Intervals, ScheduleTest,
                         ::testing::Values(ScheduleCase{"240", 239, 239}, ScheduleCase{"240", 240, 0},
                                           ScheduleCase{"240", 241, 1}, ScheduleCase{"2", 5, 1},
                                           ScheduleCase{"0.5", 1, 0}, ScheduleCase{" 3 ", 3, 0},
                                           ScheduleCase{"abc", 5, 5}, ScheduleCase{"0", 5, 5},
                                           ScheduleCase{"-3", 5, 5}, ScheduleCase{"", 5, 5},
                                           ScheduleCase{"1e3", 5, 5}));

TEST_F(ClockSyncFixture, TickAtTheIntervalStartsTheChosenRequest)
{
    useInternet(QStringLiteral("127.0.0.1"));
    form->syncIntervalEdit->setText(QStringLiteral("3"));
    TimeSync::onTimeSyncTimerTimeout(*form);
    TimeSync::onTimeSyncTimerTimeout(*form);
    EXPECT_EQ(form->timeConnection->State(), nb::Winsock::sckClosed);
    // The third tick brings the count to the interval of 3, which opens the connection and resets
    // the count within the same call.
    TimeSync::onTimeSyncTimerTimeout(*form);
    EXPECT_NE(form->timeConnection->State(), nb::Winsock::sckClosed);
    EXPECT_EQ(form->timeConnection->RemoteHost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(form->timeConnection->RemotePort, 37);
    EXPECT_EQ(state->SyncMinutes, 0);
    form->timeConnection->Close();
}

TEST_F(ClockSyncFixture, AnEditedIntervalAppliesAtTheNextTick)
{
    useNT(QString());
    form->syncIntervalEdit->setText(QStringLiteral("240"));
    for (int i = 0; i < 10; ++i)
        TimeSync::onTimeSyncTimerTimeout(*form);
    form->syncIntervalEdit->setText(QStringLiteral("5"));
    // This tick makes 11 minutes against an interval of 5, so the handler must accept a count past
    // the interval; a test for equality would let it run on.
    TimeSync::onTimeSyncTimerTimeout(*form);
    EXPECT_EQ(state->SyncMinutes, 0);
}

TEST_F(ClockSyncFixture, CountStopsAtItsLimitWithoutOverflow)
{
    useNT(QString());
    form->syncIntervalEdit->setText(QStringLiteral("abc"));
    // The first tick gives 32767, the largest signed 16-bit value, and the second must stay there
    // instead of wrapping to a negative count.
    state->SyncMinutes = 32766;
    TimeSync::onTimeSyncTimerTimeout(*form);
    TimeSync::onTimeSyncTimerTimeout(*form);
    EXPECT_EQ(state->SyncMinutes, 32767);
    form->syncIntervalEdit->setText(QStringLiteral("240"));
    TimeSync::onTimeSyncTimerTimeout(*form);
    EXPECT_EQ(state->SyncMinutes, 0);
}

TEST_F(ClockSyncFixture, SynchronizeNowLeavesTheCountAlone)
{
    useInternet(QStringLiteral("127.0.0.1"));
    state->SyncMinutes = 7;
    form->syncNowButton->click();
    EXPECT_EQ(state->SyncMinutes, 7);
    EXPECT_NE(form->timeConnection->State(), nb::Winsock::sckClosed);
    form->timeConnection->Close();
}

TEST_F(ClockSyncFixture, TheTimerTicksThroughTheSchedule)
{
    useNT(QString());
    form->syncIntervalEdit->setText(QStringLiteral("abc"));
    // With "abc" the count is not reset, so seeing it reach 2 proves that the running timer is
    // connected to the handler.
    form->timeSyncTimer->setInterval(5);
    form->timeSyncTimer->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return state->SyncMinutes >= 2; }, 2000));
    form->timeSyncTimer->stop();
}

TEST_F(ClockSyncFixture, EmptyServerNamesDoNothing)
{
    useInternet(QString());
    form->syncNowButton->click();
    EXPECT_EQ(form->timeConnection->State(), nb::Winsock::sckClosed);
    EXPECT_TRUE(form->timeConnection->RemoteHost.isEmpty());
    useNT(QString());
    form->syncNowButton->click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(clock->sets.isEmpty());
}

} // namespace
