// The compact tree dump of dump.h.
#include "interp/syntax/dump.h"

#include <vector>

namespace goi::syntax {

namespace {

// Renders a syntax tree as one line of nested parentheses, appending to a single string during a
// depth-first walk. dump() creates a Dumper and passes the root to node(), which opens a
// parenthesis with the kind name, writes the operands through child(), list() and word(), and
// closes it at the end. Those three helpers put a space before what they write, so the output has
// no trailing blanks. A null child prints as nil, which keeps the remaining operands in their
// places.
class Dumper {
public:
    std::string out;

    void sp() { out += ' '; }
    // Leaves the parenthesis open: the caller must write the matching one, which node() does after
    // its switch and the BinaryExpr case does for the inner nodes of a chain.
    void open(const Node* n) {
        out += '(';
        out += node_kind_name(n->kind);
    }
    void word(std::string_view w) {
        sp();
        out += w;
    }
    // A list is parenthesised without a kind name, so an empty one still shows as () and cannot be
    // mistaken for a missing child, which prints nil.
    template <typename T>
    void list(const List<T>& l) {
        sp();
        out += '(';
        for (size_t i = 0; i < l.size(); i++) {
            if (i) sp();
            node(l[i]);
        }
        out += ')';
    }
    void child(const Node* n) {
        sp();
        node(n);
    }

    void node(const Node* n) {
        if (!n) {
            out += "nil";
            return;
        }
        switch (n->kind) {
        // Names and literals are printed bare, as their stored value, and return before open() so
        // that they get no parentheses.
        case NodeKind::Name: out += static_cast<const Name*>(n)->value; return;
        case NodeKind::BasicLit: out += static_cast<const BasicLit*>(n)->value; return;
        default: break;
        }
        open(n);
        // There is no default case: a kind not handled here would print just its name in
        // parentheses, without operands.
        switch (n->kind) {
        case NodeKind::BadExpr:
        case NodeKind::BadStmt:
        case NodeKind::EmptyStmt:
        case NodeKind::Name:
        case NodeKind::BasicLit: break;
        case NodeKind::CompositeLit: {
            auto* c = static_cast<const CompositeLit*>(n);
            child(c->type);
            list(c->elems);
            break;
        }
        case NodeKind::KeyValueExpr: {
            auto* kv = static_cast<const KeyValueExpr*>(n);
            child(kv->key);
            child(kv->value);
            break;
        }
        case NodeKind::FuncLit: {
            auto* f = static_cast<const FuncLit*>(n);
            child(f->type);
            child(f->body);
            break;
        }
        // Parentheses from the source keep a node of their own, so (a) and a give different dumps.
        case NodeKind::ParenExpr: child(static_cast<const ParenExpr*>(n)->x); break;
        case NodeKind::SelectorExpr: {
            auto* s = static_cast<const SelectorExpr*>(n);
            child(s->x);
            child(s->sel);
            break;
        }
        case NodeKind::IndexExpr: {
            auto* ix = static_cast<const IndexExpr*>(n);
            child(ix->x);
            // Indices follow the operand directly, without list parentheses, so x[A, B] shows
            // three operands in a row.
            for (auto* i : ix->indices) child(i);
            break;
        }
        case NodeKind::SliceExpr: {
            auto* s = static_cast<const SliceExpr*>(n);
            child(s->x);
            child(s->index[0]);
            child(s->index[1]);
            // The first two bounds are printed even when absent, as nil. The third appears only
            // for the full form, so x[a:b] has three operands and x[a:b:c] has four.
            if (s->full) child(s->index[2]);
            break;
        }
        case NodeKind::AssertExpr: {
            auto* a = static_cast<const AssertExpr*>(n);
            child(a->x);
            child(a->type);
            break;
        }
        case NodeKind::TypeSwitchGuard: child(static_cast<const TypeSwitchGuard*>(n)->x); break;
        case NodeKind::CallExpr: {
            auto* c = static_cast<const CallExpr*>(n);
            child(c->fun);
            for (auto* a : c->args) child(a);
            // The dots come after the last argument, which is the one they apply to in Go.
            if (c->has_dots) word("...");
            break;
        }
        case NodeKind::StarExpr: child(static_cast<const StarExpr*>(n)->x); break;
        case NodeKind::UnaryExpr: {
            auto* u = static_cast<const UnaryExpr*>(n);
            word(token_text(u->op));
            child(u->x);
            break;
        }
        case NodeKind::BinaryExpr: {
            // Walk the left spine iteratively: chains can be very long.
            std::vector<const BinaryExpr*> spine;
            const Node* x = n;
            // Collects the nodes from the outermost inwards and ends with x at the leftmost
            // operand. For a + b + c, spine[0] is the outer sum, spine[1] is a + b and x is a. A
            // parenthesised left operand ends the walk, because it is a ParenExpr.
            while (auto* b = as<BinaryExpr>(x)) {
                spine.push_back(b);
                x = b->x;
            }
            word(token_text(spine[0]->op));
            // The outermost node was already opened before the switch, so only the inner ones are
            // opened here, each with its operator.
            for (size_t i = 1; i < spine.size(); i++) {
                sp();
                open(spine[i]);
                word(token_text(spine[i]->op));
            }
            child(x);
            // Right operands are written from the innermost node outwards, closing each inner node
            // after its own. With K for the kind name, a + b + c gives (K + (K + a b) c). Node 0
            // is left open because the shared close after the switch ends it. Right operands still
            // recurse through child().
            for (size_t i = spine.size(); i-- > 0;) {
                child(spine[i]->y);
                if (i > 0) out += ')';
            }
            break;
        }
        case NodeKind::ArrayType: {
            auto* a = static_cast<const ArrayType*>(n);
            // A null length stands for the [...]T form, so it prints as dots and not as nil.
            if (a->len) {
                child(a->len);
            } else {
                word("...");
            }
            child(a->elem);
            break;
        }
        case NodeKind::SliceType: child(static_cast<const SliceType*>(n)->elem); break;
        case NodeKind::DotsType: child(static_cast<const DotsType*>(n)->elem); break;
        case NodeKind::StructType: {
            auto* s = static_cast<const StructType*>(n);
            list(s->fields);
            // Tags are a separate list after the fields, left out when empty, so a struct without
            // tags shows one list.
            if (!s->tags.empty()) list(s->tags);
            break;
        }
        case NodeKind::FuncType: {
            auto* f = static_cast<const FuncType*>(n);
            // Both lists are always written, so a function without parameters or results shows ()
            // () and the two cannot be confused.
            list(f->params);
            list(f->results);
            break;
        }
        case NodeKind::InterfaceType: list(static_cast<const InterfaceType*>(n)->methods); break;
        case NodeKind::MapType: {
            auto* m = static_cast<const MapType*>(n);
            child(m->key);
            child(m->value);
            break;
        }
        case NodeKind::ChanType: {
            auto* c = static_cast<const ChanType*>(n);
            // A channel that is neither send-only nor receive-only gets no direction word, just
            // its element type.
            if (c->dir == ChanDir::Send) word("chan<-");
            if (c->dir == ChanDir::Recv) word("<-chan");
            child(c->elem);
            break;
        }
        case NodeKind::Field: {
            auto* f = static_cast<const Field*>(n);
            child(f->name);
            child(f->type);
            break;
        }
        case NodeKind::CaseClause: {
            auto* c = static_cast<const CaseClause*>(n);
            // The word replaces the expression list, so a default clause differs from a case whose
            // list is empty.
            if (c->is_default) {
                word("default");
            } else {
                list(c->list);
            }
            list(c->body);
            break;
        }
        case NodeKind::CommClause: {
            auto* c = static_cast<const CommClause*>(n);
            child(c->comm);
            list(c->body);
            break;
        }
        case NodeKind::LabeledStmt: {
            auto* l = static_cast<const LabeledStmt*>(n);
            child(l->label);
            child(l->stmt);
            break;
        }
        case NodeKind::BlockStmt: list(static_cast<const BlockStmt*>(n)->stmts); break;
        case NodeKind::ExprStmt: child(static_cast<const ExprStmt*>(n)->x); break;
        case NodeKind::SendStmt: {
            auto* s = static_cast<const SendStmt*>(n);
            child(s->chan);
            child(s->value);
            break;
        }
        case NodeKind::DeclStmt: list(static_cast<const DeclStmt*>(n)->decls); break;
        case NodeKind::AssignStmt: {
            auto* a = static_cast<const AssignStmt*>(n);
            // The operator comes before both sides, and each side is its own list, so the split
            // stays clear when several values are assigned.
            word(token_text(a->tok));
            list(a->lhs);
            list(a->rhs);
            break;
        }
        case NodeKind::IncDecStmt: {
            auto* s = static_cast<const IncDecStmt*>(n);
            word(token_text(s->tok));
            child(s->x);
            break;
        }
        case NodeKind::BranchStmt: {
            auto* b = static_cast<const BranchStmt*>(n);
            word(token_text(b->tok));
            // Here a missing label is left out instead of printed as nil, so a plain break shows
            // only its keyword.
            if (b->label) child(b->label);
            break;
        }
        case NodeKind::CallStmt: {
            auto* c = static_cast<const CallStmt*>(n);
            word(token_text(c->tok));
            child(c->call);
            break;
        }
        case NodeKind::ReturnStmt: list(static_cast<const ReturnStmt*>(n)->results); break;
        case NodeKind::IfStmt: {
            auto* s = static_cast<const IfStmt*>(n);
            // All four parts are always written: an if without an init statement or an else branch
            // shows nil in the first or last place.
            child(s->init);
            child(s->cond);
            child(s->then);
            child(s->else_);
            break;
        }
        case NodeKind::ForStmt: {
            auto* s = static_cast<const ForStmt*>(n);
            child(s->init);
            child(s->cond);
            child(s->post);
            child(s->body);
            break;
        }
        case NodeKind::RangeStmt: {
            auto* r = static_cast<const RangeStmt*>(n);
            child(r->key);
            child(r->value);
            // Token::Eof marks a range clause without an assignment operator, as in "for range x".
            // It prints as nil, so the range expression stays the fourth operand.
            word(r->tok == Token::Eof ? "nil" : token_text(r->tok));
            child(r->x);
            child(r->body);
            break;
        }
        case NodeKind::SwitchStmt: {
            auto* s = static_cast<const SwitchStmt*>(n);
            child(s->init);
            child(s->tag);
            list(s->clauses);
            break;
        }
        case NodeKind::TypeSwitchStmt: {
            auto* s = static_cast<const TypeSwitchStmt*>(n);
            child(s->init);
            // The variable bound by the switch is printed apart from the guard, and shows as nil
            // when there is none.
            child(s->lhs);
            child(s->guard);
            list(s->clauses);
            break;
        }
        case NodeKind::SelectStmt: list(static_cast<const SelectStmt*>(n)->clauses); break;
        case NodeKind::ImportDecl: {
            auto* d = static_cast<const ImportDecl*>(n);
            child(d->local_name);
            child(d->path);
            break;
        }
        case NodeKind::ConstDecl: {
            auto* d = static_cast<const ConstDecl*>(n);
            list(d->names);
            child(d->type);
            list(d->values);
            // The iota value is shown only for constants in a group. The word "implicit" marks a
            // declaration with implicit_from set, without printing what it refers to.
            if (d->group) word("iota=" + std::to_string(d->iota));
            if (d->implicit_from) word("implicit");
            break;
        }
        case NodeKind::TypeDecl: {
            auto* d = static_cast<const TypeDecl*>(n);
            child(d->name);
            if (!d->tparams.empty()) list(d->tparams);
            // The equals sign separates an alias, type A = B, from a new type, type A B, which
            // would otherwise dump alike.
            if (d->alias) word("=");
            child(d->type);
            break;
        }
        case NodeKind::VarDecl: {
            auto* d = static_cast<const VarDecl*>(n);
            list(d->names);
            child(d->type);
            list(d->values);
            break;
        }
        case NodeKind::FuncDecl: {
            auto* d = static_cast<const FuncDecl*>(n);
            child(d->recv);
            child(d->name);
            // Type parameters add a list between name and type only when there are some, while a
            // null receiver or body keeps its place as nil.
            if (!d->tparams.empty()) list(d->tparams);
            child(d->type);
            child(d->body);
            break;
        }
        case NodeKind::File: {
            auto* f = static_cast<const File*>(n);
            child(f->package_name);
            list(f->decls);
            break;
        }
        }
        out += ')';
    }
};

}  // namespace

// Each call starts with a fresh Dumper, so calls share no state. A null root gives "nil".
std::string dump(const Node* n) {
    Dumper d;
    d.node(n);
    return d.out;
}

}  // namespace goi::syntax
