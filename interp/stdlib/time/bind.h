// Registration of package time ("time/time") in a symbol table; the
// standard library's table calls it (register.cpp).
#pragma once

#include "interp/bind/symbol_table.h"

namespace goi::stdlib {

void bind_time(bind::SymbolTable& t);

// time.Duration's description (after bind_time), for other packages'
// signatures (context.WithTimeout).
const bind::TypeDesc* time_duration_desc();

}  // namespace goi::stdlib
