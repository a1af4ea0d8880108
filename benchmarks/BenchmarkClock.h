#pragma once
// The process's CPU time and a plain wait on the event loop, shared by the
// benchmarks that measure CPU over a phase.
#include <QEventLoop>
#include <QTimer>
#include <ctime>

namespace nbbench {

inline double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Runs the event loop for `ms` milliseconds.
inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace nbbench
