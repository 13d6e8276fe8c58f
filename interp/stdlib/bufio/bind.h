// Registration of package bufio ("bufio/bufio"); call after bind_io.
#pragma once

#include "interp/bind/symbol_table.h"

namespace goi::stdlib {

void bind_bufio(bind::SymbolTable& t);

}  // namespace goi::stdlib
