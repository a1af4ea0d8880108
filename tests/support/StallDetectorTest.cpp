/*
 * Blocks a live event loop in several ways and checks that the detector reports one stall, naming
 * the guilty function, or none at all. Each case runs from a timer inside qWaitFor, so the
 * heartbeat is already going when the blocking starts.
 */
#include "tests/support/StallDetector.h"

#include <QTest>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Kept out of line so the report can name it.
[[gnu::noinline]] void sleepOnTheLoop(int ms)
{
    // The empty asm after the sleep keeps it from becoming a tail call, which would drop this
    // function's frame from the sampled stack.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    asm volatile("" ::: "memory");
}

[[gnu::noinline]] void spinOnTheLoop(int cpuMs)
{
    // Measured in the thread's own CPU time, so a loaded machine stretches the spin but does not
    // reduce the work done.
    const auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    };
    const int64_t until = cpu() + cpuMs;
    volatile uint64_t x = 0;
    while (cpu() < until)
        x = x + 1;
}

struct Blocking
{
    const char* name;
    std::function<void(nbtest::StallDetector&)> run; // called from the event loop
    bool stall;
    const char* where; // a function the report names
};

class StallDetectorTest : public ::testing::TestWithParam<Blocking>
{
};

TEST_P(StallDetectorTest, ReportsOnlyWhatKeptTheLoopFromRunning)
{
    nbtest::StallDetector detector;
    bool done = false;
    QTimer::singleShot(100, [&] {
        GetParam().run(detector);
        done = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 30000));
    // Gives the heartbeat time to come back and the watcher time to close the episode before the
    // result is taken.
    QTest::qWait(200);
    const QStringList found = detector.take();
    ASSERT_EQ(found.size(), GetParam().stall ? 1 : 0) << found.join(u'\n').toStdString();
    if (GetParam().stall) {
        EXPECT_TRUE(found[0].contains(QLatin1String(GetParam().where))) << found[0].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loops, StallDetectorTest,
    ::testing::Values(
        Blocking{"a_long_wait", [](nbtest::StallDetector&) { sleepOnTheLoop(900); }, true, "sleepOnTheLoop"},
        // CPU time counts a third under the sanitizers: 2 s is over the bound either way.
        Blocking{"long_work", [](nbtest::StallDetector&) { spinOnTheLoop(2000); }, true, "spinOnTheLoop"},
        Blocking{"short_waits_with_the_loop_between",
                 [](nbtest::StallDetector&) {
                     // The waits add up to 1000 ms, twice the bound, but each 250 ms is an episode
                     // of its own because qWait lets the heartbeat through.
                     for (int i = 0; i < 4; ++i) {
                         sleepOnTheLoop(250);
                         QTest::qWait(100);
                     }
                 },
                 false, ""},
        Blocking{"an_excused_wait",
                 [](nbtest::StallDetector& d) {
                     nbtest::StallDetector::Excuse e(&d);
                     sleepOnTheLoop(900);
                 },
                 false, ""}),
    [](const ::testing::TestParamInfo<Blocking>& i) { return std::string(i.param.name); });

} // namespace
