// The X operand of Slice and StrSlice: which indices are present, what is
// sliced, the element size and, for a pointer to an array, its length.
//
//   bit 0      lo given (else 0)
//   bit 1      hi given (else len)
//   bit 2      max given (3-index form)
//   bits 3-4   source: 0 slice R[B:3], 1 pointer to array R[B]
//   bits 5-7   lo, hi, max of an unsigned 64-bit type (for the error text)
//   bits 8-31  element size in bytes
//   bits 32-63 array length (source 1)
#pragma once

#include <cstdint>

namespace goi::vm::slice_mode {

inline constexpr std::uint64_t kHasLo = 1;
inline constexpr std::uint64_t kHasHi = 2;
inline constexpr std::uint64_t kHasMax = 4;
inline constexpr std::uint64_t kSlice = 0;
inline constexpr std::uint64_t kArrayPointer = 1;
inline constexpr std::uint64_t kLoUnsigned = 1 << 5;
inline constexpr std::uint64_t kHiUnsigned = 1 << 6;
inline constexpr std::uint64_t kMaxUnsigned = 1 << 7;

inline constexpr std::uint64_t source(std::uint64_t m) { return (m >> 3) & 3; }
inline constexpr std::uint64_t elem_size(std::uint64_t m) { return (m >> 8) & 0xffffff; }
inline constexpr std::uint64_t array_len(std::uint64_t m) { return m >> 32; }

inline constexpr std::uint64_t make(bool lo, bool hi, bool max, std::uint64_t src,
                                    std::uint64_t esize, std::uint64_t alen = 0) {
    return (lo ? kHasLo : 0) | (hi ? kHasHi : 0) | (max ? kHasMax : 0) | (src << 3) |
           ((esize & 0xffffff) << 8) | (alen << 32);
}

}  // namespace goi::vm::slice_mode
