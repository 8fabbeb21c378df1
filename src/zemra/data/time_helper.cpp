/*
 * Converts between local calendar time and epoch time by shifting tick counts to the 1970 origin
 * and asking WallClock for the zone rule. WallClock works in whole seconds, so the sub-second part
 * is set aside before the call and added back afterwards. Times that cannot be converted throw
 * ZemraException.
 */
#include "zemra/data/time_helper.h"

#include "zemra/base/format.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/wall_clock.h"

namespace zemra {
namespace {

constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
// Local seconds after the epoch of 0001-01-01 00:00 and 9999-12-31 23:59:59.
constexpr int64_t kFirstLocalSecond = -kUnixEpochTicks / DateTime::TicksPerSecond;
constexpr int64_t kLastLocalSecond = (DateTime::MaxTicks - kUnixEpochTicks) / DateTime::TicksPerSecond;

// The local date-time as ticks since the epoch in UTC.
int64_t UtcTicksSinceEpoch(DateTime time) {
    int64_t sinceEpoch = time.Ticks() - kUnixEpochTicks;
    int64_t subSecond = time.Ticks() % DateTime::TicksPerSecond;
    // Ticks() counts up from year 1, so the remainder is a forward fraction even before 1970: half
    // a second before the epoch gives local second -1 plus half a second, and the division is
    // exact.
    int64_t localSeconds = (sinceEpoch - subSecond) / DateTime::TicksPerSecond;
    auto utc = WallClock::LocalToUtc(localSeconds);
    if (!utc) throw ZemraException(format("TimeHelper: {0} cannot be converted to epoch time", time.ToString()));
    return *utc * DateTime::TicksPerSecond + subSecond;
}

} // namespace

DateTime TimeHelper::ConvertLongToDateTime(int64_t timeStamp) {
    auto offset = WallClock::ZoneOffsetAt(timeStamp);
    // The offset is moved to the limit's side so that a huge timeStamp is rejected before any
    // addition or multiplication could overflow.
    if (!offset || timeStamp > kLastLocalSecond - *offset || timeStamp < kFirstLocalSecond - *offset)
        throw ZemraException(format("TimeHelper: {0} seconds after the epoch is outside the calendar", timeStamp));
    return DateTime::FromTicks(kUnixEpochTicks + (timeStamp + *offset) * DateTime::TicksPerSecond);
}

int64_t TimeHelper::ConvertDateTimeToLong(DateTime time) {
    return UtcTicksSinceEpoch(time) / DateTime::TicksPerMillisecond;
}

int64_t TimeHelper::ConvertDateTimeToLong_Seconds(DateTime time) {
    return UtcTicksSinceEpoch(time) / DateTime::TicksPerSecond;
}

} // namespace zemra
