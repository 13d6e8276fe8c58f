// The interpreter's standard-library symbol table: every package this
// folder binds, under keys "import/path/name". Built once, on first use,
// and shared by every interpreter (tables are copied when added).
//
//   in->AddSymbols(goi::stdlib::standard_symbols());
//
// Each package registers itself in its own bind.cpp through one function
// below; this is the one place that lists them.
#pragma once

#include "interp/bind/symbol_table.h"

namespace goi::stdlib {

const bind::SymbolTable& standard_symbols();

// One per package or family, in the package's folder.
void bind_strings(bind::SymbolTable& t);  // strings, bytes
void bind_unicode(bind::SymbolTable& t);  // unicode, unicode/utf8, unicode/utf16
void bind_strconv(bind::SymbolTable& t);
void bind_math(bind::SymbolTable& t);     // math, math/bits
void bind_fmt(bind::SymbolTable& t);
void bind_io(bind::SymbolTable& t);       // io's error values

}  // namespace goi::stdlib
