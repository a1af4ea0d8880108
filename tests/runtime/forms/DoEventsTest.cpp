/*
 * Checks that DoEvents::once runs what is already queued, and that DoEvents::until keeps handlers
 * running until its condition holds.
 */
#include "runtime/forms/DoEvents.h"
#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using nb::DoEvents;

TEST(DoEvents, OnceRunsWhatIsPending)
{
    bool ran = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ran = true; }, Qt::QueuedConnection);
    EXPECT_FALSE(ran);
    DoEvents::once();
    EXPECT_TRUE(ran);
}

TEST(DoEvents, UntilLetsTimersRunInsideTheWait)
{
    bool idle = false;
    int ticks = 0;
    QTimer other;
    // At 5 ms a tick, 60 ms leaves room for about 12, so asking for more than 2 allows for a slow
    // machine.
    QObject::connect(&other, &QTimer::timeout, [&] { ++ticks; });
    other.start(5);
    QTimer::singleShot(60, [&] { idle = true; });
    DoEvents::until([&] { return idle; });
    EXPECT_TRUE(idle);
    EXPECT_GT(ticks, 2); // other handlers ran while waiting
}

TEST(DoEvents, UntilNoticesAConditionThatChangesWithoutAnEvent)
{
    // Set from another thread without posting an event, so until has to look again by itself;
    // atomic because both threads use it.
    std::atomic<bool> done{false};
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        done = true;
    });
    DoEvents::until([&] { return done.load(); }, 10);
    t.join();
    EXPECT_TRUE(done);
}
