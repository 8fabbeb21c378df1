// A calendar date and time of day as 100-nanosecond ticks since 0001-01-01 00:00, the form the
// game stores (JsonHelper writes the ticks) and TimeHelper converts from and to epoch time.
// The value carries no time zone: TimeHelper treats it as the device's local time. Dates run from
// year 1 to 9999; a value outside throws ZemraException. A plain value type; any thread.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace zemra {

class DateTime {
public:
    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerDay = 864'000'000'000;
    // 9999-12-31 23:59:59.9999999
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;

    constexpr DateTime() = default;
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);
    static DateTime FromTicks(int64_t ticks);
    // The device's local wall-clock time now (WallClock: settable in tests).
    static DateTime Now();

    int64_t Ticks() const { return _ticks; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(_ticks / (TicksPerSecond * 3600) % 24); }
    int Minute() const { return static_cast<int>(_ticks / (TicksPerSecond * 60) % 60); }
    int Second() const { return static_cast<int>(_ticks / TicksPerSecond % 60); }
    int Millisecond() const { return static_cast<int>(_ticks / TicksPerMillisecond % 1000); }

    DateTime AddTicks(int64_t ticks) const { return FromTicks(_ticks + ticks); }
    DateTime AddSeconds(int64_t seconds) const { return AddTicks(seconds * TicksPerSecond); }

    // "2024-05-01 13:45:00.250"
    std::string ToString() const;

    friend auto operator<=>(DateTime, DateTime) = default;

private:
    int64_t _ticks = 0;
};

} // namespace zemra
