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
    kRegularMem = 1 << 3,   // == and hash may use the raw bytes (no padding, floats,
                            // strings or interfaces inside); set by install_hash_equal
};

struct Type;
struct MethodTable;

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
    const void* extra = nullptr; // kind-specific data: StructInfo, FuncInfo, InterfaceInfo
    const MethodTable* methods = nullptr;  // declared methods (named types and pointers to them)
    mutable const void* itab_cache = nullptr;  // runtime-owned itabs (itab.h); nullptr in a copy
    const char* pkg_path = "";   // defined types: the declaring package's import path ("" when none)

    bool pointer_free() const { return flags & kPointerFree; }
    bool comparable() const { return flags & kComparable; }
    bool named() const { return flags & kNamed; }

    // Pointer-shaped types are stored directly in an interface's data word.
    bool direct() const {
        return kind == Kind::Pointer || kind == Kind::Map || kind == Kind::Chan ||
               kind == Kind::Func || kind == Kind::UnsafePointer;
    }
};

// ---------------------------------------------------------------------------
// Kind-specific details, reached through Type::extra. Arrays need none (elem,
// len); pointers, slices and channels none (elem); maps none (key, elem).

// One struct field, in declaration order. Offsets are Go's.
struct FieldInfo {
    const char* name = "";      // field name; for an embedded field the type's name
    const Type* type = nullptr;
    std::size_t offset = 0;     // byte offset within the struct
    const char* tag = "";       // struct tag text, "" when none
    const char* pkg_path = "";  // package of an unexported field, "" when exported
    bool embedded = false;      // an embedded (anonymous) field
};

// Type::extra of a Kind::Struct type.
struct StructInfo {
    const FieldInfo* fields = nullptr;
    std::int32_t num_fields = 0;
};

// Type::extra of a Kind::Func type: its signature.
struct FuncInfo {
    const Type* const* params = nullptr;   // parameter types; the last is []T when variadic
    const Type* const* results = nullptr;  // result types
    std::int32_t num_params = 0;
    std::int32_t num_results = 0;
    bool variadic = false;
};

// One method of an interface's method set.
struct InterfaceMethod {
    const char* name = "";      // method name
    const char* pkg_path = "";  // package of an unexported method, "" when exported
    const Type* func = nullptr; // signature without receiver (a Kind::Func type)
};

// Type::extra of a Kind::Interface type: the method set sorted by name (then
// pkg_path), as Go sorts it. An empty set is `any`.
struct InterfaceInfo {
    const InterfaceMethod* methods = nullptr;
    std::int32_t num_methods = 0;
};

// One method of a concrete type's method set.
struct Method {
    const char* name = "";
    const char* pkg_path = "";   // package of an unexported method, "" when exported
    const Type* func = nullptr;  // signature without receiver (a Kind::Func type)
    const void* fn = nullptr;    // the callable, opaque here: the VM's function object
};

// Type::methods: the method set of a type (for T: the value-receiver methods
// and promoted ones; for *T: all), sorted by name then pkg_path, so that an
// interface's table is built by one merge walk (see itab.h).
struct MethodTable {
    const Method* methods = nullptr;
    std::int32_t num_methods = 0;
};

// Fills t->hash and t->equal (and kRegularMem) for a comparable type from its
// kind and components, which must be installed first; leaves both nullptr for
// an uncomparable type. Makers of descriptors call it once per type.
void install_hash_equal(Type* t);

// Generic hash and equality driven by the descriptor (what install_hash_equal
// installs for composite kinds). Equality of interfaces whose dynamic types
// are uncomparable raises the Go panic "comparing uncomparable type T"; hashing
// such a value raises "hash of unhashable type T".
std::uint64_t type_hash(const Type* t, const void* p, std::uint64_t seed);
bool type_equal(const Type* t, const void* p, const void* q);

}  // namespace go
