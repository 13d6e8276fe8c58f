// Symbols: the system's own symbol table, the packages scripts import that
// neither the interpreter's standard library nor the job's state supplies:
//
//   "os/exec/exec"                 Command, CommandContext, LookPath
//   "corvane/tools/tools"          Docker, CloudFormation, Terraform, Git,
//                                  AWS, SetLogger
//   "github.com/google/uuid/uuid"  New, NewString
//   "dario.cat/mergo/mergo"        Merge, WithOverride, WithoutDereference
//
// The table is filled once, by explicit calls in a fixed order from
// init_symbols() (C++ does not order static constructors across files), and
// only read afterwards.
//
// Thread safety: call init_symbols() once at start-up, before any thread
// reads the table; then any thread may read it.
#pragma once

#include "interp/bind/symbol_table.h"

namespace corvane::symbols {

// Fills the table (idempotent) and returns it.
const goi::bind::SymbolTable& init_symbols();

// The table; init_symbols() must have run.
const goi::bind::SymbolTable& Symbols();

}  // namespace corvane::symbols
