// Calls between reflect and functions: Value.Call over the VM's slot
// convention, and the func values reflect makes (Swapper's, MakeFunc's,
// method values and method expressions), which are closures of host
// functions whose captured words say what to do.
#pragma once

#include <vector>

#include "interp/bind/values.h"
#include "interp/stdlib/reflect/value.h"
#include "interp/vm/slot_value.h"

namespace goi::stdlib::reflect {

// Slots a value of t takes as an argument or result.
inline std::uint32_t slot_words(const Type* t) { return vm::slot_words(t); }
// Writes the value at src into slots (scalars narrower than a word extended).
void put_slots(const Type* t, const void* src, bind::Word* dst);

// Value.Call / CallSlice: f is a func Value (or a method value).
GcVector<Value> call_value(const Value& f, const GcVector<Value>& in, bool call_slice,
                           const char* op);

// The func type of a method value (receiver bound), or of a func Value.
const Type* func_type_of(const Value& f);

// Method i (exported, sorted) of v's method set as a method value.
Value method_value(const Value& v, go::Int i);

// A method value boxed as a func value (Value.Interface of a method value).
go::Interface method_value_func(const Value& f);
// v itself, or for a method value the func Value it stands for (what
// assignments and calls take).
Value materialize(const Value& v);

// swap(i, j) for the slice s of elements of type elem.
Value swapper(const Type* elem, go::Slice<char> s, const Type* func_type);

// MakeFunc(typ, fn): fn is a func([]Value) []Value script closure.
Value make_func(const Type* typ, const vm::Closure* fn);

}  // namespace goi::stdlib::reflect
