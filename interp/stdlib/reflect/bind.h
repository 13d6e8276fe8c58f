// Registration of package reflect ("reflect/reflect").
#pragma once

#include "interp/bind/symbol_table.h"

namespace goi::stdlib {

void bind_reflect(bind::SymbolTable& t);

}  // namespace goi::stdlib
