// Go's reference layouts taken apart: next_chunk finds the next layout
// element ("2006", "Jan", "_2", "-07:00", ".000", ...) after a literal prefix.
#pragma once

#include <string_view>

namespace goi::stdlib::time {

enum class Std {
    None,
    LongMonth,     // January
    Month,         // Jan
    NumMonth,      // 1
    ZeroMonth,     // 01
    LongWeekDay,   // Monday
    WeekDay,       // Mon
    Day,           // 2
    UnderDay,      // _2
    ZeroDay,       // 02
    UnderYearDay,  // __2
    ZeroYearDay,   // 002
    Hour,          // 15
    Hour12,        // 3
    ZeroHour12,    // 03
    Minute,        // 4
    ZeroMinute,    // 04
    Second,        // 5
    ZeroSecond,    // 05
    LongYear,      // 2006
    Year,          // 06
    PM,            // PM
    Pm,            // pm
    TZ,            // MST
    ISO8601TZ,             // Z0700
    ISO8601SecondsTZ,      // Z070000
    ISO8601ShortTZ,        // Z07
    ISO8601ColonTZ,        // Z07:00
    ISO8601ColonSecondsTZ, // Z07:00:00
    NumTZ,                 // -0700
    NumSecondsTz,          // -070000
    NumShortTZ,            // -07
    NumColonTZ,            // -07:00
    NumColonSecondsTZ,     // -07:00:00
    FracSecond0,           // .0, .00, ... (digits fixed)
    FracSecond9,           // .9, .99, ... (trailing zeros dropped)
};

struct Chunk {
    std::string_view prefix;  // literal text before the element
    Std std = Std::None;      // None: no element left (prefix is the rest)
    std::string_view elem;    // the element's own text
    std::string_view suffix;  // what follows
    int digits = 0;           // fractional seconds: how many
    char separator = '.';     // fractional seconds: '.' or ','
};

Chunk next_chunk(std::string_view layout);

}  // namespace goi::stdlib::time
