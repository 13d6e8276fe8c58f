// The children of every node kind (walk.h), in source order.
#include "interp/syntax/walk.h"

namespace goi::syntax {

namespace {

// Lists the direct children of one syntax node by switching on its kind, casting to the matching
// struct and passing its child fields to Out. Out drops null pointers and flattens lists, so the
// cases need no checks for optional parts. Nothing here recurses: a caller that wants the whole
// tree calls append_children again on the nodes it receives. The order of the add calls is the
// order of the output, so it has to follow the source text.
struct Out {
    std::vector<const Node*>& v;
    void add(const Node* n) {
        if (n) v.push_back(n);
    }
    // Each element goes through the pointer overload above, so null entries inside a list are
    // skipped too, and an empty list adds nothing.
    template <typename T>
    void add(const List<T>& l) {
        for (auto* x : l) add(x);
    }
};

}  // namespace

// Appends to v without clearing it, so one vector can serve as a work stack or gather the children
// of several nodes. n must not be null, since its kind is read at once.
void append_children(const Node* n, std::vector<const Node*>& v) {
    Out o{v};
    // The casts below are unchecked and rely on kind naming the node's real struct. There is no
    // default case, so a kind without a case adds nothing, and compilers that warn about unhandled
    // enumerators can point it out.
    switch (n->kind) {
    // Leaves: they break without adding anything, so a walk ends here.
    case NodeKind::BadExpr:
    case NodeKind::Name:
    case NodeKind::BasicLit:
    case NodeKind::BadStmt:
    case NodeKind::EmptyStmt: break;
    case NodeKind::CompositeLit: {
        auto* c = static_cast<const CompositeLit*>(n);
        o.add(c->type);
        o.add(c->elems);
        break;
    }
    case NodeKind::KeyValueExpr: {
        auto* kv = static_cast<const KeyValueExpr*>(n);
        o.add(kv->key);
        o.add(kv->value);
        break;
    }
    case NodeKind::FuncLit: {
        auto* f = static_cast<const FuncLit*>(n);
        o.add(f->type);
        o.add(f->body);
        break;
    }
    case NodeKind::ParenExpr: o.add(static_cast<const ParenExpr*>(n)->x); break;
    case NodeKind::SelectorExpr: {
        auto* s = static_cast<const SelectorExpr*>(n);
        o.add(s->x);
        o.add(s->sel);
        break;
    }
    case NodeKind::IndexExpr: {
        auto* ix = static_cast<const IndexExpr*>(n);
        o.add(ix->x);
        o.add(ix->indices);
        break;
    }
    case NodeKind::SliceExpr: {
        auto* s = static_cast<const SliceExpr*>(n);
        o.add(s->x);
        // Null bounds leave no gap: an operand x with bounds null, 3, null yields x, 3. The
        // position in v therefore does not tell which bound a node was; a caller that needs to
        // know has to read the SliceExpr itself.
        for (auto* i : s->index) o.add(i);
        break;
    }
    case NodeKind::AssertExpr: {
        auto* a = static_cast<const AssertExpr*>(n);
        o.add(a->x);
        o.add(a->type);
        break;
    }
    case NodeKind::TypeSwitchGuard: o.add(static_cast<const TypeSwitchGuard*>(n)->x); break;
    case NodeKind::CallExpr: {
        auto* c = static_cast<const CallExpr*>(n);
        o.add(c->fun);
        o.add(c->args);
        break;
    }
    case NodeKind::StarExpr: o.add(static_cast<const StarExpr*>(n)->x); break;
    case NodeKind::UnaryExpr: o.add(static_cast<const UnaryExpr*>(n)->x); break;
    case NodeKind::BinaryExpr: {
        auto* b = static_cast<const BinaryExpr*>(n);
        o.add(b->x);
        o.add(b->y);
        break;
    }
    case NodeKind::ArrayType: {
        auto* a = static_cast<const ArrayType*>(n);
        o.add(a->len);
        o.add(a->elem);
        break;
    }
    case NodeKind::SliceType: o.add(static_cast<const SliceType*>(n)->elem); break;
    case NodeKind::DotsType: o.add(static_cast<const DotsType*>(n)->elem); break;
    case NodeKind::StructType: {
        auto* s = static_cast<const StructType*>(n);
        // Fields and tags are parallel by index but tags may be the shorter list, hence the bounds
        // check. Interleaving keeps each tag right behind its field: three fields and one tag give
        // field 0, tag 0, field 1, field 2.
        for (size_t i = 0; i < s->fields.size(); i++) {
            o.add(s->fields[i]);
            if (i < s->tags.size()) o.add(s->tags[i]);
        }
        break;
    }
    case NodeKind::FuncType: {
        auto* f = static_cast<const FuncType*>(n);
        o.add(f->params);
        o.add(f->results);
        break;
    }
    case NodeKind::InterfaceType: o.add(static_cast<const InterfaceType*>(n)->methods); break;
    case NodeKind::MapType: {
        auto* m = static_cast<const MapType*>(n);
        o.add(m->key);
        o.add(m->value);
        break;
    }
    case NodeKind::ChanType: o.add(static_cast<const ChanType*>(n)->elem); break;
    // With a null name, the type is the only child.
    case NodeKind::Field: {
        auto* f = static_cast<const Field*>(n);
        o.add(f->name);
        o.add(f->type);
        break;
    }
    // The list and the body run together in v with no separator; an empty list leaves just the
    // body's nodes.
    case NodeKind::CaseClause: {
        auto* c = static_cast<const CaseClause*>(n);
        o.add(c->list);
        o.add(c->body);
        break;
    }
    case NodeKind::CommClause: {
        auto* c = static_cast<const CommClause*>(n);
        o.add(c->comm);
        o.add(c->body);
        break;
    }
    case NodeKind::LabeledStmt: {
        auto* l = static_cast<const LabeledStmt*>(n);
        o.add(l->label);
        o.add(l->stmt);
        break;
    }
    case NodeKind::BlockStmt: o.add(static_cast<const BlockStmt*>(n)->stmts); break;
    case NodeKind::ExprStmt: o.add(static_cast<const ExprStmt*>(n)->x); break;
    case NodeKind::SendStmt: {
        auto* s = static_cast<const SendStmt*>(n);
        o.add(s->chan);
        o.add(s->value);
        break;
    }
    case NodeKind::DeclStmt: o.add(static_cast<const DeclStmt*>(n)->decls); break;
    case NodeKind::AssignStmt: {
        auto* a = static_cast<const AssignStmt*>(n);
        o.add(a->lhs);
        o.add(a->rhs);
        break;
    }
    case NodeKind::IncDecStmt: o.add(static_cast<const IncDecStmt*>(n)->x); break;
    case NodeKind::BranchStmt: o.add(static_cast<const BranchStmt*>(n)->label); break;
    case NodeKind::CallStmt: o.add(static_cast<const CallStmt*>(n)->call); break;
    case NodeKind::ReturnStmt: o.add(static_cast<const ReturnStmt*>(n)->results); break;
    case NodeKind::IfStmt: {
        auto* s = static_cast<const IfStmt*>(n);
        o.add(s->init);
        o.add(s->cond);
        o.add(s->then);
        o.add(s->else_);
        break;
    }
    // Source order, not execution order: post comes before body although it runs after it.
    case NodeKind::ForStmt: {
        auto* s = static_cast<const ForStmt*>(n);
        o.add(s->init);
        o.add(s->cond);
        o.add(s->post);
        o.add(s->body);
        break;
    }
    // The range operand follows key and value, as in "for k, v := range x", even though it is
    // evaluated before they are assigned.
    case NodeKind::RangeStmt: {
        auto* r = static_cast<const RangeStmt*>(n);
        o.add(r->key);
        o.add(r->value);
        o.add(r->x);
        o.add(r->body);
        break;
    }
    case NodeKind::SwitchStmt: {
        auto* s = static_cast<const SwitchStmt*>(n);
        o.add(s->init);
        o.add(s->tag);
        o.add(s->clauses);
        break;
    }
    // The variable on the left is added here, ahead of the guard, because the TypeSwitchGuard case
    // adds only its operand.
    case NodeKind::TypeSwitchStmt: {
        auto* s = static_cast<const TypeSwitchStmt*>(n);
        o.add(s->init);
        o.add(s->lhs);
        o.add(s->guard);
        o.add(s->clauses);
        break;
    }
    case NodeKind::SelectStmt: o.add(static_cast<const SelectStmt*>(n)->clauses); break;
    case NodeKind::ImportDecl: {
        auto* d = static_cast<const ImportDecl*>(n);
        o.add(d->local_name);
        o.add(d->path);
        break;
    }
    // Names come first as a group, then the shared type, then the values, so "const a, b int = 1,
    // 2" yields a, b, int, 1, 2. A null type puts the values directly after the names.
    case NodeKind::ConstDecl: {
        auto* d = static_cast<const ConstDecl*>(n);
        o.add(d->names);
        o.add(d->type);
        o.add(d->values);
        break;
    }
    case NodeKind::TypeDecl: {
        auto* d = static_cast<const TypeDecl*>(n);
        o.add(d->name);
        o.add(d->tparams);
        o.add(d->type);
        break;
    }
    case NodeKind::VarDecl: {
        auto* d = static_cast<const VarDecl*>(n);
        o.add(d->names);
        o.add(d->type);
        o.add(d->values);
        break;
    }
    // The receiver precedes the name, as in "func (r T) f()". Parameters and results are not added
    // here; they appear when the FuncType child is expanded. A null body simply drops out.
    case NodeKind::FuncDecl: {
        auto* d = static_cast<const FuncDecl*>(n);
        o.add(d->recv);
        o.add(d->name);
        o.add(d->tparams);
        o.add(d->type);
        o.add(d->body);
        break;
    }
    // The package name is the first child, ahead of the declarations.
    case NodeKind::File: {
        auto* f = static_cast<const File*>(n);
        o.add(f->package_name);
        o.add(f->decls);
        break;
    }
    }
}

}  // namespace goi::syntax
