// Package reflect's table entry.
#include "interp/stdlib/reflect/bind.h"

namespace goi::stdlib {

void bind_reflect(bind::SymbolTable&) {}

}  // namespace goi::stdlib
