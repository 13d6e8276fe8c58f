// Go's unicode/utf8 package. Decoding follows Go exactly: an invalid or
// truncated sequence, an overlong form or a surrogate decodes as RuneError
// with width 1 (width 0 for empty input), and encoding an invalid rune writes
// RuneError's three bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "interp/runtime/value.h"

namespace goi::stdlib::utf8 {

using Rune = std::int32_t;

inline constexpr Rune kRuneError = 0xFFFD;  // utf8.RuneError
inline constexpr Rune kRuneSelf = 0x80;     // utf8.RuneSelf
inline constexpr Rune kMaxRune = 0x10FFFF;  // utf8.MaxRune
inline constexpr int kUtfMax = 4;           // utf8.UTFMax

// A decoded rune and the number of bytes it took.
struct Decoded {
    Rune rune;
    go::Int size;
};

// Core operations over raw bytes; the Go-facing functions below wrap them.
Decoded decode(const std::uint8_t* p, go::Int n);
Decoded decode_last(const std::uint8_t* p, go::Int n);
bool full(const std::uint8_t* p, go::Int n);
go::Int count(const std::uint8_t* p, go::Int n);
bool valid(const std::uint8_t* p, go::Int n);
// Writes r's encoding (RuneError's for an invalid rune) to out, which has room
// for kUtfMax bytes; returns the number of bytes written.
int encode(std::uint8_t* out, Rune r);
// Appends r's encoding to s.
void append(std::string& s, Rune r);

inline Decoded decode(std::string_view s) {
    return decode(reinterpret_cast<const std::uint8_t*>(s.data()), static_cast<go::Int>(s.size()));
}

using Bytes = go::Slice<std::uint8_t>;

go::Int rune_len(Rune r);         // utf8.RuneLen: -1 for an invalid rune
bool valid_rune(Rune r);          // utf8.ValidRune
bool rune_start(std::uint8_t b);  // utf8.RuneStart
bool full_rune(Bytes p);          // utf8.FullRune
bool full_rune_in_string(go::String s);
std::tuple<Rune, go::Int> decode_rune(Bytes p);  // utf8.DecodeRune
std::tuple<Rune, go::Int> decode_rune_in_string(go::String s);
std::tuple<Rune, go::Int> decode_last_rune(Bytes p);
std::tuple<Rune, go::Int> decode_last_rune_in_string(go::String s);
// utf8.EncodeRune: writes into p and returns the count; raises Go's index
// error when p is too short.
go::Int encode_rune(Bytes p, Rune r);
Bytes append_rune(Bytes p, Rune r);  // utf8.AppendRune: grows p as append does
go::Int rune_count(Bytes p);
go::Int rune_count_in_string(go::String s);
bool valid_bytes(Bytes p);        // utf8.Valid
bool valid_string(go::String s);  // utf8.ValidString

}  // namespace goi::stdlib::utf8
