// Packages runtime and runtime/debug (standins_runtime.cpp), registered
// into the interpreter's own table by builtin_symbols().
#pragma once

#include "interp/bind/package.h"
#include "interp/symbols.h"

namespace goi {

void bind_runtime_standins(SymbolTable& t);

// runtime.SetFinalizer into package runtime (standins_finalizer.cpp).
void bind_set_finalizer(bind::Package& p);

}  // namespace goi
