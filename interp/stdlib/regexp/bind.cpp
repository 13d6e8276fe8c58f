// Package regexp's table entry.
#include "interp/stdlib/regexp/bind.h"

namespace goi::stdlib {

void bind_regexp(bind::SymbolTable&) {}

}  // namespace goi::stdlib
