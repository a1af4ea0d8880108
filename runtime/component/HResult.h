#pragma once
#include <cstdint>

namespace nb {

// Results of the library entry points: zero or positive is success.
using HResult = int32_t;

struct HResults {
    static constexpr HResult Ok = 0;
    static constexpr HResult False = 1;
    static constexpr HResult Fail = static_cast<HResult>(0x80004005u);
    static constexpr HResult InvalidArg = static_cast<HResult>(0x80070057u);
    static constexpr HResult ClassNotAvailable = static_cast<HResult>(0x80040111u);
    // Self-registration could not write or remove the class entries.
    static constexpr HResult SelfRegClass = static_cast<HResult>(0x80040201u);

    static constexpr bool succeeded(HResult hr) { return hr >= 0; }
};

} // namespace nb
