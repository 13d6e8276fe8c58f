// Type predicates of the Go specification that do not depend on operands:
// comparability, nil-ness, core types, assignability and convertibility
// between types, and constraint satisfaction for type arguments.
// Identity is pointer equality (types are interned, see context.h).
#pragma once

#include <string>

#include "interp/types/context.h"

namespace goi::types {

// Go spec: Comparison operators. Interfaces count as comparable (comparing
// two may still panic at run time).
bool comparable(const Type* t);
// Comparable without run-time panics: no interfaces inside.
bool strictly_comparable(const Type* t);
// Whether nil is a value of t (pointer, func, slice, map, chan, interface,
// unsafe.Pointer, or a type parameter whose every term is such a type).
bool has_nil(const Type* t);
// Go spec: Core types. The underlying type for a non-type-parameter; for a
// type parameter the single underlying type of its terms, or null.
const Type* core_type(const Type* t);
// Like core_type, but for a type parameter whose terms differ only in
// details (chan int | chan float32, map[string]int | map[string]float64)
// the first term's underlying type, so operations valid for every term of
// the kind are accepted.
const Type* shape_type(const Type* t);
// pred holds for t, or for every term of a type parameter t with terms.
bool all_terms(const Type* t, bool (*pred)(const Type*));
// Go spec: Type identity, compared structurally. Interned types make
// identity a pointer comparison, except for interface literals that refer
// to themselves through their methods (interface{ F() interface{ I } }),
// which may exist twice; this comparison assumes such pairs identical while
// it compares them, as Go's identity does.
bool identical(const Type* a, const Type* b);
// Identity ignoring struct tags, recursively.
bool identical_ignore_tags(const Type* a, const Type* b);

// Go spec: Assignability for a value of (typed) type v to type t. Untyped
// constants and nil are the checker's business (it knows the operand).
// *cause gets the reason shown after the message, e.g. "(missing method M)".
bool assignable_type(TypeContext& ctx, const Type* v, const Type* t, const Package* rel,
                     std::string* cause = nullptr);
// Go spec: Conversions, for a non-constant value of type v to type t.
bool convertible_type(TypeContext& ctx, const Type* v, const Type* t, const Package* rel);

// Whether type argument v satisfies constraint c (Go spec: Satisfying a type
// constraint); the empty string when it does, else the cause Go prints after
// "V does not satisfy C": "(missing method M)", "(V missing in int | string)"
// or "" with *not_comparable set.
std::string satisfies_cause(TypeContext& ctx, const Type* v, const Interface* c, const Package* rel,
                            bool* ok);

}  // namespace goi::types
