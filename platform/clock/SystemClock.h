#pragma once
#include <QDateTime>
#include <QString>
#include <functional>

namespace nb {

// The machine's clock. The program reads and sets it only through this, so
// tests put a recording clock in its place and the real clock stays alone.
class SystemClock
{
public:
    // The outcome of setting the clock: false with the system's reason.
    using Done = std::function<void(bool ok, const QString& error)>;

    virtual ~SystemClock() = default;
    // The current instant.
    virtual QDateTime currentUtc() const = 0;
    // Sets the clock to `utc` (whole seconds) and returns at once. `done`
    // (may be empty) gets the outcome, right away or later from the event
    // loop when the system first asks the user for the right. It is not
    // called once the clock object is gone.
    virtual void setUtc(const QDateTime& utc, Done done = {}) = 0;
};

} // namespace nb
