// time.Time: an instant with nanosecond precision, an optional monotonic
// clock reading (from Now), and a location for display. The zero value is
// January 1, year 1, 00:00:00 UTC, as in Go, so a zeroed record is the
// zero Time. Calendar fields are computed in the time's location.
//
// Comparisons (Before/After/Equal/Sub) use the monotonic readings when both
// times have one, the wall clock otherwise. Add keeps the reading, Round,
// Truncate and the calendar constructors drop it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "interp/stdlib/time/duration.h"
#include "interp/stdlib/time/zone.h"

namespace goi::stdlib::time {

struct Time {
    std::int64_t sec = 0;            // seconds since 0001-01-01 00:00:00 UTC
    std::int32_t nsec = 0;           // [0, 1e9)
    std::int32_t has_mono = 0;       // 1: mono holds a reading
    std::int64_t mono = 0;           // ns since the process started (Go's m=±s.nnnnnnnnn)
    const Location* loc = nullptr;   // null: UTC
};

// Seconds from year 1 to the Unix epoch.
inline constexpr std::int64_t kUnixToInternal = 62135596800;

// The calendar view of a Time in its location.
struct Fields {
    std::int64_t year = 1;
    int month = 1, day = 1;    // 1-based
    int hour = 0, min = 0, sec = 0;
    int nsec = 0;
    int yday = 1;              // 1..366
    int weekday = 0;           // 0 = Sunday
    std::string_view zone;     // abbreviation ("CET"); valid as long as the location
    int offset = 0;            // seconds east of UTC
};

Time now();
Time unix_time(std::int64_t sec, std::int64_t nsec);  // time.Unix (Local)
Time unix_milli(std::int64_t ms);
Time unix_micro(std::int64_t us);
// time.Date; loc must not be null (the caller panics as Go's Date does).
Time date(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour, std::int64_t min,
          std::int64_t sec, std::int64_t nsec, const Location* loc);

inline std::int64_t unix_sec(const Time& t) { return t.sec - kUnixToInternal; }
inline std::int64_t unix_nano(const Time& t) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(unix_sec(t)) * 1000000000u +
                                     static_cast<std::uint64_t>(t.nsec));
}
inline std::int64_t unix_milli_of(const Time& t) { return unix_sec(t) * 1000 + t.nsec / 1000000; }
inline std::int64_t unix_micro_of(const Time& t) { return unix_sec(t) * 1000000 + t.nsec / 1000; }
inline bool is_zero(const Time& t) { return t.sec == 0 && t.nsec == 0; }

Fields fields(const Time& t);
// Time.Location: UTC for the null location.
inline const Location* location(const Time& t) { return t.loc ? t.loc : utc(); }

Time add(Time t, std::int64_t d);
std::int64_t sub(const Time& t, const Time& u);
Time add_date(const Time& t, std::int64_t years, std::int64_t months, std::int64_t days);
bool before(const Time& t, const Time& u);
bool after(const Time& t, const Time& u);
bool equal(const Time& t, const Time& u);
// In/UTC/Local: the same instant shown in another location (UTC stored as null).
Time in(Time t, const Location* loc);
Time truncate(Time t, std::int64_t d);
Time round(Time t, std::int64_t d);
// Time.ISOWeek.
void iso_week(const Time& t, std::int64_t* year, int* week);

// Month.String, Weekday.String (Go's "%!Month(13)" outside the range).
std::string month_string(std::int64_t m);
std::string weekday_string(std::int64_t d);

// Time.Format / AppendFormat with Go's reference layouts.
std::string format(const Time& t, std::string_view layout);
// Time.String: Format("2006-01-02 15:04:05.999999999 -0700 MST") and, with
// a monotonic reading, " m=+1.000000001".
std::string time_string(const Time& t);

// *time.ParseError.
struct ParseError {
    std::string layout, value, layout_elem, value_elem, message;
    std::string error() const;
};
struct Parsed {
    Time t;
    bool ok = true;
    ParseError err;
};
// time.Parse (def = UTC, local = Local) and ParseInLocation (both loc).
Parsed parse(std::string_view layout, std::string_view value, const Location* def, const Location* local);

// The layout constants.
inline constexpr const char* kLayout = "01/02 03:04:05PM '06 -0700";
inline constexpr const char* kANSIC = "Mon Jan _2 15:04:05 2006";
inline constexpr const char* kUnixDate = "Mon Jan _2 15:04:05 MST 2006";
inline constexpr const char* kRubyDate = "Mon Jan 02 15:04:05 -0700 2006";
inline constexpr const char* kRFC822 = "02 Jan 06 15:04 MST";
inline constexpr const char* kRFC822Z = "02 Jan 06 15:04 -0700";
inline constexpr const char* kRFC850 = "Monday, 02-Jan-06 15:04:05 MST";
inline constexpr const char* kRFC1123 = "Mon, 02 Jan 2006 15:04:05 MST";
inline constexpr const char* kRFC1123Z = "Mon, 02 Jan 2006 15:04:05 -0700";
inline constexpr const char* kRFC3339 = "2006-01-02T15:04:05Z07:00";
inline constexpr const char* kRFC3339Nano = "2006-01-02T15:04:05.999999999Z07:00";
inline constexpr const char* kKitchen = "3:04PM";
inline constexpr const char* kStamp = "Jan _2 15:04:05";
inline constexpr const char* kStampMilli = "Jan _2 15:04:05.000";
inline constexpr const char* kStampMicro = "Jan _2 15:04:05.000000";
inline constexpr const char* kStampNano = "Jan _2 15:04:05.000000000";

}  // namespace goi::stdlib::time
