// Walking syntax trees without deep C++ recursion.
//
//   goi::syntax::inspect(file, [&](const goi::syntax::Node* n) {
//       if (auto* c = goi::syntax::as<goi::syntax::CallExpr>(n)) calls++;
//       return true;  // descend into n's children
//   });
//
// inspect visits nodes in source order (pre-order, children left to right)
// with an explicit stack, so trees of any depth are safe. The callback
// returns false to skip a node's children.
#pragma once

#include <vector>

#include "interp/syntax/ast.h"

namespace goi::syntax {

// Appends the direct children of n to out, in source order; null children
// are left out. A Field's name comes before its type; a File's children
// are its package name and declarations.
void append_children(const Node* n, std::vector<const Node*>& out);

template <typename F>
void inspect(const Node* root, F&& visit) {
    if (!root) return;
    std::vector<const Node*> stack{root};
    std::vector<const Node*> kids;
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (!visit(n)) continue;
        kids.clear();
        append_children(n, kids);
        for (size_t i = kids.size(); i-- > 0;) stack.push_back(kids[i]);
    }
}

}  // namespace goi::syntax
