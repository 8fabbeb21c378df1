/*
 * Checks that the current time and the zone offset can be fixed for tests, and that the process
 * clock and the C library's zone return once the overrides are removed.
 */
#include "zemra/platform/engine/wall_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace zemra {
namespace {

// 2023-11-14 22:13:20.123456 UTC
constexpr int64_t kNow = 1'700'000'000'123'456;

TEST(WallClockTest, FixedNowAndZone) {
    WallClock::SetUtcNowSource([] { return kNow; });
    WallClock::SetZoneOffset(8 * 3600);
    EXPECT_EQ(WallClock::UtcNowMicroseconds(), kNow);
    EXPECT_EQ(WallClock::ZoneOffsetAt(0), 8 * 3600);
    EXPECT_EQ(WallClock::ZoneOffsetAt(kNow / 1'000'000), 8 * 3600);
    // Local time minus the offset is UTC: 08:00 at +8 hours is second 0, and below, local 0 at -5
    // hours is 5 * 3600.
    EXPECT_EQ(WallClock::LocalToUtc(8 * 3600), 0);
    WallClock::SetZoneOffset(-5 * 3600);
    EXPECT_EQ(WallClock::LocalToUtc(0), 5 * 3600);
}

TEST(WallClockTest, WithoutSourcesTheProcessClockAndTheCZoneAreUsed) {
    std::optional<std::string> savedZone;
    if (const char *tz = std::getenv("TZ")) savedZone = tz;
    // Overrides are set first so that removing them is what gets tested.
    WallClock::SetUtcNowSource([] { return kNow; });
    WallClock::SetZoneOffset(3600);
    WallClock::SetUtcNowSource(nullptr);
    WallClock::SetZoneOffset(std::nullopt);
    EXPECT_GT(WallClock::UtcNowMicroseconds(), kNow); // this test runs after November 2023
    // POSIX zone strings count hours west of Greenwich, so CST-8 means UTC+8.
    setenv("TZ", "CST-8", 1);
    tzset();
    EXPECT_EQ(WallClock::ZoneOffsetAt(0), 8 * 3600);
    EXPECT_EQ(WallClock::LocalToUtc(8 * 3600), 0);
    // The zone belongs to the whole process, so it is put back, and a variable that was not set
    // before is removed again instead of being left empty.
    if (savedZone)
        setenv("TZ", savedZone->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace
} // namespace zemra
