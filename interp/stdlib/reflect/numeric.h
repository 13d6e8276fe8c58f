// Reading and writing numbers of any size through their descriptors.
#pragma once

#include <complex>
#include <cstdint>

#include "interp/stdlib/reflect/value.h"

namespace goi::stdlib::reflect {

bool is_int_kind(Kind k);   // int, int8 .. int64
bool is_uint_kind(Kind k);  // uint, uint8 .. uint64, uintptr
bool is_float_kind(Kind k);
bool is_complex_kind(Kind k);

std::int64_t load_int(const Type* t, const void* p);
std::uint64_t load_uint(const Type* t, const void* p);
double load_float(const Type* t, const void* p);
std::complex<double> load_complex(const Type* t, const void* p);
void store_int(const Type* t, void* p, std::uint64_t v);  // truncated to t's size
void store_float(const Type* t, void* p, double v);
void store_complex(const Type* t, void* p, std::complex<double> v);

}  // namespace goi::stdlib::reflect
