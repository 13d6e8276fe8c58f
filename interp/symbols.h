// SymbolTable: host packages made visible to scripts (interp/bind's table:
// package keys "import/path/name" mapping exported names to functions,
// types, constants and variables).
//
// builtin_symbols() is the interpreter's standard-library table: every
// package interp/stdlib binds, plus packages runtime and runtime/debug.
// Packages are built on first lookup.
#pragma once

#include <string>
#include <vector>

#include "interp/bind/symbol_table.h"

namespace goi {

using SymbolTable = bind::SymbolTable;
using Symbol = bind::Symbol;

// The standard-library table (shared by every interpreter).
const SymbolTable& builtin_symbols();

}  // namespace goi
