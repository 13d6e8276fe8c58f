// Sizes, alignments and field offsets of Go types on linux/amd64, as the Go
// compiler lays values out: int, uint, uintptr and pointers 8 bytes, string
// 16, slice 24, interface 16, complex64 8 with alignment 4, structs with their
// fields' alignment padding (and one extra byte when a non-empty struct ends
// in a zero-size field), arrays inline. The runtime's C++ spellings of values
// rely on these figures.
#pragma once

#include <cstdint>
#include <vector>

#include "interp/types/type.h"

namespace goi::types {

// unsafe.Sizeof; -1 for types without a size (type parameters, tuples,
// invalid types) and for sizes that do not fit an int64.
std::int64_t size_of(const Type* t);
// unsafe.Alignof; 1 for types without a size.
std::int64_t align_of(const Type* t);
// The offsets of a struct's fields, in order.
std::vector<std::int64_t> field_offsets(const Struct* s);

}  // namespace goi::types
