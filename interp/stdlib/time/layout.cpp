// The layout scanner shared by Format and Parse.
#include "interp/stdlib/time/layout.h"

namespace goi::stdlib::time {

namespace {

// Scans a layout from left to right and returns at the first position where an element begins;
// characters that begin none are passed over and end up in the prefix. The caller feeds the
// returned suffix back in until std is None, since no position is remembered between calls. The
// pieces are views into the caller's text, which must outlive them. Where one element is the
// beginning of another, the longer is tried first.
bool starts(std::string_view s, std::size_t i, std::string_view p) { return s.substr(i, p.size()) == p; }

// Cuts the layout around the n bytes at i. Callers have already matched those bytes, so i + n
// stays within the text, which substr requires.
Chunk at(std::string_view layout, std::size_t i, std::size_t n, Std std) {
    Chunk c;
    c.prefix = layout.substr(0, i);
    c.std = std;
    c.elem = layout.substr(i, n);
    c.suffix = layout.substr(i + n);
    return c;
}

}  // namespace

Chunk next_chunk(std::string_view layout) {
    for (std::size_t i = 0; i < layout.size(); ++i) {
        char c = layout[i];
        switch (c) {
            case 'J':
                // "Jan" also begins "January"; testing only the short form would leave "uary"
                // behind as literal text.
                if (starts(layout, i, "Jan"))
                    return starts(layout, i, "January") ? at(layout, i, 7, Std::LongMonth) : at(layout, i, 3, Std::Month);
                break;
            case 'M':
                if (starts(layout, i, "Mon"))
                    return starts(layout, i, "Monday") ? at(layout, i, 6, Std::LongWeekDay)
                                                       : at(layout, i, 3, Std::WeekDay);
                if (starts(layout, i, "MST")) return at(layout, i, 3, Std::TZ);
                break;
            case '0':
                if (i + 1 < layout.size() && layout[i + 1] >= '1' && layout[i + 1] <= '6') {
                    static constexpr Std kZero[] = {Std::ZeroMonth,  Std::ZeroDay,    Std::ZeroHour12,
                                                    Std::ZeroMinute, Std::ZeroSecond, Std::Year};
                    // The second digit, '1' to '6', selects the entry: "03" takes index 2, the
                    // zero-padded 12-hour clock, and "06" the two-digit year.
                    return at(layout, i, 2, kZero[layout[i + 1] - '1']);
                }
                // Reached because the second '0' fails the range test above.
                if (starts(layout, i, "002")) return at(layout, i, 3, Std::ZeroYearDay);
                break;
            case '1':
                if (starts(layout, i, "15")) return at(layout, i, 2, Std::Hour);
                // A 1 not followed by 5 is the month wherever it stands, even within other digits:
                // "10" gives the month and then a literal 0.
                return at(layout, i, 1, Std::NumMonth);
            case '2':
                if (starts(layout, i, "2006")) return at(layout, i, 4, Std::LongYear);
                return at(layout, i, 1, Std::Day);
            case '_':
                if (starts(layout, i, "_2")) {
                    // "_2006" is a literal underscore before the year.
                    if (starts(layout, i, "_2006")) return at(layout, i + 1, 4, Std::LongYear);
                    return at(layout, i, 2, Std::UnderDay);
                }
                // At the first of two underscores "_2" does not match, so this test is still
                // reached and takes all three characters.
                if (starts(layout, i, "__2")) return at(layout, i, 3, Std::UnderYearDay);
                break;
            case '3': return at(layout, i, 1, Std::Hour12);
            case '4': return at(layout, i, 1, Std::Minute);
            case '5': return at(layout, i, 1, Std::Second);
            case 'P':
                if (starts(layout, i, "PM")) return at(layout, i, 2, Std::PM);
                break;
            case 'p':
                if (starts(layout, i, "pm")) return at(layout, i, 2, Std::Pm);
                break;
            case '-':
                // The order matters: "-0700" begins "-070000", "-07:00" begins "-07:00:00", and
                // "-07" begins them all, so it comes last.
                if (starts(layout, i, "-070000")) return at(layout, i, 7, Std::NumSecondsTz);
                if (starts(layout, i, "-07:00:00")) return at(layout, i, 9, Std::NumColonSecondsTZ);
                if (starts(layout, i, "-0700")) return at(layout, i, 5, Std::NumTZ);
                if (starts(layout, i, "-07:00")) return at(layout, i, 6, Std::NumColonTZ);
                if (starts(layout, i, "-07")) return at(layout, i, 3, Std::NumShortTZ);
                break;
            case 'Z':
                // Same order as for the minus forms. A Z without "07" after it matches nothing and
                // stays literal.
                if (starts(layout, i, "Z070000")) return at(layout, i, 7, Std::ISO8601SecondsTZ);
                if (starts(layout, i, "Z07:00:00")) return at(layout, i, 9, Std::ISO8601ColonSecondsTZ);
                if (starts(layout, i, "Z0700")) return at(layout, i, 5, Std::ISO8601TZ);
                if (starts(layout, i, "Z07:00")) return at(layout, i, 6, Std::ISO8601ColonTZ);
                if (starts(layout, i, "Z07")) return at(layout, i, 3, Std::ISO8601ShortTZ);
                break;
            case '.':
            case ',':
                // The separator belongs to the element, so both fraction forms need at least one 0
                // or 9 directly after it.
                if (i + 1 < layout.size() && (layout[i + 1] == '0' || layout[i + 1] == '9')) {
                    char ch = layout[i + 1];
                    std::size_t j = i + 1;
                    while (j < layout.size() && layout[j] == ch) ++j;
                    // A run of zeros or nines followed by another digit is literal.
                    if (!(j < layout.size() && layout[j] >= '0' && layout[j] <= '9')) {
                        // When the run is refused, only the separator is passed over and scanning
                        // resumes at the next character: in ".002" the point is literal and "002"
                        // is then the day of the year.
                        Chunk k = at(layout, i, j - i, ch == '0' ? Std::FracSecond0 : Std::FracSecond9);
                        // The separator is not counted: ".000" has length 4 and gives 3 digits.
                        k.digits = static_cast<int>(j - i - 1);
                        k.separator = c;
                        return k;
                    }
                }
                break;
            default: break;
        }
    }
    // No element was found, so std stays None and the whole text is the prefix; an empty layout
    // ends here too, with an empty prefix.
    Chunk none;
    none.prefix = layout;
    return none;
}

}  // namespace goi::stdlib::time
