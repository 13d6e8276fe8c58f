// Go strings: concatenation, comparison, conversions to and from []byte and
// []rune, and UTF-8 decoding exactly as Go's for-range and conversions do it
// (an invalid byte decodes as U+FFFD of width 1; surrogates and values past
// U+10FFFF encode as U+FFFD).
#pragma once

#include <cstdint>

#include "interp/runtime/value.h"

namespace go {

inline constexpr std::int32_t kRuneError = 0xFFFD;
inline constexpr std::int32_t kMaxRune = 0x10FFFF;

// a + b, and the concatenation of n strings (one allocation).
String concat(String a, String b);
String concat_n(const String* parts, int n);

// <0, 0, >0 as bytes compare (Go's string ordering).
int compare(String a, String b);
inline bool equal(String a, String b) {
    return a.len == b.len && (a.ptr == b.ptr || compare(a, b) == 0);
}

// []byte(s), string(b): copies.
Slice<std::uint8_t> string_to_bytes(String s);
String bytes_to_string(const std::uint8_t* p, std::int64_t n);

// []rune(s), string(runes).
Slice<std::int32_t> string_to_runes(String s);
String runes_to_string(const std::int32_t* p, std::int64_t n);

// string(r) for an integer r (any value: out of range gives "\uFFFD").
String rune_to_string(std::int64_t r);

// One step of decoding, as for range over a string.
struct DecodedRune {
    std::int32_t rune;
    std::int32_t size;  // bytes consumed: 1..4, 0 only at the end
};
DecodedRune decode_rune(const std::uint8_t* p, std::int64_t n);
// Bytes UTF-8 needs for r (invalid runes count as U+FFFD: 3).
int rune_len(std::int32_t r);
// Writes r's encoding (up to 4 bytes); returns the count.
int encode_rune(std::uint8_t* dst, std::int32_t r);
// Number of runes in s (utf8.RuneCountInString).
std::int64_t rune_count(String s);

// Hash of the bytes (the map's string hash).
std::uint64_t string_hash(String s, std::uint64_t seed);
std::uint64_t mem_hash(const void* p, std::size_t n, std::uint64_t seed);

}  // namespace go
