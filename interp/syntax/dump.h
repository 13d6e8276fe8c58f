// A compact one-line text form of a syntax tree, for table-driven tests:
//
//   x := a[i] + f(1)   =>   (AssignStmt := (x) ((BinaryExpr + (IndexExpr a i) (CallExpr f 1))))
//
// A node prints as "(Kind fields...)"; a Name as its identifier, a BasicLit
// as its source text, a null child as "nil", a list as "(items...)".
// Operators and flags print where they matter (BinaryExpr +, ChanType <-,
// CallExpr ..., TypeDecl =). Positions are not printed.
#pragma once

#include <string>

#include "interp/syntax/ast.h"

namespace goi::syntax {

std::string dump(const Node* n);

}  // namespace goi::syntax
