// Slices: make, append with Go's growth of capacity, copy, and conversions
// between arrays and slices. Element storage is collector memory (atomic when
// the element type holds no pointers).
//
// Capacity growth is Go's (it is visible through cap()): doubling below 256
// elements, then a smooth factor from 2x toward 1.25x, and the byte size
// rounded up to the allocator's size classes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interp/runtime/type.h"
#include "interp/runtime/value.h"

namespace go {

// A slice header of any element type (the same layout as Slice<T>).
struct AnySlice {
    void* ptr = nullptr;
    std::int64_t len = 0;
    std::int64_t cap = 0;
};
static_assert(sizeof(AnySlice) == 24);

// make([]T, len, cap); raises MakeSliceLen / MakeSliceCap.
AnySlice make_slice(const Type* elem, std::int64_t len, std::int64_t cap);

// Storage for n elements of elem (zeroed, scanned unless pointer-free).
void* alloc_array(const Type* elem, std::int64_t n);

// Returns s with room for new_len elements: len = new_len, the first s.len
// elements kept, the rest zero; reallocates with Go's growth when
// new_len > s.cap. Raises GrowSliceLen on overflow.
AnySlice grow_slice(const Type* elem, AnySlice s, std::int64_t new_len);

// append(s, src[0:n]...): src may overlap s.
AnySlice append_slice(const Type* elem, AnySlice s, const void* src, std::int64_t n);

// copy(dst, src) for n = min(dst.len, src.len) elements; overlapping allowed.
std::int64_t copy_slice(const Type* elem, AnySlice dst, const void* src, std::int64_t src_len);

// The capacity Go's growslice picks for a slice of cap old_cap that must hold
// needed elements of elem_size bytes.
std::int64_t grown_capacity(std::int64_t old_cap, std::int64_t needed, std::size_t elem_size);

// The allocator size class a request of size bytes rounds up to.
std::size_t round_up_size(std::size_t size);

}  // namespace go
