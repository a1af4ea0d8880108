#pragma once
#include <cstdint>

namespace nb {

// A time server's answer to "what time is it": the time in UTC and the
// server's offset from UTC in minutes, positive west of Greenwich (-1 when
// the server does not say).
struct TimeOfDayInfo
{
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hours = 0;
    int32_t mins = 0;
    int32_t secs = 0;
    int32_t timezone = -1;
};

} // namespace nb
