#pragma once
#include <functional>

namespace nb {

// Processing pending events inside a wait: timers, window messages and
// control events run before these return.
class DoEvents {
public:
    // Runs everything that is pending now, then returns.
    static void once();
    // Processes events until `done` returns true. Sleeps while nothing is
    // pending instead of spinning; `done` is checked after every batch and at
    // least every `pollMs` milliseconds.
    static void until(const std::function<bool()>& done, int pollMs = 20);
};

} // namespace nb
