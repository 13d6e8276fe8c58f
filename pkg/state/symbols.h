// The script binding of a State (its `Symbols`): a symbol table with one
// package, "corvane/state/state", holding exactly Get, Set, Delete, Range,
// Keys and ID, each bound to the given store. Each call builds a new table;
// tables of one State act on the same entries. The store stays alive for
// the rest of the process once a table of it was made.
#pragma once

#include <memory>

#include "interp/bind/symbol_table.h"
#include "pkg/state/state.h"

namespace corvane::state {

goi::bind::SymbolTable symbols(const std::shared_ptr<State>& state);

}  // namespace corvane::state
