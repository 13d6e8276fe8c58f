// Registration of packages regexp ("regexp/regexp") and regexp/syntax.
#pragma once

#include "interp/bind/symbol_table.h"

namespace goi::stdlib {

void bind_regexp(bind::SymbolTable& t);

}  // namespace goi::stdlib
