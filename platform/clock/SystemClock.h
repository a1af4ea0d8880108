#pragma once
#include <QDateTime>
#include <QString>

namespace nb {

// The machine's clock. The program reads and sets it only through this, so
// tests put a recording clock in its place and the real clock stays alone.
class SystemClock
{
public:
    virtual ~SystemClock() = default;
    // The current instant.
    virtual QDateTime currentUtc() const = 0;
    // Sets the clock to `utc` (whole seconds). False when the system refuses;
    // `error` then says why.
    virtual bool setUtc(const QDateTime& utc, QString* error = nullptr) = 0;
};

} // namespace nb
