// SymbolTable: host packages made visible to scripts (interp/bind's table:
// package keys "import/path/name" mapping exported names to functions,
// types, constants and variables).
//
// builtin_symbols() is the interpreter's standard-library table: every
// package interp/stdlib binds, plus stand-ins for the parts of runtime and
// os that scripts of the test suites need until interp/stdlib has them.
#pragma once

#include <string>
#include <vector>

#include "interp/bind/symbol_table.h"

namespace goi {

using SymbolTable = bind::SymbolTable;
using Symbol = bind::Symbol;

// The standard-library table (built once; shared by every interpreter).
const SymbolTable& builtin_symbols();

// The stand-in os.Args (one per process): set from the options' args.
void set_os_args(const std::vector<std::string>& args);

}  // namespace goi
