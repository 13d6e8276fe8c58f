// time.Parse: the value read element by element against the layout, then
// validated as a whole (day of month, day of year) and placed in a zone:
// an explicit offset or abbreviation is matched against the local location
// first, else recorded in a fixed zone, as Go does.
#include <string>

#include "interp/stdlib/time/calendar.h"
#include "interp/stdlib/time/layout.h"
#include "interp/stdlib/time/time.h"

namespace goi::stdlib::time {

namespace {

// Two string views are consumed in step: next_chunk splits the layout into literal text, one
// element and the rest, and the helpers here strip whatever they match off the front of the value.
// Each switch case in parse therefore starts at the first unread byte and stores its result in
// locals. A case fails in one of two ways, a false ok for unreadable text or a filled range for a
// number out of bounds. Checks that need several fields, and the choice of zone, wait until the
// loop ends because elements may come in any order.
bool is_digit(std::string_view s, std::size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; }

// Two digits, or one when not fixed.
bool getnum(std::string_view& s, bool fixed, int& out) {
    if (!is_digit(s, 0)) return false;
    // A lone digit is followed by something else or by the end: "7:04" gives 7 and leaves ":04"
    // when not fixed. When fixed it fails with s and out untouched, so the caller can still quote
    // the unread text.
    if (!is_digit(s, 1)) {
        if (fixed) return false;
        out = s[0] - '0';
        s.remove_prefix(1);
        return true;
    }
    out = (s[0] - '0') * 10 + (s[1] - '0');
    s.remove_prefix(2);
    return true;
}

// Up to three digits; exactly three when fixed.
bool getnum3(std::string_view& s, bool fixed, int& out) {
    int n = 0, i = 0;
    // Stops at the third digit, so "1234" gives 123 and leaves "4" for whatever the layout has
    // next. On failure neither s nor out has changed.
    for (; i < 3 && is_digit(s, static_cast<std::size_t>(i)); ++i) n = n * 10 + (s[static_cast<std::size_t>(i)] - '0');
    if (i == 0 || (fixed && i != 3)) return false;
    out = n;
    s.remove_prefix(static_cast<std::size_t>(i));
    return true;
}

// Leading decimal digits; false on overflow past 1<<63.
bool leading_int(std::string_view& s, std::uint64_t& x) {
    x = 0;
    std::size_t i = 0;
    for (; is_digit(s, i); ++i) {
        // Tested before the multiplication, so that x * 10 plus a digit still fits in 64 bits and
        // the test after it compares a value that has not wrapped. No digits at all is a success
        // with x = 0 and s unchanged; callers that need a digit have to check for that themselves.
        if (x > (std::uint64_t{1} << 63) / 10) return false;
        x = x * 10 + static_cast<std::uint64_t>(s[i] - '0');
        if (x > (std::uint64_t{1} << 63)) return false;
    }
    s.remove_prefix(i);
    return true;
}

// A whole signed decimal number.
bool atoi(std::string_view s, std::int64_t& out) {
    bool neg = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    std::uint64_t q = 0;
    // Leftover text means the string was not a whole number: "12a" fails, "+12" gives 12. An empty
    // string or a lone sign passes as 0.
    if (!leading_int(s, q) || !s.empty()) return false;
    out = neg ? -static_cast<std::int64_t>(q) : static_cast<std::int64_t>(q);
    return true;
}

bool fold_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only A to Z are folded, by adding 32; other bytes must match exactly, so the result does
        // not depend on the C locale.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// The index of the name (or its 3-letter form) that value starts with,
// matched without regard to ASCII case.
bool lookup_name_in(const char* const* names, int n, bool short_form, std::string_view& value, int& out) {
    for (int i = 0; i < n; ++i) {
        std::string_view v = names[i];
        // Both forms share one table, the short one being the first three letters. With
        // short_form, "January" matches as "Jan" and leaves "uary" in value, where the next
        // literal will normally reject it.
        if (short_form) v = v.substr(0, 3);
        if (value.size() >= v.size() && fold_equal(value.substr(0, v.size()), v)) {
            value.remove_prefix(v.size());
            out = i;
            return true;
        }
    }
    return false;
}

// The position is the month minus one; parse adds the one after the lookup.
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Length of "+hh" or "-h" at the front of value (hours up to 12), or 0.
std::size_t signed_offset_len(std::string_view value) {
    if (value.empty() || (value[0] != '-' && value[0] != '+')) return 0;
    std::string_view rest = value.substr(1);
    std::uint64_t x = 0;
    std::size_t before = rest.size();
    // leading_int has to run first, since it shortens rest and accepts zero digits; an unchanged
    // size is how a bare sign is noticed. "+5 x" gives 2, while "-13" gives 0 because of the limit
    // of 12.
    if (!leading_int(rest, x) || rest.size() == before || x > 12) return 0;
    return value.size() - rest.size();
}

// Length of a plausible zone abbreviation at the front of value.
bool zone_name_len(std::string_view value, std::size_t& n) {
    if (value.size() < 3) return false;
    // These two contain lower case letters, so the count of capitals further down would turn them
    // away.
    if (value.size() >= 4 && (value.substr(0, 4) == "ChST" || value.substr(0, 4) == "MeST")) {
        n = 4;
        return true;
    }
    if (value.substr(0, 3) == "GMT") {
        // "GMT-8" gives 5. In "GMT+20" the offset is over the limit and counts as 0, so n is 3 and
        // "+20" stays in the value.
        n = value.size() == 3 ? 3 : 3 + signed_offset_len(value.substr(3));
        return true;
    }
    if (value[0] == '+' || value[0] == '-') {
        n = signed_offset_len(value);
        return n > 0;
    }
    // Counting up to six tells a run of exactly five capitals from a longer one, which then falls
    // to the default and fails. Three capitals are taken as they are; four or five must end in T,
    // as "CEST" does, with WITA the one exception.
    std::size_t upper = 0;
    while (upper < 6 && upper < value.size() && value[upper] >= 'A' && value[upper] <= 'Z') ++upper;
    switch (upper) {
        case 5:
            if (value[4] == 'T') {
                n = 5;
                return true;
            }
            return false;
        case 4:
            if (value[3] == 'T' || value.substr(0, 4) == "WITA") {
                n = 4;
                return true;
            }
            return false;
        case 3: n = 3; return true;
        default: return false;
    }
}

// Literal layout text: spaces match any run of spaces.
bool skip(std::string_view& value, std::string_view prefix) {
    while (!prefix.empty()) {
        if (prefix[0] == ' ') {
            // A space in the layout needs at least one in the value, unless the value has run out.
            // On any mismatch value stays where the match stopped, and parse quotes that rest in
            // its error.
            if (!value.empty() && value[0] != ' ') return false;
            while (!prefix.empty() && prefix[0] == ' ') prefix.remove_prefix(1);
            while (!value.empty() && value[0] == ' ') value.remove_prefix(1);
            continue;
        }
        if (value.empty() || value[0] != prefix[0]) return false;
        value.remove_prefix(1);
        prefix.remove_prefix(1);
    }
    return true;
}

// ".123" (n bytes including the separator) as nanoseconds.
bool nanoseconds(std::string_view value, std::size_t n, int& ns, std::string& range) {
    // Reads value[0] unchecked: callers make sure that the value holds at least n bytes and that n
    // is 1 or more.
    if (value[0] != '.' && value[0] != ',') return false;
    // The separator and nine digits are all that nanoseconds can hold; further digits are dropped
    // without rounding, though callers still remove them from the value.
    if (n > 10) n = 10;
    std::int64_t v = 0;
    if (!atoi(value.substr(1, n - 1), v)) return false;
    // atoi accepts a sign, so text such as ".-12" arrives here as a negative number and is
    // reported as out of range.
    if (v < 0) {
        range = "fractional second";
        return true;
    }
    // Scales by the digits that are missing: ".123" has n = 4, so 123 is multiplied by ten six
    // times and becomes 123000000.
    for (std::size_t i = n; i < 10; ++i) v *= 10;
    ns = static_cast<int>(v);
    return true;
}

bool is_frac(Std s) { return s == Std::FracSecond0 || s == Std::FracSecond9; }

}  // namespace

// An empty message selects the long form, which names the layout element and the text it failed
// on. Otherwise message follows the quoted value directly, which is why parse starts its messages
// with ": ".
std::string ParseError::error() const {
    if (message.empty())
        return "parsing time " + quote(value) + " as " + quote(layout) + ": cannot parse " + quote(value_elem) +
               " as " + quote(layout_elem);
    return "parsing time " + quote(value) + message;
}

Parsed parse(std::string_view alayout, std::string_view avalue, const Location* def, const Location* local) {
    // These copies shrink as elements are read; alayout and avalue stay whole for the error text.
    std::string_view layout = alayout, value = avalue;
    std::int64_t year = 0;
    // -1 marks month, day and yday as not given, which the steps after the loop rely on. The clock
    // fields need no such mark, since a missing one simply counts as 0.
    int month = -1, day = -1, yday = -1, hour = 0, min = 0, sec = 0, nsec = 0;
    const Location* z = nullptr;
    bool z_set = false;
    int zone_offset = -1;
    // Presence needs its own flag: "-00:00:01" is a readable offset whose value is -1, the same as
    // the initial zone_offset.
    bool offset_set = false;
    std::string zone_name;
    bool pm = false, am = false;

    auto fail = [&](std::string_view elem, std::string_view val, std::string msg) {
        Parsed p;
        p.ok = false;
        // Copied into strings, so the error stays valid after the caller's layout and value
        // buffers are gone.
        p.err = {std::string(alayout), std::string(avalue), std::string(elem), std::string(val), std::move(msg)};
        return p;
    };

    for (;;) {
        Chunk c = next_chunk(layout);
        if (!skip(value, c.prefix)) return fail(c.prefix, value, "");
        if (c.std == Std::None) {
            if (!value.empty()) return fail("", value, ": extra text: " + quote(value));
            break;
        }
        // Moved on before the switch, because the seconds case looks ahead at the element after
        // its own.
        layout = c.suffix;
        std::string range;
        bool ok = true;
        switch (c.std) {
            case Std::Year: {
                std::int64_t y = 0;
                if (value.size() < 2 || !atoi(value.substr(0, 2), y)) {
                    ok = false;
                    break;
                }
                value.remove_prefix(2);
                // Two digits cover 1969 to 2068: "69" gives 1969 and "68" gives 2068.
                year = y >= 69 ? y + 1900 : y + 2000;
                break;
            }
            case Std::LongYear:
                // Four bytes are taken even when they are not all digits.
                if (value.size() < 4 || !is_digit(value, 0)) {
                    ok = false;
                    break;
                }
                ok = atoi(value.substr(0, 4), year);
                value.remove_prefix(4);
                break;
            case Std::Month:
            case Std::LongMonth:
                ok = lookup_name_in(kMonths, 12, c.std == Std::Month, value, month);
                // Turns the table index into a month number: "Mar" is index 2 and becomes 3. After
                // a failed lookup the value does not matter, as the false ok ends the parse.
                ++month;
                break;
            case Std::NumMonth:
            case Std::ZeroMonth:
                ok = getnum(value, c.std == Std::ZeroMonth, month);
                // ok is part of the test because after a failed read month may still be -1, which
                // would otherwise be reported as out of range instead of unreadable.
                if (ok && (month <= 0 || month > 12)) range = "month";
                break;
            case Std::WeekDay:
            case Std::LongWeekDay: {
                // The index is discarded: the name must be a real weekday, but it is not compared
                // with the date.
                int wd = 0;
                ok = lookup_name_in(kDays, 7, c.std == Std::WeekDay, value, wd);
                break;
            }
            case Std::Day:
            case Std::UnderDay:
            case Std::ZeroDay:
                if (c.std == Std::UnderDay && !value.empty() && value[0] == ' ') value.remove_prefix(1);
                // No range check yet, since the month and year that decide the last day may come
                // later in the layout.
                ok = getnum(value, c.std == Std::ZeroDay, day);
                break;
            case Std::UnderYearDay:
            case Std::ZeroYearDay:
                for (int i = 0; i < 2; ++i)
                    if (c.std == Std::UnderYearDay && !value.empty() && value[0] == ' ') value.remove_prefix(1);
                ok = getnum3(value, c.std == Std::ZeroYearDay, yday);
                break;
            case Std::Hour:
                ok = getnum(value, false, hour);
                if (hour < 0 || hour >= 24) range = "hour";
                break;
            case Std::Hour12:
            case Std::ZeroHour12:
                ok = getnum(value, c.std == Std::ZeroHour12, hour);
                if (hour < 0 || hour > 12) range = "hour";
                break;
            case Std::Minute:
            case Std::ZeroMinute:
                ok = getnum(value, c.std == Std::ZeroMinute, min);
                if (min < 0 || min >= 60) range = "minute";
                break;
            case Std::Second:
            case Std::ZeroSecond: {
                ok = getnum(value, c.std == Std::ZeroSecond, sec);
                // Without a number there is no seconds field for a fraction to belong to, so the
                // look at what follows is skipped.
                if (!ok) break;
                if (sec < 0 || sec >= 60) {
                    range = "second";
                    break;
                }
                // A fraction after the seconds is read even when the layout
                // has none, unless the layout's next element is one.
                if (value.size() >= 2 && (value[0] == '.' || value[0] == ',') && is_digit(value, 1)) {
                    // The layout handles the fraction itself, so it is left in value for the next
                    // round of the loop.
                    if (is_frac(next_chunk(layout).std)) break;
                    std::size_t n = 2;
                    while (is_digit(value, n)) ++n;
                    ok = nanoseconds(value, n, nsec, range);
                    value.remove_prefix(n);
                }
                break;
            }
            case Std::PM:
            case Std::Pm: {
                if (value.size() < 2) {
                    ok = false;
                    break;
                }
                std::string_view p = value.substr(0, 2);
                value.remove_prefix(2);
                bool upper = c.std == Std::PM;
                // The case must match the layout: PM takes "PM" or "AM", pm takes "pm" or "am".
                // Only flags are set here, because the hour may come after the marker.
                if (p == (upper ? "PM" : "pm")) pm = true;
                else if (p == (upper ? "AM" : "am")) am = true;
                else ok = false;
                break;
            }
            case Std::ISO8601TZ:
            case Std::ISO8601ColonTZ:
            case Std::ISO8601SecondsTZ:
            case Std::ISO8601ShortTZ:
            case Std::ISO8601ColonSecondsTZ:
                // These layouts allow "Z" in place of an offset; the Num forms enter below and
                // insist on a sign and digits.
                if (!value.empty() && value[0] == 'Z') {
                    value.remove_prefix(1);
                    z = utc();
                    z_set = true;
                    break;
                }
                [[fallthrough]];
            case Std::NumTZ:
            case Std::NumShortTZ:
            case Std::NumColonTZ:
            case Std::NumSecondsTz:
            case Std::NumColonSecondsTZ: {
                std::string_view sign, hh, mm, ss = "00";
                // Each branch cuts fixed positions after checking the length and any colons;
                // digits and sign are checked once for all of them below. Layouts without minutes
                // or seconds use "00", so the same arithmetic serves every width.
                if (c.std == Std::ISO8601ColonTZ || c.std == Std::NumColonTZ) {
                    if (value.size() < 6 || value[3] != ':') {
                        ok = false;
                        break;
                    }
                    sign = value.substr(0, 1), hh = value.substr(1, 2), mm = value.substr(4, 2);
                    value.remove_prefix(6);
                } else if (c.std == Std::NumShortTZ || c.std == Std::ISO8601ShortTZ) {
                    if (value.size() < 3) {
                        ok = false;
                        break;
                    }
                    sign = value.substr(0, 1), hh = value.substr(1, 2), mm = "00";
                    value.remove_prefix(3);
                } else if (c.std == Std::ISO8601ColonSecondsTZ || c.std == Std::NumColonSecondsTZ) {
                    if (value.size() < 9 || value[3] != ':' || value[6] != ':') {
                        ok = false;
                        break;
                    }
                    sign = value.substr(0, 1), hh = value.substr(1, 2), mm = value.substr(4, 2), ss = value.substr(7, 2);
                    value.remove_prefix(9);
                } else if (c.std == Std::ISO8601SecondsTZ || c.std == Std::NumSecondsTz) {
                    if (value.size() < 7) {
                        ok = false;
                        break;
                    }
                    sign = value.substr(0, 1), hh = value.substr(1, 2), mm = value.substr(3, 2), ss = value.substr(5, 2);
                    value.remove_prefix(7);
                } else {
                    if (value.size() < 5) {
                        ok = false;
                        break;
                    }
                    sign = value.substr(0, 1), hh = value.substr(1, 2), mm = value.substr(3, 2);
                    value.remove_prefix(5);
                }
                int h = 0, m = 0, s = 0;
                ok = getnum(hh, true, h) && getnum(mm, true, m) && getnum(ss, true, s);
                // "-07:30" gives (7 * 60 + 30) * 60 = 27000, negated below to -27000 seconds east
                // of UTC.
                zone_offset = (h * 60 + m) * 60 + s;
                offset_set = true;
                if (sign[0] == '-') zone_offset = -zone_offset;
                else if (sign[0] != '+') ok = false;
                break;
            }
            case Std::TZ: {
                if (value.size() >= 3 && value.substr(0, 3) == "UTC") {
                    z = utc();
                    z_set = true;
                    value.remove_prefix(3);
                    break;
                }
                std::size_t n = 0;
                if (!zone_name_len(value, n)) {
                    ok = false;
                    break;
                }
                // Only the text is kept for now; what it means depends on the date, which may not
                // be complete yet.
                zone_name = std::string(value.substr(0, n));
                value.remove_prefix(n);
                break;
            }
            case Std::FracSecond0: {
                std::size_t n = 1 + static_cast<std::size_t>(c.digits);
                if (value.size() < n) {
                    ok = false;
                    break;
                }
                ok = nanoseconds(value, n, nsec, range);
                value.remove_prefix(n);
                break;
            }
            case Std::FracSecond9: {
                // This form is optional: when no separator and digit follow, nothing is consumed,
                // nsec keeps its value and the parse goes on.
                if (value.size() < 2 || (value[0] != '.' && value[0] != ',') || !is_digit(value, 1)) break;
                std::size_t i = 0;
                while (is_digit(value, i + 1)) ++i;
                ok = nanoseconds(value, 1 + i, nsec, range);
                value.remove_prefix(1 + i);
                break;
            }
            case Std::None: break;
        }
        if (!range.empty()) return fail(c.elem, value, ": " + range + " out of range");
        if (!ok) return fail(c.elem, value, "");
    }
    // 3 PM becomes 15 and 12 AM becomes 0, while 12 PM stays 12.
    if (pm && hour < 12) hour += 12;
    else if (am && hour == 12) hour = 0;

    if (yday >= 0) {
        int d = 0, m = 0;
        if (is_leap(year)) {
            // The table below is for a common year, so a leap year is mapped onto it: day 60 is
            // February 29 and is settled here, and later days move down by one. Day 61 becomes 60,
            // which the table turns into March 1.
            if (yday == 31 + 29) {
                m = 2;
                d = 29;
            } else if (yday > 31 + 29) {
                --yday;
            }
        }
        if (yday < 1 || yday > 365) return fail("", value, ": day-of-year out of range");
        if (m == 0) {
            static constexpr int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
            // Dividing by 31 gives the right month or the one before it, and the comparison
            // corrects that. For day 60 the guess is 2; kBefore[2] = 59 is less than 60, so m
            // becomes 3 and d = 60 - 59 = 1.
            m = (yday - 1) / 31 + 1;
            if (kBefore[m] < yday) ++m;
            d = yday - kBefore[m - 1];
        }
        // A month or day that was also read must agree with the one derived from the day of the
        // year.
        if (month >= 0 && month != m) return fail("", value, ": day-of-year does not match month");
        month = m;
        if (day >= 0 && day != d) return fail("", value, ": day-of-year does not match day");
        day = d;
    } else {
        if (month < 0) month = 1;
        if (day < 0) day = 1;
    }
    if (day < 1 || day > days_in_month(month, year)) return fail("", value, ": day out of range");

    Parsed r;
    // Order of precedence: an explicit UTC wins, then a numeric offset, then an abbreviation, and
    // def applies only when the value named no zone.
    if (z_set) {
        r.t = date(year, month, day, hour, min, sec, nsec, z);
        return r;
    }
    if (offset_set) {
        Time t = date(year, month, day, hour, min, sec, nsec, utc());
        // The clock reading was taken as if it were UTC, so subtracting the offset gives the true
        // instant: 15:04 at -0700 becomes 22:04 UTC.
        t.sec -= zone_offset;
        ZoneAt at = lookup(local, unix_sec(t));
        // Local is used only if it has this very offset at that instant and, when an abbreviation
        // was read too, the same name.
        if (at.offset == zone_offset && (zone_name.empty() || at.name == zone_name)) {
            r.t = in(t, local);
            return r;
        }
        r.t = in(t, fixed_zone(zone_name, zone_offset));
        return r;
    }
    if (!zone_name.empty()) {
        Time t = date(year, month, day, hour, min, sec, nsec, utc());
        int offset = 0;
        if (lookup_name(local, zone_name, unix_sec(t), &offset)) {
            t.sec -= offset;
            r.t = in(t, local);
            return r;
        }
        if (zone_name.size() > 3 && zone_name.substr(0, 3) == "GMT") {
            std::int64_t h = 0;
            // The result can be ignored, as zone_name_len lets only a sign and digits follow
            // "GMT". "GMT+3" gives an offset of 3 * 3600 = 10800.
            atoi(std::string_view(zone_name).substr(3), h);
            offset = static_cast<int>(h * 3600);
        }
        r.t = in(t, fixed_zone(zone_name, offset));
        return r;
    }
    r.t = date(year, month, day, hour, min, sec, nsec, def);
    return r;
}

}  // namespace goi::stdlib::time
