#pragma once
// A civil date and time (proleptic Gregorian calendar, no time zone): what the locale formats. Callers decide
// whether it is local or universal time when they make it.

#include <cstdint>

struct DateTime {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;  // 0..23
    int minute = 0;
    int second = 0;

    constexpr DateTime() = default;
    constexpr DateTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
        : year(y), month(mo), day(d), hour(h), minute(mi), second(s) {}

    // 0 = Sunday .. 6 = Saturday.
    int DayOfWeek() const;

    // Seconds since 1970-01-01 00:00:00 as universal time, or in the machine's local time zone.
    static DateTime FromUnixSecondsUtc(std::int64_t seconds);
    static DateTime FromUnixSecondsLocal(std::int64_t seconds);
    static DateTime NowLocal();

    constexpr bool operator==(const DateTime& o) const {
        return year == o.year && month == o.month && day == o.day && hour == o.hour && minute == o.minute &&
               second == o.second;
    }
};
