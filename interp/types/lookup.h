// Field and method lookup through embedded fields (Go spec: Selectors), and
// the method-set test behind interface satisfaction (Go spec: Method sets,
// Implementing an interface).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interp/types/context.h"

namespace goi::types {

// What x.name denotes for a value x of some type.
struct Selection {
    enum class Kind : std::uint8_t {
        NotFound,
        Field,
        Method,
        Ambiguous,  // two candidates at the shallowest depth
    };
    Kind kind = Kind::NotFound;
    Object* obj = nullptr;   // the Var (field) or Func (method; instance methods substituted)
    std::vector<int> index;  // embedded field indices on the way, then the field/method index
    bool indirect = false;   // a pointer is followed on the way (before the last step)
    // A method with a pointer receiver reached without a pointer: callable
    // only on an addressable operand.
    bool needs_pointer = false;
};

// Looks up name (of package pkg when unexported) in t's fields and methods.
// For a pointer to a defined type the lookup starts at the pointed-to type.
// For an interface or type parameter, its methods.
Selection lookup_field_or_method(TypeContext& ctx, const Type* t, std::string_view name,
                                 const Package* pkg);

// Why v does not implement the interface t (an empty string when it does):
// "(missing method M)", "(method M has pointer receiver)",
// "(wrong type for method M)\n\t\thave M(int)\n\t\twant M(string)". For
// constraints with type terms or comparable, the type-set test is made too
// ("(int missing in ~string | ~[]byte)", "(T is not comparable)"-like causes,
// see predicates.h for the exact texts). rel qualifies type strings.
std::string missing_method_cause(TypeContext& ctx, const Type* v, const Interface* t,
                                 const Package* rel);
// Whether v implements t's method set (type terms ignored).
bool implements_methods(TypeContext& ctx, const Type* v, const Interface* t);

// The methods of a type's method set that an interface value of dynamic type t
// can call, in Go's method order (for a defined type: value-receiver methods;
// for *T: all; promoted methods included). Used by the runtime's method tables.
std::vector<Selection> method_set(TypeContext& ctx, const Type* t);

}  // namespace goi::types
