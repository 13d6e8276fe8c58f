// A generic walk over syntax trees: calls v.pre(n) before a node's children
// (children are skipped when it returns false) and v.post(n) after them.
#pragma once

#include "interp/syntax/ast.h"

namespace goi::compile {

// Walks a syntax tree depth first, handing every node it reaches to one visitor v, which is passed
// by reference and so carries its state through the whole recursion. A node gets pre, then its
// children in the order its case lists them, then post. When pre returns false, post is skipped
// along with the children, so a visitor that pushes in pre and pops in post must not push before
// refusing a node. Some parts of a node are left out on purpose of the cases below, so a visitor
// needing them must read them from the parent in pre.
template <typename V>
void walk(const syntax::Node* n, V& v) {
    namespace s = goi::syntax;
    // Optional children, such as a missing else or loop condition, are passed in unchecked and end
    // here, so the visitor never receives null.
    if (!n) return;
    if (!v.pre(n)) return;
    auto list = [&](const auto& l) {
        for (auto* x : l) walk(x, v);
    };
    // The static_casts below trust kind: a node whose kind disagrees with its real class would be
    // read through the wrong type.
    switch (n->kind) {
        case s::NodeKind::CompositeLit: {
            auto* e = static_cast<const s::CompositeLit*>(n);
            walk(e->type, v);
            list(e->elems);
            break;
        }
        // The key is walked like any expression, so in a struct literal the visitor also meets
        // field names, which are not variable uses.
        case s::NodeKind::KeyValueExpr: {
            auto* e = static_cast<const s::KeyValueExpr*>(n);
            walk(e->key, v);
            walk(e->value, v);
            break;
        }
        case s::NodeKind::FuncLit: {
            auto* e = static_cast<const s::FuncLit*>(n);
            walk(e->type, v);
            walk(e->body, v);
            break;
        }
        case s::NodeKind::ParenExpr: walk(static_cast<const s::ParenExpr*>(n)->x, v); break;
        // Only the operand is walked; the selected name is not reported as a node of its own.
        case s::NodeKind::SelectorExpr: walk(static_cast<const s::SelectorExpr*>(n)->x, v); break;
        case s::NodeKind::IndexExpr: {
            auto* e = static_cast<const s::IndexExpr*>(n);
            walk(e->x, v);
            list(e->indices);
            break;
        }
        case s::NodeKind::SliceExpr: {
            auto* e = static_cast<const s::SliceExpr*>(n);
            walk(e->x, v);
            for (auto* i : e->index) walk(i, v);
            break;
        }
        case s::NodeKind::AssertExpr: {
            auto* e = static_cast<const s::AssertExpr*>(n);
            walk(e->x, v);
            walk(e->type, v);
            break;
        }
        case s::NodeKind::TypeSwitchGuard: walk(static_cast<const s::TypeSwitchGuard*>(n)->x, v); break;
        case s::NodeKind::CallExpr: {
            auto* e = static_cast<const s::CallExpr*>(n);
            walk(e->fun, v);
            list(e->args);
            break;
        }
        case s::NodeKind::StarExpr: walk(static_cast<const s::StarExpr*>(n)->x, v); break;
        case s::NodeKind::UnaryExpr: walk(static_cast<const s::UnaryExpr*>(n)->x, v); break;
        case s::NodeKind::BinaryExpr: {
            auto* e = static_cast<const s::BinaryExpr*>(n);
            walk(e->x, v);
            walk(e->y, v);
            break;
        }
        case s::NodeKind::LabeledStmt: walk(static_cast<const s::LabeledStmt*>(n)->stmt, v); break;
        case s::NodeKind::BlockStmt: list(static_cast<const s::BlockStmt*>(n)->stmts); break;
        case s::NodeKind::ExprStmt: walk(static_cast<const s::ExprStmt*>(n)->x, v); break;
        case s::NodeKind::SendStmt: {
            auto* e = static_cast<const s::SendStmt*>(n);
            walk(e->chan, v);
            walk(e->value, v);
            break;
        }
        case s::NodeKind::DeclStmt: list(static_cast<const s::DeclStmt*>(n)->decls); break;
        // Names come before values and the declared type is not walked.
        case s::NodeKind::VarDecl: {
            auto* d = static_cast<const s::VarDecl*>(n);
            list(d->names);
            list(d->values);
            break;
        }
        // Left side first, although in x := x the right-hand x still means the outer variable; a
        // visitor that tracks scopes cannot rely on visiting order here.
        case s::NodeKind::AssignStmt: {
            auto* e = static_cast<const s::AssignStmt*>(n);
            list(e->lhs);
            list(e->rhs);
            break;
        }
        case s::NodeKind::IncDecStmt: walk(static_cast<const s::IncDecStmt*>(n)->x, v); break;
        case s::NodeKind::CallStmt: walk(static_cast<const s::CallStmt*>(n)->call, v); break;
        case s::NodeKind::ReturnStmt: list(static_cast<const s::ReturnStmt*>(n)->results); break;
        case s::NodeKind::IfStmt: {
            auto* e = static_cast<const s::IfStmt*>(n);
            walk(e->init, v);
            walk(e->cond, v);
            walk(e->then, v);
            walk(e->else_, v);
            break;
        }
        // The post statement is visited before the body, in source order rather than execution
        // order.
        case s::NodeKind::ForStmt: {
            auto* e = static_cast<const s::ForStmt*>(n);
            walk(e->init, v);
            walk(e->cond, v);
            walk(e->post, v);
            walk(e->body, v);
            break;
        }
        // Key and value are visited before the ranged expression, though the loop evaluates that
        // expression first.
        case s::NodeKind::RangeStmt: {
            auto* e = static_cast<const s::RangeStmt*>(n);
            walk(e->key, v);
            walk(e->value, v);
            walk(e->x, v);
            walk(e->body, v);
            break;
        }
        case s::NodeKind::SwitchStmt: {
            auto* e = static_cast<const s::SwitchStmt*>(n);
            walk(e->init, v);
            walk(e->tag, v);
            list(e->clauses);
            break;
        }
        case s::NodeKind::TypeSwitchStmt: {
            auto* e = static_cast<const s::TypeSwitchStmt*>(n);
            walk(e->init, v);
            walk(e->lhs, v);
            walk(e->guard, v);
            list(e->clauses);
            break;
        }
        case s::NodeKind::SelectStmt: list(static_cast<const s::SelectStmt*>(n)->clauses); break;
        case s::NodeKind::CaseClause: {
            auto* c = static_cast<const s::CaseClause*>(n);
            list(c->list);
            list(c->body);
            break;
        }
        case s::NodeKind::CommClause: {
            auto* c = static_cast<const s::CommClause*>(n);
            walk(c->comm, v);
            list(c->body);
            break;
        }
        case s::NodeKind::FuncType: {
            auto* f = static_cast<const s::FuncType*>(n);
            list(f->params);
            list(f->results);
            break;
        }
        // Reports a parameter or result name but not its type.
        case s::NodeKind::Field: walk(static_cast<const s::Field*>(n)->name, v); break;
        // Nodes that land here still get pre and post. A new node kind with children needs its own
        // case, or its subtree is silently passed over.
        default: break;  // names, literals, types: no children of interest
    }
    v.post(n);
}

}  // namespace goi::compile
