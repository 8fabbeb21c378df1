/*
 * Reads UTC time and converts between UTC and local seconds, using the system clock and the C
 * library's time zone unless a replacement is set. The time source and the zone offset are
 * replaced independently, and a reset clears both. Conversions return nullopt when the C library
 * cannot represent the time.
 */
#include "zemra/platform/engine/wall_clock.h"

#include "zemra/base/reset_registry.h"

#include <chrono>
#include <ctime>

namespace zemra {
namespace {

struct Sources {
    std::function<int64_t()> now;
    std::optional<int32_t> zoneOffset;
};

Sources &State() {
    static Sources sources;
    static const bool registered = ResetRegistry::Register("WallClock", [] { sources = Sources{}; });
    (void)registered;
    return sources;
}

} // namespace

int64_t WallClock::UtcNowMicroseconds() {
    auto &s = State();
    if (s.now) return s.now();
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::optional<int64_t> WallClock::ZoneOffsetAt(int64_t utcSeconds) {
    auto &s = State();
    if (s.zoneOffset) return *s.zoneOffset;
    std::time_t seconds = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return std::nullopt;
    return local.tm_gmtoff;
}

std::optional<int64_t> WallClock::LocalToUtc(int64_t localSeconds) {
    auto &s = State();
    // The offset counts seconds east of UTC: local 7200 with offset 3600 gives UTC 3600.
    if (s.zoneOffset) return localSeconds - *s.zoneOffset;
    std::time_t asUtc = static_cast<std::time_t>(localSeconds);
    std::tm parts{};
    // gmtime_r only splits the local seconds into calendar fields without shifting them; mktime
    // then reads those fields as local time.
    if (!gmtime_r(&asUtc, &parts)) return std::nullopt;
    parts.tm_isdst = -1; // the C library decides whether daylight saving applies
    parts.tm_wday = -1;  // set by a successful mktime; -1 is also a valid result, so it tells them apart
    std::time_t utc = std::mktime(&parts);
    if (parts.tm_wday < 0) return std::nullopt;
    return int64_t{utc};
}

void WallClock::SetUtcNowSource(std::function<int64_t()> source) { State().now = std::move(source); }
void WallClock::SetZoneOffset(std::optional<int32_t> seconds) { State().zoneOffset = seconds; }

} // namespace zemra
