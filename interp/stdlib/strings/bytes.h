// Go's bytes package (its functions; Buffer and Reader come with io) over
// []byte. Pieces of an argument are subslices of it with the capacities Go
// gives them (Split and Fields pieces end their capacity at their length,
// except a final rest piece); transformations return new slices.
#pragma once

#include <tuple>

#include "interp/stdlib/strings/text.h"
#include "interp/stdlib/unicode/unicode.h"

namespace goi::stdlib::bytes {

using go::Int;
using go::String;
using Rune = text::Rune;
using BytesSlice = go::Slice<Bytes>;

Int compare(Bytes a, Bytes b);
bool contains(Bytes b, Bytes sub);
bool contains_any(Bytes b, String chars);
bool contains_rune(Bytes b, Rune r);
Int count(Bytes s, Bytes sep);
std::tuple<Bytes, Bytes, bool> cut(Bytes s, Bytes sep);
bool equal(Bytes a, Bytes b);
bool equal_fold(Bytes s, Bytes t);
BytesSlice fields(Bytes s);
BytesSlice fields_func(Bytes s, text::RunePredicate f);
bool has_prefix(Bytes s, Bytes prefix);
bool has_suffix(Bytes s, Bytes suffix);
Int index(Bytes s, Bytes sep);
Int index_any(Bytes s, String chars);
Int index_byte(Bytes b, std::uint8_t c);
Int index_func(Bytes s, text::RunePredicate f);
Int index_rune(Bytes s, Rune r);
Bytes join(BytesSlice s, Bytes sep);
Int last_index(Bytes s, Bytes sep);
Int last_index_any(Bytes s, String chars);
Int last_index_byte(Bytes s, std::uint8_t c);
Int last_index_func(Bytes s, text::RunePredicate f);
Bytes map(text::RuneMapping mapping, Bytes s);
Bytes repeat(Bytes b, Int count);  // panics "bytes: negative Repeat count"
Bytes replace(Bytes s, Bytes old_s, Bytes new_s, Int n);
Bytes replace_all(Bytes s, Bytes old_s, Bytes new_s);
go::Slice<Rune> runes(Bytes s);
BytesSlice split(Bytes s, Bytes sep);
BytesSlice split_after(Bytes s, Bytes sep);
BytesSlice split_after_n(Bytes s, Bytes sep, Int n);
BytesSlice split_n(Bytes s, Bytes sep, Int n);
Bytes title(Bytes s);
Bytes to_lower(Bytes s);
Bytes to_title(Bytes s);
Bytes to_upper(Bytes s);
Bytes to_valid_utf8(Bytes s, Bytes replacement);
Bytes to_upper_special(unicode::SpecialCase c, Bytes s);
Bytes to_lower_special(unicode::SpecialCase c, Bytes s);
Bytes to_title_special(unicode::SpecialCase c, Bytes s);
Bytes trim(Bytes s, String cutset);
Bytes trim_func(Bytes s, text::RunePredicate f);
Bytes trim_left(Bytes s, String cutset);
Bytes trim_left_func(Bytes s, text::RunePredicate f);
Bytes trim_prefix(Bytes s, Bytes prefix);
Bytes trim_right(Bytes s, String cutset);
Bytes trim_right_func(Bytes s, text::RunePredicate f);
Bytes trim_space(Bytes s);
Bytes trim_suffix(Bytes s, Bytes suffix);

}  // namespace goi::stdlib::bytes
