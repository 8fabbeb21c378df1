// The device's calendar clock: UTC now and the local zone's offset from UTC, the two things local
// date-times and request time stamps are made of. Both are injectable, so that tests stamp and sign
// requests at a fixed time in a chosen zone; without a source the process clock and the C
// library's zone (the TZ setting, daylight saving included) are used. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace zemra {

class WallClock {
public:
    // Microseconds since 1970-01-01 00:00 UTC.
    static int64_t UtcNowMicroseconds();
    // Seconds that local time is ahead of UTC at the instant `utcSeconds` after the epoch; nullopt
    // when the zone cannot say (an instant outside the C library's range).
    static std::optional<int64_t> ZoneOffsetAt(int64_t utcSeconds);
    // The instant (seconds after the epoch) of the local wall-clock time that reads `localSeconds`
    // after 1970-01-01 00:00; nullopt when the zone cannot convert it.
    static std::optional<int64_t> LocalToUtc(int64_t localSeconds);

    // Replaces "now" (microseconds since the epoch); null restores the process clock.
    static void SetUtcNowSource(std::function<int64_t()> source);
    // A fixed zone `seconds` ahead of UTC (no daylight saving); nullopt restores the C library's zone.
    static void SetZoneOffset(std::optional<int32_t> seconds);
};

} // namespace zemra
