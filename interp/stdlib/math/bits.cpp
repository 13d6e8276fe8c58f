// math/bits on the compiler's builtins and 128-bit arithmetic.
#include "interp/stdlib/math/bits.h"

#include <bit>

#include "interp/runtime/errors.h"
#include "interp/stdlib/strings/host.h"

namespace goi::stdlib::bits {

// countl_zero counts within the width of its argument type, so the parameter type decides the
// answer: 1 gives 7 as uint8 and 63 as uint64. Zero is defined and gives the full width, unlike
// with __builtin_clz.
Int leading_zeros(Uint x) { return std::countl_zero(x); }
Int leading_zeros8(std::uint8_t x) { return std::countl_zero(x); }
Int leading_zeros16(std::uint16_t x) { return std::countl_zero(x); }
Int leading_zeros32(std::uint32_t x) { return std::countl_zero(x); }
Int leading_zeros64(std::uint64_t x) { return std::countl_zero(x); }
// Zero has no set bit to stop at and gives the width of the type, such as 8 for uint8.
Int trailing_zeros(Uint x) { return std::countr_zero(x); }
Int trailing_zeros8(std::uint8_t x) { return std::countr_zero(x); }
Int trailing_zeros16(std::uint16_t x) { return std::countr_zero(x); }
Int trailing_zeros32(std::uint32_t x) { return std::countr_zero(x); }
Int trailing_zeros64(std::uint64_t x) { return std::countr_zero(x); }
Int ones_count(Uint x) { return std::popcount(x); }
Int ones_count8(std::uint8_t x) { return std::popcount(x); }
Int ones_count16(std::uint16_t x) { return std::popcount(x); }
Int ones_count32(std::uint32_t x) { return std::popcount(x); }
Int ones_count64(std::uint64_t x) { return std::popcount(x); }

// A negative k rotates right; only k mod the width matters.
Uint rotate_left(Uint x, Int k) { return std::rotl(x, static_cast<int>(k % 64)); }
// The remainder is taken before the cast to int, so a large k is not cut short. It keeps the sign
// of k, and std::rotl turns a negative count into a right rotation: k = 9 rotates left by 1 and k
// = -3 right by 3.
std::uint8_t rotate_left8(std::uint8_t x, Int k) { return std::rotl(x, static_cast<int>(k % 8)); }
std::uint16_t rotate_left16(std::uint16_t x, Int k) {
    return std::rotl(x, static_cast<int>(k % 16));
}
std::uint32_t rotate_left32(std::uint32_t x, Int k) {
    return std::rotl(x, static_cast<int>(k % 32));
}
std::uint64_t rotate_left64(std::uint64_t x, Int k) {
    return std::rotl(x, static_cast<int>(k % 64));
}

// Swaps the nibbles, then the bit pairs, then neighbouring bits. 0x01 becomes 0x10, 0x40 and at
// last 0x80.
std::uint8_t reverse8(std::uint8_t x) {
    x = static_cast<std::uint8_t>((x & 0xF0) >> 4 | (x & 0x0F) << 4);
    x = static_cast<std::uint8_t>((x & 0xCC) >> 2 | (x & 0x33) << 2);
    return static_cast<std::uint8_t>((x & 0xAA) >> 1 | (x & 0x55) << 1);
}
// The three masked swaps reverse the bits inside each byte, and the byte swap then reverses the
// order of the bytes. Both halves are needed for a full reversal.
std::uint64_t reverse64(std::uint64_t x) {
    x = (x >> 1 & 0x5555555555555555ull) | (x & 0x5555555555555555ull) << 1;
    x = (x >> 2 & 0x3333333333333333ull) | (x & 0x3333333333333333ull) << 2;
    x = (x >> 4 & 0x0F0F0F0F0F0F0F0Full) | (x & 0x0F0F0F0F0F0F0F0Full) << 4;
    return __builtin_bswap64(x);
}
// The widened value comes out reversed in the top 16 bits and is shifted back down: 0x0001 becomes
// 1<<63 and then 0x8000.
std::uint16_t reverse16(std::uint16_t x) { return static_cast<std::uint16_t>(reverse64(x) >> 48); }
std::uint32_t reverse32(std::uint32_t x) { return static_cast<std::uint32_t>(reverse64(x) >> 32); }
Uint reverse(Uint x) { return reverse64(x); }
Uint reverse_bytes(Uint x) { return __builtin_bswap64(x); }
std::uint16_t reverse_bytes16(std::uint16_t x) { return __builtin_bswap16(x); }
std::uint32_t reverse_bytes32(std::uint32_t x) { return __builtin_bswap32(x); }
std::uint64_t reverse_bytes64(std::uint64_t x) { return __builtin_bswap64(x); }

// bit_width is the position of the highest set bit counted from 1, so 8 gives 4 and 0 gives 0.
Int len(Uint x) { return std::bit_width(x); }
Int len8(std::uint8_t x) { return std::bit_width(x); }
Int len16(std::uint16_t x) { return std::bit_width(x); }
Int len32(std::uint32_t x) { return std::bit_width(x); }
Int len64(std::uint64_t x) { return std::bit_width(x); }

std::tuple<std::uint64_t, std::uint64_t> add64(std::uint64_t x, std::uint64_t y,
                                               std::uint64_t carry) {
    // Wraps modulo 2^64. With x all ones, y = 0 and carry = 1 the sum is 0; x & y is 0, but (x |
    // y) & ~sum has its top bit set, so the carry out is 1. The carry in must be 0 or 1.
    std::uint64_t sum = x + y + carry;
    // The carry out is set when the top bit overflowed in either addition.
    std::uint64_t out = ((x & y) | ((x | y) & ~sum)) >> 63;
    return {sum, out};
}
std::tuple<std::uint32_t, std::uint32_t> add32(std::uint32_t x, std::uint32_t y,
                                               std::uint32_t carry) {
    // Widening x first makes the whole sum 64-bit, so the carry is simply bit 32.
    std::uint64_t sum = std::uint64_t{x} + y + carry;
    return {static_cast<std::uint32_t>(sum), static_cast<std::uint32_t>(sum >> 32)};
}
std::tuple<Uint, Uint> add(Uint x, Uint y, Uint carry) { return add64(x, y, carry); }

std::tuple<std::uint64_t, std::uint64_t> sub64(std::uint64_t x, std::uint64_t y,
                                               std::uint64_t borrow) {
    std::uint64_t diff = x - y - borrow;
    // The top bit borrows when x has 0 and y has 1 there, or when the two are equal and the
    // difference still has 1, which means a borrow came up from below. For 0 - 0 - 1 the second
    // case applies and the borrow out is 1.
    std::uint64_t out = ((~x & y) | (~(x ^ y) & diff)) >> 63;
    return {diff, out};
}
std::tuple<std::uint32_t, std::uint32_t> sub32(std::uint32_t x, std::uint32_t y,
                                               std::uint32_t borrow) {
    std::uint32_t diff = x - y - borrow;
    std::uint32_t out = ((~x & y) | (~(x ^ y) & diff)) >> 31;
    return {diff, out};
}
std::tuple<Uint, Uint> sub(Uint x, Uint y, Uint borrow) { return sub64(x, y, borrow); }

std::tuple<std::uint64_t, std::uint64_t> mul64(std::uint64_t x, std::uint64_t y) {
    // The cast has to come before the multiplication, or the product would wrap at 64 bits and
    // lose its high half.
    unsigned __int128 p = static_cast<unsigned __int128>(x) * y;
    return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
}
std::tuple<std::uint32_t, std::uint32_t> mul32(std::uint32_t x, std::uint32_t y) {
    // 0xFFFFFFFF * 2 is 0x1FFFFFFFE, returned as (1, 0xFFFFFFFE).
    std::uint64_t p = std::uint64_t{x} * y;
    return {static_cast<std::uint32_t>(p >> 32), static_cast<std::uint32_t>(p)};
}
std::tuple<Uint, Uint> mul(Uint x, Uint y) { return mul64(x, y); }

namespace {

[[noreturn]] void overflow() { throw HostRuntimeError("integer overflow"); }

}  // namespace

std::tuple<std::uint64_t, std::uint64_t> div64(std::uint64_t hi, std::uint64_t lo,
                                               std::uint64_t y) {
    // Zero is tested first, because y = 0 also satisfies y <= hi and would be reported as an
    // overflow.
    if (y == 0) go::raise(go::ErrorCode::DivideByZero);
    // The quotient fits in 64 bits exactly when hi < y. With hi = 1, lo = 0 and y = 2 it is 2^63,
    // while y = 1 would need 2^64.
    if (y <= hi) overflow();
    unsigned __int128 n = static_cast<unsigned __int128>(hi) << 64 | lo;
    return {static_cast<std::uint64_t>(n / y), static_cast<std::uint64_t>(n % y)};
}
std::tuple<std::uint32_t, std::uint32_t> div32(std::uint32_t hi, std::uint32_t lo,
                                               std::uint32_t y) {
    // Here the overflow test comes first, so it excludes y = 0 itself and leaves that to the next
    // line. The outcome is the same as in div64.
    if (y != 0 && y <= hi) overflow();
    if (y == 0) go::raise(go::ErrorCode::DivideByZero);
    std::uint64_t n = std::uint64_t{hi} << 32 | lo;
    return {static_cast<std::uint32_t>(n / y), static_cast<std::uint32_t>(n % y)};
}
std::tuple<Uint, Uint> div(Uint hi, Uint lo, Uint y) { return div64(hi, lo, y); }

// Rem never overflows: hi is reduced first.
std::uint64_t rem64(std::uint64_t hi, std::uint64_t lo, std::uint64_t y) {
    if (y == 0) go::raise(go::ErrorCode::DivideByZero);
    // Dropping a multiple of y from hi leaves the remainder unchanged. With hi = 7 and y = 5 the
    // high word becomes 2, and any quotient then fits, so no overflow test is needed.
    unsigned __int128 n = static_cast<unsigned __int128>(hi % y) << 64 | lo;
    return static_cast<std::uint64_t>(n % y);
}
std::uint32_t rem32(std::uint32_t hi, std::uint32_t lo, std::uint32_t y) {
    if (y == 0) go::raise(go::ErrorCode::DivideByZero);
    std::uint64_t n = std::uint64_t{hi % y} << 32 | lo;
    return static_cast<std::uint32_t>(n % y);
}
Uint rem(Uint hi, Uint lo, Uint y) { return rem64(hi, lo, y); }

}  // namespace goi::stdlib::bits
