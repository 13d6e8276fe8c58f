// C++ spellings of Go values in the layout the Go compiler gives them on
// linux/amd64, so host code reads and writes Go memory directly:
//
//   string      {ptr, len}                 16 bytes
//   []T         {ptr, len, cap}            24 bytes
//   interface   {type, data}               16 bytes
//   map, chan, func, pointer               one word
//
// An interface's data word holds the value itself when its dynamic type is
// pointer-shaped (pointer, map, chan, func, unsafe.Pointer: Type::direct());
// otherwise it points to an immutable heap copy of the value. A nil interface
// has type == nullptr.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "interp/runtime/heap.h"
#include "interp/runtime/type.h"

namespace go {

using Int = std::int64_t;
using Uint = std::uint64_t;
using Uintptr = std::uintptr_t;

// Go's string: immutable bytes, not necessarily UTF-8, not NUL-terminated.
struct String {
    const std::uint8_t* ptr = nullptr;
    Int len = 0;

    String() = default;
    String(const std::uint8_t* p, Int n) : ptr(p), len(n) {}

    // Copies s into the Go heap.
    static String from(std::string_view s) {
        if (s.empty()) return {};
        auto* p = static_cast<std::uint8_t*>(alloc_atomic(s.size()));
        std::memcpy(p, s.data(), s.size());
        return {p, static_cast<Int>(s.size())};
    }

    std::string_view view() const {
        return {reinterpret_cast<const char*>(ptr), static_cast<std::size_t>(len)};
    }
    std::string str() const { return std::string(view()); }
    bool operator==(const String& o) const { return view() == o.view(); }
};
static_assert(sizeof(String) == 16);

// Go's slice header.
template <typename T>
struct Slice {
    T* ptr = nullptr;
    Int len = 0;
    Int cap = 0;

    T& operator[](Int i) const { return ptr[i]; }
    T* begin() const { return ptr; }
    T* end() const { return ptr + len; }
};
static_assert(sizeof(Slice<int>) == 24);

// Go's interface value (both empty and non-empty interfaces: a non-empty
// interface's method table is found from the dynamic type).
struct Interface {
    const Type* type = nullptr;  // dynamic type; nullptr for a nil interface
    void* data = nullptr;        // the value (direct types) or a pointer to a copy

    bool is_nil() const { return type == nullptr; }

    // Boxes the size bytes at value as an interface of type t.
    static Interface box(const Type* t, const void* value);

    // The address of the value inside (for direct types, of the data word).
    const void* value_ptr() const { return type && type->direct() ? &data : data; }
};
static_assert(sizeof(Interface) == 16);

// A Go error value: an interface whose dynamic type has Error() string
// (nil: no error). Runtime errors are made by errors.h.
using Error = Interface;

}  // namespace go
