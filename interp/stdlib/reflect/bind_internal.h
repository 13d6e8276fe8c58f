// What reflect's binding files share: the registration steps (in the order
// bind_reflect runs them) and the record makers used across them.
#pragma once

#include <tuple>
#include <vector>

#include "interp/bind/package.h"
#include "interp/stdlib/reflect/types.h"

namespace goi::stdlib::reflect {

void bind_kinds(bind::Package& p);   // Kind, ChanDir, StructTag and their constants
void bind_values(bind::Package& p);  // Value, MapIter, SliceHeader, StringHeader
void bind_makers(bind::Package& p);  // TypeOf, ValueOf, New, Make*, Swapper, DeepEqual, ...
void bind_select(bind::Package& p);  // Select, SelectCase, SelectDir

StructField struct_field(const go::FieldInfo& f, std::vector<go::Int> index);
// Type.Method(i) / MethodByName of a type (exported methods; an interface's all).
MethodR method_of(const Type* t, go::Int i);
std::tuple<MethodR, bool> method_by_name(const Type* t, go::String name);
// The func Value of method m of t as a method expression (receiver first),
// of type ft.
Value method_expr_value(const Type* t, const go::Method* m, const Type* ft);

}  // namespace goi::stdlib::reflect
