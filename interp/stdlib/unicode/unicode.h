// Go's unicode package: rune classification against the range tables of
// Unicode 13.0.0 and simple case mapping, with Go's answers for every rune
// (negative and out-of-range runes belong to no class and map to themselves).
#pragma once

#include <cstdint>

#include "interp/stdlib/unicode/tables.h"

namespace goi::stdlib::unicode {

using Rune = std::int32_t;

inline constexpr Rune kMaxRune = 0x10FFFF;        // unicode.MaxRune
inline constexpr Rune kReplacementChar = 0xFFFD;  // unicode.ReplacementChar
inline constexpr Rune kMaxAscii = 0x7F;           // unicode.MaxASCII
inline constexpr Rune kMaxLatin1 = 0xFF;          // unicode.MaxLatin1

// unicode.Is: whether r is in the table.
bool is(const RangeTable* table, Rune r);

// unicode.IsOneOf / unicode.In: whether r is in any of the n tables.
bool is_one_of(const RangeTable* const* tables, std::size_t n, Rune r);

bool is_letter(Rune r);   // unicode.IsLetter: category L
bool is_digit(Rune r);    // unicode.IsDigit: category Nd
bool is_number(Rune r);   // unicode.IsNumber: category N
bool is_upper(Rune r);    // unicode.IsUpper: category Lu
bool is_lower(Rune r);    // unicode.IsLower: category Ll
bool is_title(Rune r);    // unicode.IsTitle: category Lt
bool is_mark(Rune r);     // unicode.IsMark: category M
bool is_punct(Rune r);    // unicode.IsPunct: category P
bool is_symbol(Rune r);   // unicode.IsSymbol: category S
bool is_control(Rune r);  // unicode.IsControl: C0 and C1 controls only
bool is_space(Rune r);    // unicode.IsSpace: White_Space, with Go's Latin-1 set
bool is_print(Rune r);    // unicode.IsPrint: L, M, N, P, S and U+0020
bool is_graphic(Rune r);  // unicode.IsGraphic: L, M, N, P, S and Zs

// unicode.To: r mapped to the given case (kUpperCase, kLowerCase, kTitleCase);
// r itself for an unknown case or a rune without a mapping.
Rune to(go::Int kind, Rune r);
Rune to_upper(Rune r);  // unicode.ToUpper
Rune to_lower(Rune r);  // unicode.ToLower
Rune to_title(Rune r);  // unicode.ToTitle

// unicode.SpecialCase: a []CaseRange consulted before the standard mapping.
using SpecialCase = go::Slice<CaseRange>;
SpecialCase turkish_case();                          // unicode.TurkishCase and unicode.AzeriCase
Rune special_to_upper(SpecialCase special, Rune r);  // SpecialCase.ToUpper
Rune special_to_lower(SpecialCase special, Rune r);  // SpecialCase.ToLower
Rune special_to_title(SpecialCase special, Rune r);  // SpecialCase.ToTitle

// unicode.SimpleFold: the next rune after r of r's case-folding orbit
// (wrapping to the smallest), or r when it has none.
Rune simple_fold(Rune r);

}  // namespace goi::stdlib::unicode
