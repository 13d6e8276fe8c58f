// The proleptic Gregorian calendar on day counts from 1970-01-01, for
// years far beyond Time's range (int64 days).
#pragma once

#include <cstdint>

namespace goi::stdlib::time {

// Converts between dates and day counts in constant time by letting each year start in March, so
// the leap day falls last and the month lengths fit one linear formula. Both directions first
// split the count into 400-year eras of 146097 days with floor_div, which rounds down so that the
// remainder within an era stays non-negative for early years too.
inline std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

inline bool is_leap(std::int64_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

inline int days_in_month(int m, std::int64_t y) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

// Days from 1970-01-01 to y-m-d (m 1..12, d 1..31).
inline std::int64_t days_from_civil(std::int64_t y, int m, int d) {
    y -= m <= 2;
    std::int64_t era = floor_div(y, 400);
    std::int64_t yoe = y - era * 400;
    std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day number of 1970-01-01 counted from 0000-03-01; civil_from_days adds it
    // back.
    return era * 146097 + doe - 719468;
}

struct Civil {
    std::int64_t year;
    int month;  // 1..12
    int day;    // 1..31
};

inline Civil civil_from_days(std::int64_t z) {
    z += 719468;
    std::int64_t era = floor_div(z, 146097);
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

// 0 = Sunday.
inline int weekday_of_days(std::int64_t z) {
    // Day 0 was a Thursday, hence + 4. C++ remainders keep the dividend's sign: z = -5 gives -1,
    // which becomes 6, Saturday.
    std::int64_t w = (z + 4) % 7;
    return static_cast<int>(w < 0 ? w + 7 : w);
}

}  // namespace goi::stdlib::time
