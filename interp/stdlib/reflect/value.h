// Package reflect's core: reflect.Value as a C++ value over the run-time
// type descriptors (go::Type), and the panics Go's reflect raises.
//
// A Value is {typ, ptr, flag} in Go layout (three words, scanned by the
// collector). With kIndir, ptr points to the value's memory (a boxed copy,
// a variable, an element); without it, ptr is the value itself, which only
// pointer-shaped types (Type::direct()) allow. kAddr marks memory that
// belongs to a variable, so Set* may write it; kStickyRO and kEmbedRO mark
// values reached through unexported fields, which may be read but neither
// set nor turned back into interfaces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interp/bind/values.h"
#include "interp/runtime/heap.h"
#include "interp/runtime/type.h"
#include "interp/runtime/value.h"

namespace goi::stdlib::reflect {

using go::Kind;
using go::Type;

// Vectors whose elements hold Go pointers live in scanned memory.
template <typename T>
using GcVector = std::vector<T, go::GcAllocator<T>>;

enum Flag : std::uint64_t {
    kIndir = 1u << 0,     // ptr points to the value
    kAddr = 1u << 1,      // addressable: the memory of a variable
    kStickyRO = 1u << 2,  // reached through an unexported field
    kEmbedRO = 1u << 3,   // reached through an unexported embedded field
    kMethod = 1u << 4,    // a method value: typ is the receiver's, index in the high bits
    kRO = kStickyRO | kEmbedRO,
};
inline constexpr int kMethodShift = 16;

struct Value {
    const Type* typ = nullptr;
    void* ptr = nullptr;
    std::uint64_t flag = 0;

    bool valid() const { return typ != nullptr; }
    Kind kind() const { return typ ? (flag & kMethod ? Kind::Func : typ->kind) : Kind::Invalid; }
    // The address of the value's bytes (inside this object for a direct value).
    const void* data() const { return flag & kIndir ? ptr : static_cast<const void*>(&ptr); }
    void* mut_data() const { return ptr; }  // kIndir values only
    int method_index() const { return static_cast<int>(flag >> kMethodShift); }
};
static_assert(sizeof(Value) == 24);

// reflect.Kind (a named uint).
struct KindT {
    go::Uint k;
};

// reflect.ValueError as Go lays it out: the method called and the kind met.
struct ValueError {
    go::String method;
    KindT kind;
};

// "int", "struct", "ptr" (Go 1.19's kind names).
std::string_view kind_name(Kind k);

// Panics with a *reflect.ValueError: "reflect: call of M on K Value".
[[noreturn]] void value_error(std::string_view method, Kind k);
// Panics with a string value (most of reflect's panics are strings).
[[noreturn]] void panic_text(const std::string& text);

// Go's panics for the common misuses of a Value.
void must_be(const Value& v, Kind k, std::string_view method);
void must_be_exported(const Value& v, std::string_view method);
void must_be_assignable(const Value& v, std::string_view method);

// A Value holding a copy of the size bytes at src, of type t (not
// addressable); flag adds read-only bits.
Value value_of_bytes(const Type* t, const void* src, std::uint64_t flag = 0);
// The Value of an interface's dynamic value (zero Value for nil).
Value value_of(go::Interface i);
// The Value of the variable at p (addressable), keeping v's read-only bits.
Value value_at(const Type* t, void* p, std::uint64_t ro);
// The value boxed as an interface of its type (an interface-kind Value
// yields the interface it holds). No read-only check: see Value.Interface.
go::Interface to_interface(const Value& v);
// The zero Value of t.
Value zero_of(const Type* t);

// The value an interface-kind Value holds, or a pointer's target.
Value elem(const Value& v);
// The struct field i of a struct Value, with Go's read-only rules.
Value field(const Value& v, std::int64_t i);
// The length of an array, chan, map, slice or string Value.
std::int64_t value_len(const Value& v);
// Index i of an array, slice or string Value.
Value index(const Value& v, std::int64_t i);

// Whether a value of type t may be assigned to a variable of type target
// (Go's assignability between run-time types) / converted to it.
bool assignable_to(const Type* t, const Type* target);
bool convertible_to(const Type* t, const Type* target);
// x converted as Value.Convert does (panics when not convertible).
Value convert(const Value& x, const Type* t);
// x made ready for storing into a variable of type t (a concrete value
// boxed when t is an interface); panics with Go's text for context.
Value assign_to(const Value& x, const Type* t, std::string_view context);
// Copies x into dst (memory of t's size).
void store(const Value& x, void* dst);

// The types' details.
const go::StructInfo* struct_info(const Type* t);
const go::FuncInfo* func_info(const Type* t);
const go::InterfaceInfo* interface_info(const Type* t);
bool is_exported(std::string_view name);

// Deep equality as reflect.DeepEqual has it.
bool deep_equal(const Value& x, const Value& y);

}  // namespace goi::stdlib::reflect
