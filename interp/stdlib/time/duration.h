// time.Duration: nanoseconds as an int64, with Go's String, ParseDuration,
// unit conversions, Round and Truncate.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace goi::stdlib::time {

inline constexpr std::int64_t kNanosecond = 1;
inline constexpr std::int64_t kMicrosecond = 1000;
inline constexpr std::int64_t kMillisecond = 1000000;
inline constexpr std::int64_t kSecond = 1000000000;
inline constexpr std::int64_t kMinute = 60 * kSecond;
inline constexpr std::int64_t kHour = 60 * kMinute;
inline constexpr std::int64_t kMinDuration = INT64_MIN;
inline constexpr std::int64_t kMaxDuration = INT64_MAX;

// Duration.String: "1h2m3.5s", "1.5µs", "0s".
std::string duration_string(std::int64_t d);

// time.ParseDuration: "300ms", "-1.5h", "2h45m"; the error text is Go's
// ("time: invalid duration \"x\"", "time: missing unit in duration \"1\"",
// "time: unknown unit \"x\" in duration \"1x\"").
struct ParsedDuration {
    std::int64_t d = 0;
    std::string error;  // empty: ok
};
ParsedDuration parse_duration(std::string_view s);

double hours(std::int64_t d);
double minutes(std::int64_t d);
double seconds(std::int64_t d);
inline std::int64_t milliseconds(std::int64_t d) { return d / kMillisecond; }
inline std::int64_t microseconds(std::int64_t d) { return d / kMicrosecond; }

// Duration.Round / Truncate: to a multiple of m (m <= 0: d unchanged);
// Round saturates at the int64 limits, halfway rounds away from zero.
std::int64_t round_duration(std::int64_t d, std::int64_t m);
std::int64_t truncate_duration(std::int64_t d, std::int64_t m);
// Duration.Abs (Go 1.19): |d|, MinDuration saturating to MaxDuration.
std::int64_t abs_duration(std::int64_t d);

// Go's quoting in time's error texts: "...", with \" and \\ escaped and
// bytes outside printable ASCII as \xHH.
std::string quote(std::string_view s);

}  // namespace goi::stdlib::time
