// What an unquoted (plain) YAML scalar reads back as. The encoder uses it to
// decide whether a text may be written without quotes; the decoder uses it to
// give untagged plain scalars their type.
#pragma once

#include <cstdint>
#include <string_view>

namespace corvane::yaml {

enum class PlainKind { Null, Bool, Int, Float, Timestamp, Merge, String };

// The value of a resolved scalar: the truth value, the integer (in i, or in
// u with is_unsigned when it exceeds int64) or the float.
struct PlainValue {
    bool b = false;
    int64_t i = 0;
    uint64_t u = 0;
    bool is_unsigned = false;
    double f = 0;
};

// The kind that the plain scalar s resolves to: null (~, null, Null, NULL,
// empty), true/false in three capitalisations, integers in decimal, 0x, 0o,
// 0b and leading-zero octal (underscores ignored), floats (also .inf, .nan),
// timestamps (YYYY-M-D with an optional time), the merge key <<; else String.
// When value is given, it receives the scalar's value.
PlainKind resolve_plain(std::string_view s, PlainValue* value = nullptr);

// YAML 1.1 truth words (y, yes, on, off, ... in their usual capitalisations),
// which are read as texts but quoted on output for older readers.
bool is_old_bool(std::string_view s);

// YAML 1.1 sexagesimal numbers such as 1:30 or -12:30:05.5, likewise quoted.
bool is_base60_float(std::string_view s);

// Whether s may be written plain: it reads back as a text and is neither an
// old truth word nor sexagesimal. (The emitter may still quote it because of
// its characters.)
bool plain_keeps_text(std::string_view s);

}  // namespace corvane::yaml
