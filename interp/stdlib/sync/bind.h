// Registration of packages sync ("sync/sync") and sync/atomic
// ("sync/atomic/atomic").
#pragma once

#include "interp/bind/symbol_table.h"

namespace goi::stdlib {

void bind_sync(bind::SymbolTable& t);
void bind_atomic(bind::SymbolTable& t);

}  // namespace goi::stdlib
