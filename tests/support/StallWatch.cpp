// Loaded into a program a test runs in a process of its own (LD_PRELOAD):
// watches that program's UI thread with the stall detector and appends each
// stall's report to the file $NB_STALL_REPORT, for the test to read.
#include "tests/support/StallDetector.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

namespace {

nbtest::StallDetector* g_detector = nullptr;

void write(const QString& report)
{
    QFile f(qEnvironmentVariable("NB_STALL_REPORT"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(report.toLocal8Bit() + "\n\n");
}

void start()
{
    if (g_detector || qEnvironmentVariableIsEmpty("NB_STALL_REPORT"))
        return;
    // Made with the application, on its thread; the program may end with
    // exit() at any time, so what is seen is written as it is seen.
    g_detector = new nbtest::StallDetector(nbtest::StallDetector::BoundMs, write);
    auto* flush = new QTimer(QCoreApplication::instance());
    QObject::connect(flush, &QTimer::timeout, [] { g_detector->check(); });
    flush->start(250);
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { g_detector->check(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(start)
