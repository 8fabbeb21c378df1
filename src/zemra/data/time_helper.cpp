#include "zemra/data/time_helper.h"

#include "zemra/base/format.h"
#include "zemra/core/zemra_exception.h"

#include <ctime>

namespace zemra {
namespace {

constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

// The local date-time as ticks since the epoch in UTC.
int64_t UtcTicksSinceEpoch(DateTime time) {
    std::tm parts{};
    parts.tm_year = time.Year() - 1900;
    parts.tm_mon = time.Month() - 1;
    parts.tm_mday = time.Day();
    parts.tm_hour = time.Hour();
    parts.tm_min = time.Minute();
    parts.tm_sec = time.Second();
    parts.tm_isdst = -1; // the C library decides whether daylight saving applies
    parts.tm_wday = -1;  // set by a successful mktime; -1 is also a valid result, so it tells them apart
    std::time_t utc = std::mktime(&parts);
    if (parts.tm_wday < 0)
        throw ZemraException(format("TimeHelper: {0} cannot be converted to epoch time", time.ToString()));
    return int64_t{utc} * DateTime::TicksPerSecond + time.Ticks() % DateTime::TicksPerSecond;
}

} // namespace

DateTime TimeHelper::ConvertLongToDateTime(int64_t timeStamp) {
    std::time_t seconds = static_cast<std::time_t>(timeStamp);
    std::tm local{};
    if (!localtime_r(&seconds, &local) || local.tm_year + 1900 < 1 || local.tm_year + 1900 > 9999)
        throw ZemraException(format("TimeHelper: {0} seconds after the epoch is outside the calendar", timeStamp));
    return DateTime::FromTicks(kUnixEpochTicks + (timeStamp + local.tm_gmtoff) * DateTime::TicksPerSecond);
}

int64_t TimeHelper::ConvertDateTimeToLong(DateTime time) {
    return UtcTicksSinceEpoch(time) / DateTime::TicksPerMillisecond;
}

int64_t TimeHelper::ConvertDateTimeToLong_Seconds(DateTime time) {
    return UtcTicksSinceEpoch(time) / DateTime::TicksPerSecond;
}

} // namespace zemra
