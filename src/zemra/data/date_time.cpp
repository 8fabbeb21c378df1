/*
 * Converts between calendar fields and a tick count through std::chrono's day arithmetic. The
 * constructor checks the fields and folds them into ticks, while the year, month and day getters
 * work back through Calendar on every call. Now assembles ticks from the wall clock and hands them
 * to FromTicks, which enforces the range.
 */
#include "zemra/data/date_time.h"

#include "zemra/base/format.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/wall_clock.h"

#include <chrono>

namespace zemra {
namespace {

using namespace std::chrono;

// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kDaysToUnixEpoch = 719'162;

year_month_day Calendar(int64_t ticks) {
    // The division drops the time of day. Stored ticks are never negative, so truncation always
    // lands on the start of the right day.
    return year_month_day(sys_days(days(ticks / DateTime::TicksPerDay - kDaysToUnixEpoch)));
}

} // namespace

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                        std::chrono::day(static_cast<unsigned>(day))};
    // date.ok() catches days the month lacks, such as 2023-02-29, and has to pass before sys_days
    // does its arithmetic below.
    if (year < 1 || year > 9999 || !date.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59 || millisecond < 0 || millisecond > 999)
        throw ZemraException(format("DateTime: {0}-{1}-{2} {3}:{4}:{5}.{6} is not a valid date and time", year, month,
                                    day, hour, minute, second, millisecond));
    int64_t dayNumber = sys_days(date).time_since_epoch().count() + kDaysToUnixEpoch;
    _ticks = dayNumber * TicksPerDay + ((int64_t{hour} * 60 + minute) * 60 + second) * TicksPerSecond +
             int64_t{millisecond} * TicksPerMillisecond;
}

DateTime DateTime::FromTicks(int64_t ticks) {
    if (ticks < 0 || ticks > MaxTicks)
        throw ZemraException(format("DateTime: ticks {0} are outside 0001-01-01 to 9999-12-31", ticks));
    DateTime value;
    value._ticks = ticks;
    return value;
}

DateTime DateTime::Now() {
    int64_t micros = WallClock::UtcNowMicroseconds();
    // Rounds towards the past for times before 1970: -1 microsecond gives second -1 here and
    // 9,999,990 ticks of sub-second below, not a negative fraction.
    int64_t seconds = micros / 1'000'000 - (micros % 1'000'000 < 0 ? 1 : 0);
    int64_t subSecondTicks = (micros % 1'000'000 + 1'000'000) % 1'000'000 * 10;
    // Without a known zone offset the result is plain UTC.
    int64_t offset = WallClock::ZoneOffsetAt(seconds).value_or(0);
    return FromTicks((seconds + offset) * TicksPerSecond + subSecondTicks + kDaysToUnixEpoch * TicksPerDay);
}

int DateTime::Year() const { return static_cast<int>(Calendar(_ticks).year()); }
int DateTime::Month() const { return static_cast<int>(static_cast<unsigned>(Calendar(_ticks).month())); }
int DateTime::Day() const { return static_cast<int>(static_cast<unsigned>(Calendar(_ticks).day())); }

std::string DateTime::ToString() const {
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", Year(), Month(), Day(), Hour(), Minute(), Second(),
                       Millisecond());
}

} // namespace zemra
