// Registration of compress/flate, compress/gzip and compress/zlib; call
// after bind_io and bind_time (their types appear in these signatures).
#pragma once

#include "interp/bind/symbol_table.h"

namespace goi::stdlib {

void bind_compress(bind::SymbolTable& t);

namespace compress {
void bind_flate(bind::SymbolTable& t);
void bind_gzip(bind::SymbolTable& t);
void bind_zlib(bind::SymbolTable& t);
}  // namespace compress

}  // namespace goi::stdlib
