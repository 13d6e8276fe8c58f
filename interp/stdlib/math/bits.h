// Go's math/bits package. Div and Rem raise Go's run-time errors: division
// by zero through the runtime, "integer overflow" (Div when the quotient
// does not fit) as a HostRuntimeError until the runtime's table has it.
#pragma once

#include <cstdint>
#include <tuple>

#include "interp/runtime/value.h"

namespace goi::stdlib::bits {

using go::Int;
using go::Uint;

// Matches the implementation, where the Uint functions rotate modulo 64 or forward to the 64-bit
// ones.
inline constexpr Int kUintSize = 64;  // bits.UintSize

// In each family the plain name works on Uint and a suffix gives the width in bits. The width
// matters for zero: leading_zeros8(0) is 8 and leading_zeros64(0) is 64.
Int leading_zeros(Uint x);
Int leading_zeros8(std::uint8_t x);
Int leading_zeros16(std::uint16_t x);
Int leading_zeros32(std::uint32_t x);
Int leading_zeros64(std::uint64_t x);
Int trailing_zeros(Uint x);
Int trailing_zeros8(std::uint8_t x);
Int trailing_zeros16(std::uint16_t x);
Int trailing_zeros32(std::uint32_t x);
Int trailing_zeros64(std::uint64_t x);
Int ones_count(Uint x);
Int ones_count8(std::uint8_t x);
Int ones_count16(std::uint16_t x);
Int ones_count32(std::uint32_t x);
Int ones_count64(std::uint64_t x);
// k may be any Int; negative values rotate right and whole turns drop out.
Uint rotate_left(Uint x, Int k);
std::uint8_t rotate_left8(std::uint8_t x, Int k);
std::uint16_t rotate_left16(std::uint16_t x, Int k);
std::uint32_t rotate_left32(std::uint32_t x, Int k);
std::uint64_t rotate_left64(std::uint64_t x, Int k);
Uint reverse(Uint x);
std::uint8_t reverse8(std::uint8_t x);
std::uint16_t reverse16(std::uint16_t x);
std::uint32_t reverse32(std::uint32_t x);
std::uint64_t reverse64(std::uint64_t x);
Uint reverse_bytes(Uint x);
std::uint16_t reverse_bytes16(std::uint16_t x);
std::uint32_t reverse_bytes32(std::uint32_t x);
std::uint64_t reverse_bytes64(std::uint64_t x);
// The number of bits needed to hold x: 0 for 0, and 8 for len8(255).
Int len(Uint x);
Int len8(std::uint8_t x);
Int len16(std::uint16_t x);
Int len32(std::uint32_t x);
Int len64(std::uint64_t x);
// (sum, carryOut), (diff, borrowOut), (hi, lo), (quo, rem).
std::tuple<Uint, Uint> add(Uint x, Uint y, Uint carry);
// The carry must be 0 or 1. To add longer numbers, start at the lowest word and pass each carryOut
// into the next call; sub chains its borrow in the same way.
std::tuple<std::uint32_t, std::uint32_t> add32(std::uint32_t x, std::uint32_t y,
                                               std::uint32_t carry);
std::tuple<std::uint64_t, std::uint64_t> add64(std::uint64_t x, std::uint64_t y,
                                               std::uint64_t carry);
std::tuple<Uint, Uint> sub(Uint x, Uint y, Uint borrow);
std::tuple<std::uint32_t, std::uint32_t> sub32(std::uint32_t x, std::uint32_t y,
                                               std::uint32_t borrow);
std::tuple<std::uint64_t, std::uint64_t> sub64(std::uint64_t x, std::uint64_t y,
                                               std::uint64_t borrow);
std::tuple<Uint, Uint> mul(Uint x, Uint y);
// The high half comes first, the same order in which div and rem take their hi and lo.
std::tuple<std::uint32_t, std::uint32_t> mul32(std::uint32_t x, std::uint32_t y);
std::tuple<std::uint64_t, std::uint64_t> mul64(std::uint64_t x, std::uint64_t y);
std::tuple<Uint, Uint> div(Uint hi, Uint lo, Uint y);
// Divides the double-width value hi:lo and needs y > hi; a smaller y raises an error instead of
// returning a truncated quotient. div32(1, 0, 2) is (0x80000000, 0).
std::tuple<std::uint32_t, std::uint32_t> div32(std::uint32_t hi, std::uint32_t lo, std::uint32_t y);
std::tuple<std::uint64_t, std::uint64_t> div64(std::uint64_t hi, std::uint64_t lo, std::uint64_t y);
Uint rem(Uint hi, Uint lo, Uint y);
// Needs only a non-zero y, so it also answers where div32 would overflow: rem32(7, 0, 5) is 2.
std::uint32_t rem32(std::uint32_t hi, std::uint32_t lo, std::uint32_t y);
std::uint64_t rem64(std::uint64_t hi, std::uint64_t lo, std::uint64_t y);

}  // namespace goi::stdlib::bits
