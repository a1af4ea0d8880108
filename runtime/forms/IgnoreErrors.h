#pragma once

namespace nb {

// Runs one step of a procedure that ignores errors statement by statement:
// whatever the step throws is dropped and the caller goes on with the next one.
template <typename F>
void attempt(F&& step)
{
    try {
        step();
    } catch (...) {
    }
}

} // namespace nb
