// The time cores against testdata/golden.txt, made by testdata/gen_golden.go
// with the Go toolchain (TZ=UTC): durations, ParseDuration's errors, zones
// from the system database (transitions and the rules past them), every
// layout element in Format, Parse and ParseInLocation with their errors,
// Date's normalisation and the calendar fields.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "interp/stdlib/time/time.h"

namespace goi::stdlib::time {
namespace {

// Local is read on first use: make it UTC as the generator's run had it.
const bool g_tz = [] { return setenv("TZ", "UTC", 1) == 0; }();

std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Tabs separate fields and newlines separate rows in the golden file, so inside a field
        // they are written as backslash sequences. A backslash before any other character is kept
        // as it is.
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 't' || s[i + 1] == 'n')) {
            out += s[i + 1] == 't' ? '\t' : '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

using Row = std::vector<std::string>;

const std::multimap<std::string, Row>& golden() {
    // Read once, on the first call, and shared by the tests. Rows of one kind keep their file
    // order, since a multimap inserts equal keys at the end of their range. If the file cannot be
    // opened the map is simply empty, which the row counts in the tests then show.
    static const std::multimap<std::string, Row> rows = [] {
        std::multimap<std::string, Row> m;
        std::ifstream in(CORVANE_SOURCE_DIR "/interp/stdlib/time/testdata/golden.txt");
        std::string line;
        while (std::getline(in, line)) {
            Row r;
            std::size_t at = 0;
            for (;;) {
                std::size_t tab = line.find('\t', at);
                r.push_back(unescape(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at)));
                // The last field has no tab after it, so the end is noticed only once that field
                // is stored. An empty line still gives one empty field, which makes r[0] valid.
                if (tab == std::string::npos) break;
                at = tab + 1;
            }
            std::string kind = r[0];
            r.erase(r.begin());
            m.emplace(kind, std::move(r));
        }
        return m;
    }();
    return rows;
}

// Returns the number of rows visited, so a test can require a minimum; without that, a kind
// missing from the golden file would pass with nothing checked.
template <typename F>
int each(const std::string& kind, F f) {
    int n = 0;
    auto [b, e] = golden().equal_range(kind);
    for (auto it = b; it != e; ++it, ++n) f(it->second);
    return n;
}

std::int64_t num(const std::string& s) { return std::stoll(s); }

std::string show(const Time& t) {
    Fields f = fields(t);
    // One string holds the clock reading, the Unix second, the zone name and the offset, so a
    // right clock reading in a wrong zone still fails the comparison.
    return format(t, "2006-01-02T15:04:05.999999999") + "|" + std::to_string(unix_sec(t)) + "|" +
           std::string(f.zone) + "|" + std::to_string(f.offset);
}

const Location* load(const std::string& name) {
    LoadedLocation l = load_location(name);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns one. On failure the location is still returned, null
    // included.
    EXPECT_TRUE(l.loc) << name << ": " << l.error;
    return l.loc;
}

TEST(TimeDuration, StringAndUnits) {
    // Checks that TZ was set during static initialisation, as the golden rows assume UTC for
    // Local.
    ASSERT_TRUE(g_tz);
    int n = each("dur", [](const Row& r) {
        std::int64_t d = num(r[0]);
        EXPECT_EQ(duration_string(d), r[1]) << d;
        // The floating point results are compared exactly, so the golden text must carry enough
        // digits for strtod to restore the same double.
        EXPECT_EQ(hours(d), std::strtod(r[2].c_str(), nullptr)) << d;
        EXPECT_EQ(minutes(d), std::strtod(r[3].c_str(), nullptr)) << d;
        EXPECT_EQ(seconds(d), std::strtod(r[4].c_str(), nullptr)) << d;
        EXPECT_EQ(milliseconds(d), num(r[5])) << d;
        EXPECT_EQ(microseconds(d), num(r[6])) << d;
    });
    EXPECT_GT(n, 10);
}

TEST(TimeDuration, Parse) {
    int n = each("parsedur", [](const Row& r) {
        ParsedDuration p = parse_duration(r[0]);
        // The second column selects the meaning of the third: the duration in nanoseconds after
        // "ok", otherwise the full error text.
        if (r[1] == "ok") {
            EXPECT_EQ(p.error, "") << r[0];
            EXPECT_EQ(p.d, num(r[2])) << r[0];
        } else {
            EXPECT_EQ(p.error, r[2]) << r[0];
        }
    });
    EXPECT_GT(n, 20);
}

TEST(TimeDuration, RoundTruncate) {
    int n = each("durround", [](const Row& r) {
        // Columns are the duration, the unit, the rounded result and the truncated one.
        EXPECT_EQ(round_duration(num(r[0]), num(r[1])), num(r[2])) << r[0] << " " << r[1];
        EXPECT_EQ(truncate_duration(num(r[0]), num(r[1])), num(r[3])) << r[0] << " " << r[1];
    });
    EXPECT_GT(n, 5);
}

TEST(TimeZone, DatabaseZonesAndRules) {
    int n = each("zone", [](const Row& r) {
        const Location* loc = load(r[0]);
        // The nanoseconds are the same in each row: the .000 layout has to cut them to .123, while
        // time_string below shows all nine digits.
        Time t = in(unix_time(num(r[1]), 123456789), loc);
        EXPECT_EQ(format(t, "2006-01-02 15:04:05.000 MST -0700 Mon"), r[2]) << r[0] << " " << r[1];
        EXPECT_EQ(fields(t).yday, num(r[3])) << r[0] << " " << r[1];
        std::int64_t y = 0;
        int w = 0;
        iso_week(t, &y, &w);
        EXPECT_EQ(y, num(r[4])) << r[0] << " " << r[1];
        EXPECT_EQ(w, num(r[5])) << r[0] << " " << r[1];
        EXPECT_EQ(time_string(t), r[6]);
    });
    EXPECT_GT(n, 50);
}

TEST(TimeZone, LoadLocation) {
    int n = each("load", [](const Row& r) {
        LoadedLocation l = load_location(r[0]);
        if (r[1] == "ok") {
            // Returns from the lambda only, so location_name is not called with a null location
            // and the remaining rows still run.
            ASSERT_TRUE(l.loc) << r[0];
            EXPECT_EQ(location_name(l.loc), r[2]);
        } else {
            EXPECT_EQ(l.error, r[2]) << r[0];
        }
    });
    EXPECT_GT(n, 4);
}

TEST(TimeFormat, EveryElement) {
    // Golden rows refer to layouts, times and zones by position in these three lists. Inserting or
    // reordering an entry shifts what the rows mean, so the golden data has to change with it.
    const std::vector<std::string> layouts = {kLayout, kANSIC, kUnixDate, kRubyDate, kRFC822, kRFC822Z, kRFC850,
                                              kRFC1123, kRFC1123Z, kRFC3339, kRFC3339Nano, kKitchen, kStamp,
                                              kStampMilli, kStampMicro, kStampNano,
                                              "2006-01-02 15:04:05.000000000", "06 1 2 3 4 5 pm PM",
                                              "_2 __2 002 Jan January Mon Monday",
                                              "Z07 Z0700 Z07:00 Z070000 Z07:00:00 -07 -0700 -07:00 -070000 -07:00:00",
                                              "15:04:05,000 .9 .99 ,999999 .0000000000",
                                              "x_2006y 2006_01 1.000 05.00x", "03:04:05 pm 15h"};
    // The second zone is 27015 seconds west and has no name, which exercises offsets with a
    // seconds part and the output for an empty abbreviation.
    const std::vector<const Location*> zones = {utc(), fixed_zone("", -(7 * 3600 + 30 * 60 + 15)),
                                                fixed_zone("XYZ", 5 * 3600 + 45 * 60), load("America/New_York")};
    const std::vector<Time> times = {date(2009, 11, 10, 23, 4, 5, 120000000, utc()), date(2023, 1, 2, 0, 0, 0, 0, utc()),
                                     date(1999, 12, 31, 12, 59, 59, 999999999, utc()), date(5, 7, 4, 9, 8, 7, 1000, utc())};
    int n = each("format", [&](const Row& r) {
        auto l = static_cast<std::size_t>(num(r[0]));
        auto t = static_cast<std::size_t>(num(r[1]));
        auto z = static_cast<std::size_t>(num(r[2]));
        EXPECT_EQ(format(in(times[t], zones[z]), layouts[l]), r[3]) << layouts[l] << " #" << t << " zone " << z;
    });
    // Requires the full product, 23 layouts by 4 times by 4 zones or 368 rows, so a missing
    // combination fails as well as a wrong one.
    EXPECT_EQ(n, static_cast<int>(layouts.size() * times.size() * zones.size()));
}

TEST(TimeParse, ParseAndParseInLocation) {
    const Location* berlin = load("Europe/Berlin");
    // Rows hold the layout, the value, the status and then either the show text or the error text.
    // The ASSERTs leave only the lambda, so one bad row does not hide the ones after it.
    auto check = [&](const Row& r, const Location* def, const Location* loc) {
        Parsed p = parse(r[0], r[1], def, loc);
        if (r[2] == "ok") {
            ASSERT_TRUE(p.ok) << r[0] << " / " << r[1] << ": " << p.err.error();
            EXPECT_EQ(show(p.t), r[3]) << r[0] << " / " << r[1];
        } else {
            ASSERT_FALSE(p.ok) << r[0] << " / " << r[1] << " gave " << show(p.t);
            EXPECT_EQ(p.err.error(), r[3]);
        }
    };
    int n = each("parse", [&](const Row& r) { check(r, utc(), local()); });
    // Berlin takes both roles here: the zone for values that name none, and the location against
    // which offsets and abbreviations are matched.
    n += each("parsein", [&](const Row& r) { check(r, berlin, berlin); });
    EXPECT_GT(n, 80);
}

TEST(TimeDate, NormalisationAndFields) {
    const Location* berlin = load("Europe/Berlin");
    int n = each("date", [&](const Row& r) {
        // Columns 0 to 6 go to date as they are, out of range values included, and column 7
        // chooses Berlin when it is not zero.
        Time t = date(num(r[0]), num(r[1]), num(r[2]), num(r[3]), num(r[4]), num(r[5]), num(r[6]),
                      num(r[7]) ? berlin : utc());
        std::string what = r[0] + "-" + r[1] + "-" + r[2];
        Fields f = fields(t);
        std::int64_t y = 0;
        int w = 0;
        iso_week(t, &y, &w);
        EXPECT_EQ(time_string(t), r[8]) << what;
        EXPECT_EQ(unix_sec(t), num(r[9])) << what;
        EXPECT_EQ(weekday_string(f.weekday), r[10]) << what;
        EXPECT_EQ(f.yday, num(r[11])) << what;
        EXPECT_EQ(y, num(r[12])) << what;
        EXPECT_EQ(w, num(r[13])) << what;
        // One month forward, then one year back and one day forward: both go through the
        // normalisation in date again, in the same location.
        EXPECT_EQ(time_string(add_date(t, 0, 1, 0)), r[14]) << what;
        EXPECT_EQ(time_string(add_date(t, -1, 0, 1)), r[15]) << what;
        EXPECT_EQ(is_zero(t) ? "true" : "false", r[16]) << what;
    });
    EXPECT_GT(n, 5);
}

TEST(TimeDate, RoundTruncateSubCompare) {
    Time base = date(2023, 5, 17, 13, 47, 31, 987654321, utc());
    int n = each("tround", [&](const Row& r) {
        EXPECT_EQ(time_string(round(base, num(r[0]))), r[1]) << r[0];
        EXPECT_EQ(time_string(truncate(base, num(r[0]))), r[2]) << r[0];
    });
    EXPECT_GT(n, 5);
    Time zero;
    each("sub", [&](const Row& r) {
        // The gap of over 2000 years does not fit in int64 nanoseconds, so these two lines check
        // that sub clamps at its upper and lower limit.
        EXPECT_EQ(sub(base, zero), num(r[0]));
        EXPECT_EQ(sub(zero, base), num(r[1]));
        EXPECT_EQ(sub(base, add(base, -90 * kMinute)), num(r[2]));
        EXPECT_EQ(before(base, zero) ? "true" : "false", r[3]);
        EXPECT_EQ(after(base, zero) ? "true" : "false", r[4]);
        // Only the location differs, and equal looks at the instant alone.
        EXPECT_EQ(equal(base, in(base, load("Europe/Berlin"))) ? "true" : "false", r[5]);
    });
    each("month", [&](const Row& r) {
        EXPECT_EQ(month_string(num(r[0])), r[1]);
        // The remainder can also be 7 or 8, which lie past Saturday and need the fallback text.
        EXPECT_EQ(weekday_string(num(r[0]) % 9), r[2]);
    });
    each("zero", [&](const Row& r) {
        EXPECT_EQ(time_string(zero), r[0]);
        EXPECT_EQ(unix_sec(zero), num(r[1]));
        EXPECT_EQ(unix_nano(zero), num(r[2]));
        // Negative input must borrow from the seconds: (-5, -1) is second -6 with 999999999 ns,
        // and -1500 ms below is second -2 with 500000000 ns. The constructors return Local times,
        // hence the move to UTC.
        EXPECT_EQ(time_string(in(unix_time(-5, -1), utc())), r[3]);
        EXPECT_EQ(time_string(in(unix_milli(-1500), utc())), r[4]);
        EXPECT_EQ(time_string(in(unix_micro(1500001), utc())), r[5]);
    });
}

// Monotonic readings: Now carries one, Add moves it, Round drops it, and
// String shows it as Go does.
TEST(TimeDate, Monotonic) {
    Time a = now();
    Time b = add(a, 1500 * kMillisecond);
    ASSERT_TRUE(a.has_mono);
    // Holds exactly: both times carry a reading, so sub compares only those, and add moved b's by
    // this amount.
    EXPECT_EQ(sub(b, a), 1500 * kMillisecond);
    EXPECT_TRUE(before(a, b));
    std::string s = time_string(a);
    EXPECT_NE(s.find(" m=+"), std::string::npos) << s;
    // A unit of 0 rounds nothing, yet the reading must still go.
    EXPECT_FALSE(round(a, 0).has_mono);
    EXPECT_EQ(time_string(round(a, 0)).find(" m="), std::string::npos);
}

}  // namespace
}  // namespace goi::stdlib::time
