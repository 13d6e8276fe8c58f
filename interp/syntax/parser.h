// The Go parser: source text to a syntax tree (ast.h).
//
//   goi::syntax::Arena arena;                 // owns the tree
//   goi::syntax::Diagnostics diags;
//   goi::syntax::File* f = goi::syntax::parse_file(arena, "main.go", src, diags);
//   for (const auto& d : diags.list()) std::puts(d.text().c_str());
//   // "main.go:3:14: syntax error: unexpected newline, expected comma or )"
//
// parse_file always returns a File, also for input with errors: the parts it
// could not read become BadExpr/BadStmt nodes and each error is added to
// diags in the Go compiler's wording. Errors that follow from an earlier one
// (a second error on the same line, anything after an error at end of file)
// are not reported. The parser never throws, and finishes in time linear in
// the input for any input.
//
// The source need not outlive the call: it is copied into the arena, and every
// string_view in the tree points into that copy.
//
// Thread safety: parse_file may run on several threads at once, each with its
// own Arena and Diagnostics.
#pragma once

#include <string_view>

#include "interp/syntax/arena.h"
#include "interp/syntax/ast.h"
#include "interp/syntax/pos.h"

namespace goi::syntax {

// Parses one Go source file (package clause, imports, declarations).
File* parse_file(Arena& arena, std::string_view filename, std::string_view source,
                 Diagnostics& diags);

}  // namespace goi::syntax
