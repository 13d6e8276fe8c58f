// Time arithmetic, the calendar view and the constructors.
#include "interp/stdlib/time/time.h"

#include <cstdio>
#include <ctime>

#include "interp/runtime/scheduler.h"
#include "interp/stdlib/time/calendar.h"

namespace goi::stdlib::time {

namespace {

// Moves between an instant, held as seconds since year 1 in UTC plus nanoseconds, and its calendar
// view in a location. The clock and calendar constructors end in from_unix, which shifts the epoch
// and stores UTC as null; fields goes the other way, and add_date and iso_week start from its
// result. A monotonic reading travels beside the wall clock and decides comparisons and
// differences only when both times have one.
constexpr std::int64_t kDay = 86400;

// Monotonic readings count from just before the process started, so the
// first is positive (Go's m=+0.0000xxxxx).
const std::int64_t g_start_nano = go::nanotime() - 1;

// (hi, lo) with lo in [0, base): carries lo's excess into hi.
void norm(std::int64_t& hi, std::int64_t& lo, std::int64_t base) {
    if (lo < 0) {
        // Rounds the borrow up so that lo lands in range in one step: with base 12, -1 borrows 1
        // and gives 11, -12 borrows 1 and gives 0, -13 borrows 2 and gives 11.
        std::int64_t n = (-lo - 1) / base + 1;
        hi -= n;
        lo += n * base;
    }
    if (lo >= base) {
        std::int64_t n = lo / base;
        hi += n;
        lo -= n * base;
    }
}

Time from_unix(std::int64_t sec, std::int64_t nsec, const Location* loc) {
    Time t;
    t.sec = sec + kUnixToInternal;
    // Narrowed to 32 bits, so callers must already have brought nsec into [0, 1e9).
    t.nsec = static_cast<std::int32_t>(nsec);
    t.loc = loc == utc() ? nullptr : loc;
    return t;
}

// The remainder of t's time since year 1 modulo d, in [0, d).
std::int64_t time_mod(const Time& t, std::int64_t d) {
    // Nanoseconds since year 1 pass the int64 range after about 292 years, hence 128 bits. The
    // remainder takes the sign of the total, so times before year 1 need d added. d must be
    // positive.
    __int128 total = static_cast<__int128>(t.sec) * 1000000000 + t.nsec;
    __int128 r = total % d;
    if (r < 0) r += d;
    return static_cast<std::int64_t>(r);
}

}  // namespace

Time now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    Time t = from_unix(ts.tv_sec, ts.tv_nsec, local());
    t.has_mono = 1;
    t.mono = go::nanotime() - g_start_nano;
    return t;
}

Time unix_time(std::int64_t sec, std::int64_t nsec) {
    if (nsec < 0 || nsec >= 1000000000) {
        std::int64_t n = nsec / 1000000000;
        // Division truncates toward zero, so a negative nsec can leave a negative rest, which
        // borrows one second: (-5, -1) becomes second -6 with 999999999 ns.
        sec += n;
        nsec -= n * 1000000000;
        if (nsec < 0) {
            nsec += 1000000000;
            --sec;
        }
    }
    return from_unix(sec, nsec, local());
}

// Both parts may be negative; unix_time sorts that out. -1500 ms is passed as -1 s and -500000000
// ns and ends as -2 s and 500000000 ns.
Time unix_milli(std::int64_t ms) { return unix_time(ms / 1000, (ms % 1000) * 1000000); }
Time unix_micro(std::int64_t us) { return unix_time(us / 1000000, (us % 1000000) * 1000); }

Time date(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour, std::int64_t min,
          std::int64_t sec, std::int64_t nsec, const Location* loc) {
    std::int64_t m = month - 1;
    norm(year, m, 12);
    // The carries run from the smallest unit up, so each level already includes what spilled from
    // below.
    norm(sec, nsec, 1000000000);
    norm(min, sec, 60);
    norm(hour, min, 60);
    norm(day, hour, 24);
    // The day is not normalised but counted from the first of the month, so any overflow rolls on:
    // February 30, 2023 becomes March 2.
    std::int64_t days = days_from_civil(year, static_cast<int>(m + 1), 1) + day - 1;
    std::int64_t unix = days * kDay + hour * 3600 + min * 60 + sec;
    // unix is local time; find the offset in effect, trying the zone
    // boundaries once as Go does.
    ZoneAt z = lookup(loc, unix);
    std::int64_t offset = z.offset;
    if (offset != 0) {
        std::int64_t u = unix - offset;
        // The first lookup took local time for UTC. If the corrected instant falls outside that
        // zone period, a transition lies between them and the offset in effect at u is used
        // instead.
        if (u < z.start || u >= z.end) offset = lookup(loc, u).offset;
        unix -= offset;
    }
    return from_unix(unix, nsec, loc);
}

Fields fields(const Time& t) {
    Fields f;
    ZoneAt z = lookup(t.loc, unix_sec(t));
    f.zone = z.name;
    f.offset = z.offset;
    std::int64_t local_sec = unix_sec(t) + z.offset;
    // Floor division keeps in_day non-negative before 1970: second -1 is day -1 at 86399, or
    // 23:59:59.
    std::int64_t days = floor_div(local_sec, kDay);
    std::int64_t in_day = local_sec - days * kDay;
    Civil c = civil_from_days(days);
    f.year = c.year;
    f.month = c.month;
    f.day = c.day;
    f.hour = static_cast<int>(in_day / 3600);
    f.min = static_cast<int>(in_day / 60 % 60);
    f.sec = static_cast<int>(in_day % 60);
    f.nsec = t.nsec;
    f.yday = static_cast<int>(days - days_from_civil(c.year, 1, 1)) + 1;
    f.weekday = weekday_of_days(days);
    return f;
}

Time add(Time t, std::int64_t d) {
    std::int64_t dsec = d / 1000000000;
    std::int64_t nsec = t.nsec + d % 1000000000;
    // The sum lies between -1e9 and 2e9, both excluded, so a single carry either way is enough.
    if (nsec >= 1000000000) {
        ++dsec;
        nsec -= 1000000000;
    } else if (nsec < 0) {
        --dsec;
        nsec += 1000000000;
    }
    t.sec += dsec;
    t.nsec = static_cast<std::int32_t>(nsec);
    if (t.has_mono) {
        std::int64_t te = static_cast<std::int64_t>(static_cast<std::uint64_t>(t.mono) + static_cast<std::uint64_t>(d));
        // The addition wraps in unsigned arithmetic; a result that moved against the sign of d has
        // overflowed, and the reading is dropped so that the wall clock decides from then on.
        if ((d < 0 && te > t.mono) || (d > 0 && te < t.mono)) {
            t.has_mono = 0;
            t.mono = 0;
        } else {
            t.mono = te;
        }
    }
    return t;
}

std::int64_t sub(const Time& t, const Time& u) {
    if (t.has_mono && u.has_mono) {
        std::int64_t d = static_cast<std::int64_t>(static_cast<std::uint64_t>(t.mono) - static_cast<std::uint64_t>(u.mono));
        // A difference whose sign contradicts the order of the readings has wrapped, so it is
        // clamped to the nearest limit, as the wall clock path below does with 128 bits.
        if (d < 0 && t.mono > u.mono) return kMaxDuration;
        if (d > 0 && t.mono < u.mono) return kMinDuration;
        return d;
    }
    __int128 d = static_cast<__int128>(t.sec - u.sec) * 1000000000 + (t.nsec - u.nsec);
    if (d > kMaxDuration) return kMaxDuration;
    if (d < kMinDuration) return kMinDuration;
    return static_cast<std::int64_t>(d);
}

Time add_date(const Time& t, std::int64_t years, std::int64_t months, std::int64_t days) {
    Fields f = fields(t);
    // date rolls over days that do not exist: January 31, 2023 plus one month is February 31,
    // which becomes March 3.
    return date(f.year + years, f.month + months, f.day + days, f.hour, f.min, f.sec, t.nsec, location(t));
}

bool before(const Time& t, const Time& u) {
    if (t.has_mono && u.has_mono) return t.mono < u.mono;
    return t.sec < u.sec || (t.sec == u.sec && t.nsec < u.nsec);
}

bool after(const Time& t, const Time& u) {
    if (t.has_mono && u.has_mono) return t.mono > u.mono;
    return t.sec > u.sec || (t.sec == u.sec && t.nsec > u.nsec);
}

bool equal(const Time& t, const Time& u) {
    if (t.has_mono && u.has_mono) return t.mono == u.mono;
    return t.sec == u.sec && t.nsec == u.nsec;
}

Time in(Time t, const Location* loc) {
    t.loc = loc == utc() ? nullptr : loc;
    return t;
}

Time truncate(Time t, std::int64_t d) {
    t.has_mono = 0;
    t.mono = 0;
    if (d <= 0) return t;
    return add(t, -time_mod(t, d));
}

Time round(Time t, std::int64_t d) {
    t.has_mono = 0;
    t.mono = 0;
    if (d <= 0) return t;
    std::int64_t r = time_mod(t, d);
    // Unsigned, so doubling r cannot overflow. An exact half rounds up.
    if (static_cast<std::uint64_t>(r) + static_cast<std::uint64_t>(r) < static_cast<std::uint64_t>(d))
        return add(t, -r);
    return add(t, d - r);
}

void iso_week(const Time& t, std::int64_t* year, int* week) {
    Fields f = fields(t);
    // The week belongs to the year of its Thursday.
    int shift = 4 - f.weekday;
    // Sunday is 0 here but ends the ISO week, so its Thursday lies three days back; Monday's lies
    // three days ahead.
    if (shift == 4) shift = -3;
    std::int64_t days = days_from_civil(f.year, f.month, f.day) + shift;
    Civil c = civil_from_days(days);
    *year = c.year;
    *week = static_cast<int>(days - days_from_civil(c.year, 1, 1)) / 7 + 1;
}

std::string month_string(std::int64_t m) {
    static const char* kNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
    if (m >= 1 && m <= 12) return kNames[m - 1];
    return "%!Month(" + std::to_string(m) + ")";
}

std::string weekday_string(std::int64_t d) {
    static const char* kNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    if (d >= 0 && d <= 6) return kNames[d];
    return "%!Weekday(" + std::to_string(d) + ")";
}

std::string time_string(const Time& t) {
    std::string s = format(t, "2006-01-02 15:04:05.999999999 -0700 MST");
    if (t.has_mono) {
        std::int64_t m = t.mono;
        char sign = '+';
        std::uint64_t um = static_cast<std::uint64_t>(m);
        if (m < 0) {
            sign = '-';
            // Gives the magnitude without negating m itself, which would overflow for the smallest
            // int64.
            um = 0 - um;
        }
        char buf[48];
        std::snprintf(buf, sizeof buf, " m=%c%llu.%09llu", sign, static_cast<unsigned long long>(um / 1000000000),
                      static_cast<unsigned long long>(um % 1000000000));
        s += buf;
    }
    return s;
}

}  // namespace goi::stdlib::time
