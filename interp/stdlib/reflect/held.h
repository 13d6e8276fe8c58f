// For printers that special-case reflect.Value as Go's fmt does (it prints
// the value a Value holds, under the verb given): recognises a boxed
// reflect.Value and yields what it holds.
//
//   go::Interface inner;
//   if (reflect::held_value(arg, &inner)) { /* print inner with the verb */ }
#pragma once

#include "interp/runtime/value.h"

namespace goi::stdlib::reflect {

// True when arg's dynamic type is reflect.Value; *out is then the held
// value as an interface (a nil interface for the zero Value, and for a
// value read through an unexported field the same value: printers may show
// it, as Go's fmt does).
bool held_value(const go::Interface& arg, go::Interface* out);

}  // namespace goi::stdlib::reflect
