// expr_string: expressions, types and simple statements printed back in Go
// syntax on one line, as error messages quote them. Function bodies and
// composite literal contents are abbreviated to "{…}".
#include <string>
#include <vector>

#include "interp/syntax/parser_impl.h"

namespace goi::syntax {

namespace {

// Walks a syntax tree recursively and appends its Go spelling to one string, out. node() is the
// hub: it switches on the node's kind, writes the punctuation and calls itself for the children,
// with list(), fields() and signature() handling comma lists, field groups and function types, and
// calling back into node(). Nothing is ever removed from out, so text appears in the order of the
// calls. expr_string() runs one fresh Printer per tree and returns what it gathered.
class Printer {
public:
    std::string out;

    void list(const List<Expr*>& l) {
        for (size_t i = 0; i < l.size(); i++) {
            if (i) out += ", ";
            node(l[i]);
        }
    }

    // sep is ", " for parameters and results and "; " for struct fields and interface methods.
    void fields(const List<Field*>& l, std::string_view sep) {
        for (size_t i = 0; i < l.size(); i++) {
            Field* f = l[i];
            if (i) out += sep;
            // With two parameters sharing one type node, the first writes only "a" and skips its
            // type, then the second writes ", b int", giving "a, b int". The test compares type
            // pointers, so two fields with separate nodes for int are written out as "a int, b
            // int".
            if (f->name) {
                out += f->name->value;
                // Fields of a group `a, b int` share their type.
                if (i + 1 < l.size() && l[i + 1]->type == f->type && l[i + 1]->name) continue;
                if (as<FuncType>(f->type) && sep == "; ") {
                    signature(static_cast<FuncType*>(f->type));
                    continue;
                }
                out += ' ';
            }
            // A field without a name gets here with no leading space, so an unnamed parameter or
            // embedded type prints as its type alone.
            node(f->type);
        }
    }

    void signature(const FuncType* t) {
        out += '(';
        fields(t->params, ", ");
        out += ')';
        // Returning before the space is added keeps "func()" free of a trailing blank.
        if (t->results.empty()) return;
        out += ' ';
        // A single unnamed result needs no parentheses, as in "func(int) error". A named one does,
        // as in "func() (err error)", and so do two or more.
        if (t->results.size() == 1 && !t->results[0]->name) {
            node(t->results[0]->type);
        } else {
            out += '(';
            fields(t->results, ", ");
            out += ')';
        }
    }

    void node(const Node* n) {
        // A null child prints nothing. Callers rely on this for optional parts: a slice whose low
        // bound is null comes out as "x[:n]".
        if (!n) return;
        switch (n->kind) {
        case NodeKind::BadExpr: out += "BadExpr"; break;
        case NodeKind::Name: out += static_cast<const Name*>(n)->value; break;
        case NodeKind::BasicLit: out += static_cast<const BasicLit*>(n)->value; break;
        case NodeKind::CompositeLit: {
            auto* c = static_cast<const CompositeLit*>(n);
            node(c->type);
            out += c->elems.empty() ? "{}" : "{…}";
            break;
        }
        case NodeKind::KeyValueExpr: {
            auto* kv = static_cast<const KeyValueExpr*>(n);
            node(kv->key);
            out += ": ";
            node(kv->value);
            break;
        }
        case NodeKind::FuncLit:
            node(static_cast<const FuncLit*>(n)->type);
            out += " {…}";
            break;
        case NodeKind::ParenExpr:
            // Parentheses come only from ParenExpr nodes. The binary case adds none of its own, so
            // "(a + b) * c" keeps its meaning only while the tree keeps these nodes.
            out += '(';
            node(static_cast<const ParenExpr*>(n)->x);
            out += ')';
            break;
        case NodeKind::SelectorExpr: {
            auto* s = static_cast<const SelectorExpr*>(n);
            node(s->x);
            out += '.';
            node(s->sel);
            break;
        }
        case NodeKind::IndexExpr: {
            auto* ix = static_cast<const IndexExpr*>(n);
            node(ix->x);
            out += '[';
            list(ix->indices);
            out += ']';
            break;
        }
        case NodeKind::SliceExpr: {
            auto* s = static_cast<const SliceExpr*>(n);
            node(s->x);
            out += '[';
            node(s->index[0]);
            out += ':';
            node(s->index[1]);
            // The second colon depends on full and not on whether index[2] is null.
            if (s->full) {
                out += ':';
                node(s->index[2]);
            }
            out += ']';
            break;
        }
        case NodeKind::AssertExpr: {
            auto* a = static_cast<const AssertExpr*>(n);
            node(a->x);
            out += ".(";
            node(a->type);
            out += ')';
            break;
        }
        case NodeKind::TypeSwitchGuard:
            node(static_cast<const TypeSwitchGuard*>(n)->x);
            out += ".(type)";
            break;
        case NodeKind::CallExpr: {
            auto* c = static_cast<const CallExpr*>(n);
            node(c->fun);
            out += '(';
            list(c->args);
            // The dots follow the last argument directly, as in "f(a, b...)".
            if (c->has_dots) out += "...";
            out += ')';
            break;
        }
        case NodeKind::StarExpr:
            out += '*';
            node(static_cast<const StarExpr*>(n)->x);
            break;
        case NodeKind::UnaryExpr: {
            auto* u = static_cast<const UnaryExpr*>(n);
            out += token_text(u->op);
            node(u->x);
            break;
        }
        case NodeKind::BinaryExpr: {
            // Left spine iteratively: chains can be very long.
            std::vector<const BinaryExpr*> spine;
            // For a + b + c the tree is (a + b) + c, so spine becomes [outer, inner] and x ends at
            // a.
            const Node* x = n;
            while (auto* b = as<BinaryExpr>(x)) {
                spine.push_back(b);
                x = b->x;
            }
            node(x);
            // Walking spine backwards goes from the innermost operator out: "a", then " + b", then
            // " + c". The decrement sits in the condition because i is unsigned and could never
            // fall below 0. Only right operands recurse, so stack depth does not grow with the
            // length of a left-leaning chain.
            for (size_t i = spine.size(); i-- > 0;) {
                out += ' ';
                out += token_text(spine[i]->op);
                out += ' ';
                node(spine[i]->y);
            }
            break;
        }
        case NodeKind::ArrayType: {
            auto* a = static_cast<const ArrayType*>(n);
            out += '[';
            // A null len stands for the "[...]T" form, whose length comes from the literal.
            if (a->len) {
                node(a->len);
            } else {
                out += "...";
            }
            out += ']';
            node(a->elem);
            break;
        }
        case NodeKind::SliceType:
            out += "[]";
            node(static_cast<const SliceType*>(n)->elem);
            break;
        case NodeKind::DotsType:
            out += "...";
            node(static_cast<const DotsType*>(n)->elem);
            break;
        case NodeKind::StructType: {
            auto* s = static_cast<const StructType*>(n);
            out += "struct{";
            fields(s->fields, "; ");
            out += '}';
            break;
        }
        case NodeKind::FuncType:
            out += "func";
            signature(static_cast<const FuncType*>(n));
            break;
        case NodeKind::InterfaceType: {
            auto* t = static_cast<const InterfaceType*>(n);
            out += "interface{";
            fields(t->methods, "; ");
            out += '}';
            break;
        }
        case NodeKind::MapType: {
            auto* m = static_cast<const MapType*>(n);
            out += "map[";
            node(m->key);
            out += ']';
            node(m->value);
            break;
        }
        case NodeKind::ChanType: {
            auto* c = static_cast<const ChanType*>(n);
            // The arrow's side gives the direction: "<-chan T" only receives, "chan<- T" only
            // sends, and any other direction prints plain "chan T".
            if (c->dir == ChanDir::Recv) out += "<-";
            out += "chan";
            if (c->dir == ChanDir::Send) out += "<-";
            out += ' ';
            node(c->elem);
            break;
        }
        case NodeKind::ExprStmt: node(static_cast<const ExprStmt*>(n)->x); break;
        case NodeKind::SendStmt: {
            auto* s = static_cast<const SendStmt*>(n);
            node(s->chan);
            out += " <- ";
            node(s->value);
            break;
        }
        case NodeKind::AssignStmt: {
            auto* a = static_cast<const AssignStmt*>(n);
            list(a->lhs);
            out += ' ';
            out += token_text(a->tok);
            out += ' ';
            list(a->rhs);
            break;
        }
        case NodeKind::IncDecStmt: {
            auto* s = static_cast<const IncDecStmt*>(n);
            node(s->x);
            out += token_text(s->tok);
            break;
        }
        case NodeKind::RangeStmt: {
            auto* r = static_cast<const RangeStmt*>(n);
            // The value is looked at only when there is a key, and without a key the operator is
            // dropped too, leaving "range x".
            if (r->key) {
                node(r->key);
                if (r->value) {
                    out += ", ";
                    node(r->value);
                }
                out += ' ';
                out += token_text(r->tok);
                out += ' ';
            }
            out += "range ";
            node(r->x);
            break;
        }
        // Kinds with no spelling here yield their kind name, so a message still shows something.
        default: out += node_kind_name(n->kind); break;
        }
    }
};

}  // namespace

// A null n gives an empty string.
std::string expr_string(const Node* n) {
    Printer p;
    p.node(n);
    return p.out;
}

}  // namespace goi::syntax
