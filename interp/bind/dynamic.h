// Host code meeting script values: finding and calling the methods of an
// interface value's dynamic type (its Error, String, Unwrap, MarshalJSON),
// and Go's assignability tests at run time.
//
//   if (const go::Method* m = bind::method_of(v.type, "String"))
//       go::String s = bind::call_method<go::String>(v, m);
//
// A method from a method table takes the interface's data word as its
// receiver (vm/methods.h), so the call passes v.data first. Calls run as
// Func calls do: a panic in the method unwinds to the script's caller.
#pragma once

#include <string_view>

#include "interp/bind/type_desc.h"
#include "interp/bind/values.h"
#include "interp/runtime/type.h"

namespace goi::bind {

// The method named name in t's method table (exported names), or null.
const go::Method* method_of(const go::Type* t, std::string_view name);

// The method's signature as parameter and result descriptors (signature
// tokens carry their FuncInfo), or null.
const go::FuncInfo* signature_of(const go::Method* m);

// The method named name whose signature is sig (a func description), or null.
const go::Method* method_of(const go::Type* t, std::string_view name, const TypeDesc* sig);

template <typename R, typename... A>
R call_method(const go::Interface& v, const go::Method* m, A... a) {
    auto* fn = static_cast<const vm::Function*>(m->fn);
    return Func<R(void*, A...)>(fn->closure)(v.data, a...);
}

// Whether a value of dynamic type t may be stored in a variable of type
// target: identical types, or target an interface that t implements.
bool assignable(const go::Type* t, const go::Type* target);

// The text of a non-nil error (its Error method).
go::String error_text(const Error& e);

}  // namespace goi::bind
