// Conversions between local date-times and epoch time (1970-01-01 00:00 UTC): milliseconds or
// seconds for request stamps, and back from seconds. Local time is WallClock's zone: the C
// library's (the TZ setting) unless a test fixes one; each conversion uses the offset in force at
// that instant (daylight saving included), so the stamps are true epoch times. Main thread only.
#pragma once

#include "zemra/data/date_time.h"

#include <cstdint>

namespace zemra {

class TimeHelper {
public:
    // The local date-time `timeStamp` seconds (not milliseconds) after the epoch.
    static DateTime ConvertLongToDateTime(int64_t timeStamp);
    // Milliseconds from the epoch to the local date-time `time`, truncated toward zero.
    static int64_t ConvertDateTimeToLong(DateTime time);
    // The same in whole seconds.
    static int64_t ConvertDateTimeToLong_Seconds(DateTime time);
};

} // namespace zemra
