#include "runtime/forms/DoEvents.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace nb {

void DoEvents::once()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void DoEvents::until(const std::function<bool()>& done, int pollMs)
{
    if (!QCoreApplication::instance()) {
        return;
    }
    // The timer only wakes the wait so `done` is looked at even when it turns
    // true without an event of its own.
    QTimer wake;
    wake.setInterval(pollMs > 0 ? pollMs : 20);
    wake.start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace nb
