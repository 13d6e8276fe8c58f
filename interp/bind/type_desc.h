// TypeDesc: a Go type described without a type world. Host packages are
// built once (at start-up) and imported by many interpreters, each with its
// own TypeContext, so their symbols carry these descriptions, which an
// interpreter turns into its own types on import.
//
// Descriptions are immutable once made and live for the whole process.
// Composite descriptions are interned: asking twice for []string gives the
// same object, so descriptions can be compared by address.
//
// Thread safety: the constructors may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "interp/runtime/type.h"

namespace goi::vm {
struct Function;
}

namespace goi::bind {

struct TypeDesc;

// A struct field of a host record, in Go layout.
struct FieldDesc {
    std::string name;
    const TypeDesc* type = nullptr;
    std::size_t offset = 0;
    std::string tag;        // struct tag text, "" when none
    bool embedded = false;
    std::string pkg_path;   // package of an unexported field ("_" padding included), else ""
};

// A method of a named host type, or of an interface.
struct MethodDesc {
    std::string name;
    const TypeDesc* signature = nullptr;  // a Func description, without the receiver
    bool pointer_receiver = true;         // declared on *T (host methods always are)
    const vm::Function* fn = nullptr;     // named types: the host function, receiver first
    // Value-receiver methods (pointer_receiver false) of host named types:
    // the entry method tables hold, whose receiver word points to the value.
    const vm::Function* table_fn = nullptr;
};

struct TypeDesc {
    enum class Kind : std::uint8_t {
        Basic,      // basic: bool, ints, floats, complex, string, unsafe.Pointer
        Error,      // the predeclared error interface
        Pointer,    // elem
        Slice,      // elem
        Array,      // elem, len
        Map,        // key, elem
        Chan,       // elem, dir
        Func,       // params, results, variadic
        Interface,  // methods
        Struct,     // fields
        Named,      // pkg_path, name, underlying, methods
        Foreign,    // a type declared by another host package: pkg_path, name (realised by lookup)
    };
    enum class ChanDir : std::uint8_t { Both, Send, Recv };

    Kind kind = Kind::Basic;
    go::Kind basic = go::Kind::Invalid;  // Kind::Basic
    const TypeDesc* elem = nullptr;
    const TypeDesc* key = nullptr;
    std::int64_t len = 0;
    ChanDir dir = ChanDir::Both;
    std::vector<const TypeDesc*> params, results;  // Kind::Func
    bool variadic = false;                         // last param is []T, written ...T
    std::vector<FieldDesc> fields;                 // Kind::Struct
    std::vector<MethodDesc> methods;               // Kind::Interface, Kind::Named
    std::string pkg_path, pkg_name, name;          // Kind::Named, Kind::Foreign
    const TypeDesc* underlying = nullptr;          // Kind::Named

    // Go's type string as reflect and %T print it: "func(string) interface {}",
    // "[]string", "*exec.Cmd", "map[string]int".
    std::string string() const;

    // Size and alignment on linux/amd64 (Named: of the underlying type).
    std::size_t size() const;
    std::size_t align() const;
};

// The predeclared types. bool, string, int, int8..int64, uint..uint64,
// uintptr, float32, float64, complex64, complex128, unsafe.Pointer.
const TypeDesc* basic(go::Kind kind);
const TypeDesc* error_desc();
const TypeDesc* any_desc();  // interface {}

const TypeDesc* pointer_to(const TypeDesc* elem);
const TypeDesc* slice_of(const TypeDesc* elem);
const TypeDesc* array_of(const TypeDesc* elem, std::int64_t len);
const TypeDesc* map_of(const TypeDesc* key, const TypeDesc* elem);
const TypeDesc* chan_of(const TypeDesc* elem, TypeDesc::ChanDir dir = TypeDesc::ChanDir::Both);
const TypeDesc* func_of(std::vector<const TypeDesc*> params, std::vector<const TypeDesc*> results,
                        bool variadic = false);
// A type that another host package declares ("context", "context",
// "Context"); the
// importer finds it in that package.
const TypeDesc* foreign(const std::string& pkg_path, const std::string& pkg_name,
                        const std::string& name);

// A struct or interface description, not interned (each call makes a new
// one; realised into a type context, identical ones become one type there).
const TypeDesc* struct_of(std::vector<FieldDesc> fields);
const TypeDesc* interface_of(std::vector<MethodDesc> methods);

// A new named type in the package pkg_path (named pkg_name). Its underlying type and methods are
// filled in by whoever declares it (Package::type) before it is used; the
// result is not interned: each call declares a distinct type.
TypeDesc* declare_named(const std::string& pkg_path, const std::string& pkg_name,
                        const std::string& name);

}  // namespace goi::bind
