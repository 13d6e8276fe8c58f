// Time.Format: each layout element replaced by the time's value in the
// element's form; everything else copied.
#include <string>

#include "interp/stdlib/time/layout.h"
#include "interp/stdlib/time/time.h"

namespace goi::stdlib::time {

namespace {

// x in decimal, zero-padded to width digits (after a '-').
void append_int(std::string& b, std::int64_t x, int width) {
    // The magnitude is kept unsigned because negating the smallest int64 would overflow.
    std::uint64_t u = static_cast<std::uint64_t>(x);
    if (x < 0) {
        b += '-';
        u = 0 - u;
    }
    char buf[24];
    int n = 0;
    // A do loop, so that 0 still yields one digit. Digits come out lowest first and are copied in
    // reverse; -5 with width 4 prints as "-0005".
    do {
        buf[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u > 0);
    for (int i = n; i < width; ++i) b += '0';
    while (n > 0) b += buf[--n];
}

// Writes nsec as nine digits with leading zeros, then keeps the first ones, cutting rather than
// rounding. 5000000 becomes "005000000", which gives ".005" for three digits.
void append_frac(std::string& b, int nsec, int digits, char sep, bool trim) {
    if (digits > 9) digits = 9;
    char buf[9];
    for (int i = 8, u = nsec; i >= 0; --i, u /= 10) buf[i] = static_cast<char>('0' + u % 10);
    int n = digits;
    if (trim) {
        while (n > 0 && buf[n - 1] == '0') --n;
        // When trimming leaves no digits, the separator goes too, so a whole second prints
        // nothing.
        if (n == 0) return;
    }
    b += sep;
    b.append(buf, static_cast<std::size_t>(n));
}

void append_offset(std::string& b, Std std, int offset) {
    bool z_form = std == Std::ISO8601TZ || std == Std::ISO8601ColonTZ || std == Std::ISO8601SecondsTZ ||
                  std == Std::ISO8601ShortTZ || std == Std::ISO8601ColonSecondsTZ;
    // Only the Z elements shorten a zero offset to "Z"; the numeric ones go on and print "+00"
    // with their further digits.
    if (offset == 0 && z_form) {
        b += 'Z';
        return;
    }
    // zone counts minutes and abs seconds, and both drop the sign once it is printed: offset
    // -19800 gives zone 330, printed as "-0530" for "-0700".
    int zone = offset / 60;
    int abs = offset;
    if (zone < 0) {
        b += '-';
        zone = -zone;
        abs = -abs;
    } else {
        b += '+';
    }
    append_int(b, zone / 60, 2);
    bool colon = std == Std::ISO8601ColonTZ || std == Std::NumColonTZ || std == Std::ISO8601ColonSecondsTZ ||
                 std == Std::NumColonSecondsTZ;
    if (colon) b += ':';
    // The hour-only elements leave the minutes out, so an offset of +05:30 prints as "+05".
    if (std != Std::NumShortTZ && std != Std::ISO8601ShortTZ) append_int(b, zone % 60, 2);
    if (std == Std::ISO8601SecondsTZ || std == Std::NumSecondsTz || std == Std::NumColonSecondsTZ ||
        std == Std::ISO8601ColonSecondsTZ) {
        if (std == Std::NumColonSecondsTZ || std == Std::ISO8601ColonSecondsTZ) b += ':';
        append_int(b, abs % 60, 2);
    }
}

}  // namespace

std::string format(const Time& t, std::string_view layout) {
    // The fields are split out once, before the loop, so all elements describe the same instant in
    // the same zone.
    Fields f = fields(t);
    std::string b;
    b.reserve(layout.size() + 10);
    while (!layout.empty()) {
        Chunk c = next_chunk(layout);
        b += c.prefix;
        // Tested after the prefix is copied: in the last chunk the prefix is the remaining literal
        // text, which would otherwise be lost.
        if (c.std == Std::None) break;
        layout = c.suffix;
        switch (c.std) {
            case Std::Year: append_int(b, f.year % 100, 2); break;
            case Std::LongYear: append_int(b, f.year, 4); break;
            case Std::Month: b += month_string(f.month).substr(0, 3); break;
            case Std::LongMonth: b += month_string(f.month); break;
            // Width 0 means no padding; the zero-padded elements pass 2.
            case Std::NumMonth: append_int(b, f.month, 0); break;
            case Std::ZeroMonth: append_int(b, f.month, 2); break;
            case Std::WeekDay: b += weekday_string(f.weekday).substr(0, 3); break;
            case Std::LongWeekDay: b += weekday_string(f.weekday); break;
            case Std::Day: append_int(b, f.day, 0); break;
            case Std::UnderDay:
                if (f.day < 10) b += ' ';
                append_int(b, f.day, 0);
                break;
            case Std::ZeroDay: append_int(b, f.day, 2); break;
            case Std::UnderYearDay:
                // Pads to three columns with spaces: day 7 gets two, day 45 one, day 200 none.
                if (f.yday < 100) {
                    b += ' ';
                    if (f.yday < 10) b += ' ';
                }
                append_int(b, f.yday, 0);
                break;
            case Std::ZeroYearDay: append_int(b, f.yday, 3); break;
            case Std::Hour: append_int(b, f.hour, 2); break;
            case Std::Hour12:
            case Std::ZeroHour12: {
                // On a 12-hour clock both 0 and 12 leave remainder 0 and show as 12; 13 shows as
                // 1.
                int hr = f.hour % 12;
                append_int(b, hr == 0 ? 12 : hr, c.std == Std::ZeroHour12 ? 2 : 0);
                break;
            }
            case Std::Minute: append_int(b, f.min, 0); break;
            case Std::ZeroMinute: append_int(b, f.min, 2); break;
            case Std::Second: append_int(b, f.sec, 0); break;
            case Std::ZeroSecond: append_int(b, f.sec, 2); break;
            case Std::PM: b += f.hour >= 12 ? "PM" : "AM"; break;
            case Std::Pm: b += f.hour >= 12 ? "pm" : "am"; break;
            case Std::TZ:
                if (!f.zone.empty()) {
                    b += f.zone;
                } else {
                    // A zone without an abbreviation prints its offset instead, with hours and
                    // minutes but no colon: 19800 seconds gives "+0530".
                    int zone = f.offset / 60;
                    if (zone < 0) {
                        b += '-';
                        zone = -zone;
                    } else {
                        b += '+';
                    }
                    append_int(b, zone / 60, 2);
                    append_int(b, zone % 60, 2);
                }
                break;
            case Std::FracSecond0: append_frac(b, f.nsec, c.digits, c.separator, false); break;
            case Std::FracSecond9: append_frac(b, f.nsec, c.digits, c.separator, true); break;
            // All remaining elements are zone offsets. A new Std value without its own case would
            // also land here and print as an offset.
            default: append_offset(b, c.std, f.offset); break;
        }
    }
    return b;
}

}  // namespace goi::stdlib::time
