// reflect.Type's questions about descriptors (type.cpp) and the descriptors
// reflect makes for types a program never spelled (derived.cpp).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interp/stdlib/reflect/value.h"

namespace goi::stdlib::reflect {

enum class ChanDirection : std::uint8_t { Recv = 1, Send = 2, Both = 3 };

// Type.Name and Type.PkgPath ("T" and "main" for main.T; "int" and "").
std::string type_name(const Type* t);
std::string type_pkg_path(const Type* t);
ChanDirection chan_dir(const Type* t);

// The exported methods of a concrete type's method set, sorted by name.
std::vector<const go::Method*> exported_methods(const Type* t);
std::int64_t num_method(const Type* t);

// A field found by name through embedded structs.
struct FieldPath {
    std::vector<go::Int> index;
    const go::FieldInfo* field = nullptr;
};
std::optional<FieldPath> field_by_name(const Type* t, std::string_view name);
std::optional<FieldPath> field_by_func(const Type* t,
                                       const std::function<bool(std::string_view)>& match);

// Whether a and b have identical underlying types (tags ignored on request).
bool identical_underlying(const Type* a, const Type* b, bool ignore_tags);
// Whether t (concrete or interface) implements the interface iface.
bool type_implements(const Type* t, const Type* iface);

// Descriptors of composite types, one per distinct type for the process.
const Type* pointer_to(const Type* elem);
const Type* slice_of(const Type* elem);
const Type* array_of(const Type* elem, std::int64_t len);
const Type* map_of(const Type* key, const Type* elem);
const Type* chan_of(ChanDirection dir, const Type* elem);
const Type* func_of(const std::vector<const Type*>& in, const std::vector<const Type*>& out,
                    bool variadic);
// One field of a struct type StructOf makes.
struct StructFieldSpec {
    std::string name, tag, pkg_path;
    const Type* type = nullptr;
    bool embedded = false;
};
const Type* struct_of(const std::vector<StructFieldSpec>& fields);
// A method's type as Type.Method gives it: the receiver first (recv null:
// without one, as for interface methods).
const Type* method_type(const Type* recv, const Type* sig_token);

}  // namespace goi::stdlib::reflect
