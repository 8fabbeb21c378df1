/*
 * Checks conversion between local calendar times and Unix stamps, then the calendar type itself.
 * ConvertDateTimeToLong gives milliseconds, but ConvertLongToDateTime takes seconds, so only the
 * seconds form makes a round trip with it. The local zone comes from the TZ variable unless
 * WallClock has been given a fixed offset. TZ belongs to the whole process, so the fixture saves
 * it before each test and puts it back afterwards.
 */
#include "zemra/core/zemra_exception.h"
#include "zemra/data/time_helper.h"
#include "zemra/platform/engine/wall_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace zemra {
namespace {

// Pins the C library's local time zone for one test (POSIX zone strings need no zone files).
class TimeHelperTest : public testing::Test {
protected:
    void SetZone(const char *zone) {
        setenv("TZ", zone, 1);
        // The C library has to reread TZ here, or conversions could go on using the previous zone.
        tzset();
    }
    void SetUp() override {
        // The text is copied because a later setenv may invalidate the pointer that getenv
        // returned.
        if (const char *tz = std::getenv("TZ")) _saved = tz;
    }
    void TearDown() override {
        // A TZ that was not set must be removed again, since an empty value is not the same as
        // none.
        if (_saved)
            setenv("TZ", _saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> _saved;
};

TEST_F(TimeHelperTest, EpochIsZeroInTheLocalZone) {
    // POSIX zone strings count hours west of Greenwich, so CST-8 is UTC+8 and the epoch falls at
    // 08:00 local time.
    SetZone("CST-8");
    DateTime epoch(1970, 1, 1, 8, 0, 0);
    EXPECT_EQ(TimeHelper::ConvertDateTimeToLong(epoch), 0);
    EXPECT_EQ(TimeHelper::ConvertDateTimeToLong_Seconds(epoch), 0);
    EXPECT_EQ(TimeHelper::ConvertLongToDateTime(0), epoch);
    EXPECT_EQ(TimeHelper::ConvertLongToDateTime(1), DateTime(1970, 1, 1, 8, 0, 1));
}

TEST_F(TimeHelperTest, MillisecondsAndSecondsTruncate) {
    SetZone("UTC0");
    DateTime time(2024, 2, 29, 12, 30, 15, 789);
    EXPECT_EQ(TimeHelper::ConvertDateTimeToLong(time), 1709209815789);
    EXPECT_EQ(TimeHelper::ConvertDateTimeToLong_Seconds(time), 1709209815);
    DateTime before(1969, 12, 31, 23, 59, 59, 500);
    EXPECT_EQ(TimeHelper::ConvertDateTimeToLong(before), -500);
    // Half a second before the epoch truncates toward zero, to 0 and not down to -1.
    EXPECT_EQ(TimeHelper::ConvertDateTimeToLong_Seconds(before), 0);
}

TEST_F(TimeHelperTest, DaylightSavingUsesTheOffsetOfThatDay) {
    // Five hours behind UTC, with daylight saving from the second Sunday of March to the first
    // Sunday of November.
    SetZone("EST5EDT,M3.2.0,M11.1.0");
    // 2024-07-01 12:00 EDT is 16:00 UTC; 2024-01-01 12:00 EST is 17:00 UTC.
    EXPECT_EQ(TimeHelper::ConvertDateTimeToLong_Seconds(DateTime(2024, 7, 1, 12)), 1719849600);
    EXPECT_EQ(TimeHelper::ConvertDateTimeToLong_Seconds(DateTime(2024, 1, 1, 12)), 1704128400);
    EXPECT_EQ(TimeHelper::ConvertLongToDateTime(1719849600), DateTime(2024, 7, 1, 12));
}

TEST_F(TimeHelperTest, StampsRoundTrip) {
    SetZone("CST-8");
    // The stamps include a day before the epoch and 2100-01-01, which no longer fits a signed
    // 32-bit number.
    for (int64_t stamp : {int64_t{0}, int64_t{1700000000}, int64_t{-86400}, int64_t{4102444800}})
        EXPECT_EQ(TimeHelper::ConvertDateTimeToLong_Seconds(TimeHelper::ConvertLongToDateTime(stamp)), stamp);
    EXPECT_THROW(TimeHelper::ConvertLongToDateTime(int64_t{1} << 50), ZemraException);
}

TEST_F(TimeHelperTest, AFixedClockAndZoneGiveNowAndItsStamp) {
    SetZone("UTC0"); // the fixed zone wins over the C library's
    // The source counts microseconds: 1700000000 seconds and 123456 microseconds, of which the
    // millisecond stamp keeps 123.
    WallClock::SetUtcNowSource([] { return int64_t{1'700'000'000'123'456}; });
    WallClock::SetZoneOffset(8 * 3600);
    EXPECT_EQ(DateTime::Now().ToString(), "2023-11-15 06:13:20.123");
    EXPECT_EQ(TimeHelper::ConvertDateTimeToLong(DateTime::Now()), 1'700'000'000'123);
    EXPECT_EQ(TimeHelper::ConvertLongToDateTime(0), DateTime(1970, 1, 1, 8));
    WallClock::SetZoneOffset(-5 * 3600);
    EXPECT_EQ(DateTime::Now().ToString(), "2023-11-14 17:13:20.123");
    EXPECT_EQ(TimeHelper::ConvertDateTimeToLong_Seconds(DateTime::Now()), 1'700'000'000);
    // The calendar's bounds hold in a fixed zone too.
    WallClock::SetZoneOffset(14 * 3600);
    // 253402300799 is the last second of year 9999 in UTC. A clock 14 hours ahead gets there 50400
    // seconds sooner, so the last valid stamp is smaller by that much.
    int64_t last = 253'402'300'799 - 14 * 3600;
    EXPECT_EQ(TimeHelper::ConvertLongToDateTime(last), DateTime(9999, 12, 31, 23, 59, 59));
    EXPECT_THROW(TimeHelper::ConvertLongToDateTime(last + 1), ZemraException);
    // Shifting or scaling such extreme stamps would overflow int64_t, so they must be refused and
    // not wrap into a plausible date.
    EXPECT_THROW(TimeHelper::ConvertLongToDateTime(INT64_MAX), ZemraException);
    EXPECT_THROW(TimeHelper::ConvertLongToDateTime(INT64_MIN), ZemraException);
}

TEST(DateTimeTest, CalendarFieldsAndTicks) {
    DateTime time(2024, 2, 29, 13, 45, 7, 250);
    EXPECT_EQ(time.Year(), 2024);
    EXPECT_EQ(time.Month(), 2);
    EXPECT_EQ(time.Day(), 29);
    EXPECT_EQ(time.Hour(), 13);
    EXPECT_EQ(time.Minute(), 45);
    EXPECT_EQ(time.Second(), 7);
    EXPECT_EQ(time.Millisecond(), 250);
    EXPECT_EQ(time.ToString(), "2024-02-29 13:45:07.250");
    // A tick is 100 ns counted from 0001-01-01: 719162 days of 864000000000 ticks each.
    EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), 621355968000000000);
    EXPECT_EQ(DateTime().ToString(), "0001-01-01 00:00:00.000");
    // The last tick lies 100 ns before the next second, yet the text shows .999 because
    // milliseconds are cut off, not rounded.
    EXPECT_EQ(DateTime::FromTicks(DateTime::MaxTicks).ToString(), "9999-12-31 23:59:59.999");
    EXPECT_EQ(time.AddSeconds(60).Minute(), 46);
}

TEST(DateTimeTest, InvalidDatesThrow) {
    EXPECT_THROW(DateTime(2023, 2, 29), ZemraException);
    EXPECT_THROW(DateTime(2023, 13, 1), ZemraException);
    EXPECT_THROW(DateTime(0, 1, 1), ZemraException);
    EXPECT_THROW(DateTime(2023, 1, 1, 24), ZemraException);
    EXPECT_THROW(DateTime::FromTicks(-1), ZemraException);
    EXPECT_THROW(DateTime::FromTicks(DateTime::MaxTicks + 1), ZemraException);
}

} // namespace
} // namespace zemra
