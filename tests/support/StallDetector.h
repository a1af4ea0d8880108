#pragma once
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

namespace nbtest {

// Watches the event loop of the thread it is made on (the UI thread) and
// fails the running test when that loop was kept from running for longer
// than the bound, saying where the thread was at the time.
//
// A 50 ms timer on the watched thread leaves a heartbeat; a watcher thread
// samples it every 10 ms. While the heartbeat is late, only time the watched
// thread can be blamed for counts: time it sleeps in a call (a wait on a
// process, socket or server) and the CPU time it uses. Time it is ready to
// run but gets no CPU (a loaded machine) does not count, and CPU time counts
// a third under the sanitizers, which make the work itself slower.
class StallDetector
{
public:
    static constexpr int BoundMs = 500;

    // What is done with each stall's report; by default the test fails.
    using Report = std::function<void(const QString&)>;
    static void failTest(const QString& report) { ADD_FAILURE() << report.toStdString(); }

    explicit StallDetector(int boundMs = BoundMs, Report report = failTest);
    // Reports every stall seen that `take` has not taken.
    ~StallDetector();

    // The stalls seen since the last call, one report each; they no longer
    // fail the test.
    QStringList take();
    // Reports every stall seen so far.
    void check();

    // The test's own waits (a helper process it runs to the end, say) are
    // not the program's: nothing counts while one of these lives.
    class Excuse
    {
    public:
        explicit Excuse(StallDetector* detector);
        ~Excuse();
        Excuse(const Excuse&) = delete;
        Excuse& operator=(const Excuse&) = delete;

    private:
        StallDetector* m_detector;
    };

    // The detector made last on this thread and still alive, if any; test
    // helpers excuse their own waits with it.
    static StallDetector* current();

private:
    struct Shared;
    void watch();

    std::shared_ptr<Shared> m_shared;
    Report m_report;
    QTimer m_beat;
    std::thread m_watcher;
    StallDetector* m_previous = nullptr;
};

// Excuses the wait of the current detector, if there is one.
class ExcusedWait
{
public:
    ExcusedWait() : m_excuse(StallDetector::current()) {}

private:
    StallDetector::Excuse m_excuse;
};

} // namespace nbtest
