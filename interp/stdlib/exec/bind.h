// The script binding of package os/exec over the core (exec.h): the whole
// Go 1.19 package under "os/exec/exec" (Command, CommandContext, LookPath,
// Cmd with its fields and methods, Error, ExitError, ErrNotFound, ErrDot),
// and what it needs from os and syscall under their keys (os.Process,
// os.ProcessState, os.Signal, os.Interrupt, os.Kill; syscall.Signal and its
// SIG* constants, syscall.WaitStatus, syscall.SysProcAttr).
//
//   in->AddSymbols(goi::builtin_symbols());
//   in->AddSymbols(goi::stdlib::exec_symbols());   // goi: the whole package
//
// The table is not part of standard_symbols(): an embedder chooses what of
// it scripts get (the job runner offers three names of it). Building its
// os part installs the core's stream hooks, so Stdin, Stdout and Stderr may be any
// io.Reader / io.Writer: an *os.File other than the standard streams is
// handed to the child as its descriptor, anything else is served by Wait on
// the goroutine that waits.
#pragma once

#include "interp/bind/symbol_table.h"
#include "interp/bind/values.h"
#include "interp/runtime/value.h"
#include "interp/stdlib/exec/exec.h"

namespace goi::stdlib {

// Its packages are built on first lookup, with the standard table's
// context, io, os and time packages whose types they use.
const bind::SymbolTable& exec_symbols();

// base merged with exec_symbols(), made once for the first base asked for
// (a checker's importer takes one table).
const bind::SymbolTable& with_exec_symbols(const bind::SymbolTable& base);

namespace exec {

// For other bindings of the core (the job runner's Terraform driver):
// the standard table's context.Context; a script context as the core's
// Context (on the Go heap; nullptr for a nil one); ctx.Err() of a script
// context (nil for a nil context); a core failure as the Go error scripts
// get (a failure the context caused is the context's own Err() value when
// ctx is given).
const bind::TypeDesc* context_type();
Context* script_context(const go::Interface& ctx);
bind::Error context_err(const go::Interface& ctx);
bind::Error error_value(const Failure& f, const go::Interface& ctx = {});

}  // namespace exec

}  // namespace goi::stdlib
