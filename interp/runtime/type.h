// Run-time type descriptors: what the VM, the collector-facing allocator,
// interfaces, maps, reflect and the host bindings need to know of a Go type.
// The checker's types own their descriptors (one descriptor per identical
// type), so type identity at run time is a pointer comparison.
#pragma once

#include <cstddef>
#include <cstdint>

namespace go {

// The kinds, in the order and with the numbers of Go's reflect.Kind.
enum class Kind : std::uint8_t {
    Invalid,
    Bool,
    Int,
    Int8,
    Int16,
    Int32,
    Int64,
    Uint,
    Uint8,
    Uint16,
    Uint32,
    Uint64,
    Uintptr,
    Float32,
    Float64,
    Complex64,
    Complex128,
    Array,
    Chan,
    Func,
    Interface,
    Map,
    Pointer,
    Slice,
    String,
    Struct,
    UnsafePointer,
};

// Type properties that hot paths test without looking further.
enum TypeFlag : std::uint8_t {
    kPointerFree = 1 << 0,  // holds no pointers: allocate with alloc_atomic
    kComparable = 1 << 1,   // == is defined (may still panic for interfaces inside)
    kNamed = 1 << 2,        // a defined (named) type
};

struct Type;

// Hash and equality for comparable types; p and q point to values of the type.
using HashFn = std::uint64_t (*)(const Type* t, const void* p, std::uint64_t seed);
using EqualFn = bool (*)(const Type* t, const void* p, const void* q);

// One Go type at run time. Fields are filled by whoever makes the type (the
// checker's type universe, or the host bindings for host types); kind-specific
// details live in `extra`, owned by that maker.
struct Type {
    std::size_t size = 0;      // Go's unsafe.Sizeof
    std::uint32_t align = 1;   // Go's unsafe.Alignof
    Kind kind = Kind::Invalid;
    std::uint8_t flags = 0;    // TypeFlag bits
    const char* name = "";     // Go's type string: "int", "main.T", "[]string"
    const Type* elem = nullptr;  // pointer, slice, array, chan, map value: element type
    const Type* key = nullptr;   // map: key type
    std::int64_t len = 0;        // array: length
    HashFn hash = nullptr;       // nullptr when not comparable
    EqualFn equal = nullptr;     // nullptr when not comparable
    const void* extra = nullptr; // kind- and maker-specific data (fields, methods, ...)

    bool pointer_free() const { return flags & kPointerFree; }
    bool comparable() const { return flags & kComparable; }

    // Pointer-shaped types are stored directly in an interface's data word.
    bool direct() const {
        return kind == Kind::Pointer || kind == Kind::Map || kind == Kind::Chan ||
               kind == Kind::Func || kind == Kind::UnsafePointer;
    }
};

}  // namespace go
