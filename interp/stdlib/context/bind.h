// Registration of package context ("context/context"); call after
// bind_time.
#pragma once

#include "interp/bind/symbol_table.h"

namespace goi::stdlib {

void bind_context(bind::SymbolTable& t);

}  // namespace goi::stdlib
