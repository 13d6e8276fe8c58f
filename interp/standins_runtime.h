// Packages runtime and runtime/debug (standins_runtime.cpp), registered
// into the interpreter's own table by builtin_symbols().
#pragma once

#include "interp/symbols.h"

namespace goi {

void bind_runtime_standins(SymbolTable& t);

}  // namespace goi
