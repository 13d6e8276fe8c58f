// Go's unicode/utf16 package: surrogate pairs for runes above U+FFFF, with
// U+FFFD standing in for invalid runes and unpaired surrogates.
#pragma once

#include <cstdint>
#include <tuple>

#include "interp/runtime/value.h"

namespace goi::stdlib::utf16 {

using Rune = std::int32_t;

bool is_surrogate(Rune r);  // utf16.IsSurrogate: r in U+D800..U+DFFF
// utf16.DecodeRune: the rune of a surrogate pair, U+FFFD when r1, r2 are not one.
Rune decode_rune(Rune r1, Rune r2);
// utf16.EncodeRune: the pair for r; U+FFFD, U+FFFD when r needs none or is invalid.
std::tuple<Rune, Rune> encode_rune(Rune r);
go::Slice<std::uint16_t> encode(go::Slice<Rune> s);  // utf16.Encode
go::Slice<Rune> decode(go::Slice<std::uint16_t> s);  // utf16.Decode

}  // namespace goi::stdlib::utf16
