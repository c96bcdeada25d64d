/*
 * Converts between Unix seconds, calendar dates and weekdays. The two day-count helpers are
 * inverses that work in 400-year eras of 146097 days, with years starting in March so that a leap
 * day comes last; the weekday and the UTC conversion rest on them, while local time comes from the
 * C library.
 */
#include "text/DateTime.h"

#include <ctime>

namespace {

// Days from 1970-01-01 to a civil date (H. Hinnant's algorithm; exact over the whole int range used here).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2 ? 1 : 0;
    // Division truncates towards zero, so negative years are shifted first to round down: year -1
    // belongs to era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March: that date gives 0 and 1 January gives 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2 ? 1 : 0;
}

DateTime FromTm(const std::tm& t) {
    return DateTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec > 59 ? 59 : t.tm_sec);
}

} // namespace

int DateTime::DayOfWeek() const {
    unsigned m = month < 1 ? 1u : (month > 12 ? 12u : static_cast<unsigned>(month));
    unsigned d = day < 1 ? 1u : (day > 31 ? 31u : static_cast<unsigned>(day));
    std::int64_t days = DaysFromCivil(year, m, d);
    // 1970-01-01 was a Thursday (4).
    std::int64_t w = (days + 4) % 7;
    // Dates before 1970 can leave a negative remainder: day -5 gives -1, which becomes 6, a
    // Saturday.
    return static_cast<int>(w < 0 ? w + 7 : w);
}

DateTime DateTime::FromUnixSecondsUtc(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Second -1 leaves day 0 and rest -1; borrowing a day gives 23:59:59 on 1969-12-31.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    return DateTime(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d), static_cast<int>(rest / 3600),
                    static_cast<int>(rest % 3600 / 60), static_cast<int>(rest % 60));
}

DateTime DateTime::FromUnixSecondsLocal(std::int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // Falls back to UTC when the library cannot convert the value.
    if (!localtime_r(&t, &local)) {
        return FromUnixSecondsUtc(seconds);
    }
    return FromTm(local);
}

DateTime DateTime::NowLocal() {
    return FromUnixSecondsLocal(static_cast<std::int64_t>(std::time(nullptr)));
}
