// The interpreter's standard-library symbol table: every package this
// folder binds, under keys "import/path/name", shared by every interpreter.
// Its packages are built on first lookup (bind/lazy_packages.h), so a
// program pays only for the packages it imports.
//
//   in->AddSymbols(goi::stdlib::standard_symbols());
//
// Each package registers itself in its own bind.cpp through one function
// below; this is the one place that lists them.
#pragma once

#include <initializer_list>
#include <string_view>

#include "interp/bind/lazy_packages.h"
#include "interp/bind/symbol_table.h"

namespace goi::stdlib {

const bind::SymbolTable& standard_symbols();
// The library behind it.
const bind::LazyPackages& standard_library();
// Fills the packages with these import paths now: for host code outside
// the library whose own signatures name their C++ types (io.Writer).
void require_packages(std::initializer_list<std::string_view> paths);

// One per package or family, in the package's folder.
void bind_strings(bind::SymbolTable& t);  // strings, bytes
void bind_unicode(bind::SymbolTable& t);  // unicode, unicode/utf8, unicode/utf16
void bind_strconv(bind::SymbolTable& t);
void bind_math(bind::SymbolTable& t);     // math, math/bits
void bind_fmt(bind::SymbolTable& t);
void bind_io(bind::SymbolTable& t);       // io's error values

}  // namespace goi::stdlib
