// Escape analysis: a variable lives in a heap cell when its address is taken
// (&x, x[:] of an array, a pointer-method call on it) or a function literal
// other than its declaring function uses it. Everything else stays in frame
// slots. The body of a range-over-func loop is a closure too: it owns the
// variables it declares, and those it uses from outside live in cells; its
// defer statements belong to the enclosing function.
#include <unordered_set>

#include "interp/compile/func.h"
#include "interp/compile/rangefunc.h"
#include "interp/compile/walk.h"
#include "interp/types/predicates.h"

namespace goi::compile {

namespace {

// A null object, a struct field and a package-level variable all answer false, the last recognised
// by its flag or by its parent scope. A true answer also means that o is a Var, which the
// static_casts in the visitors rely on.
bool is_local_var(const types::Object* o) {
    auto* v = o ? o->as<types::Var>() : nullptr;
    if (!v || v->is_field() || v->is_global()) return false;
    return !(v->parent() && v->parent()->kind() == types::Scope::Kind::Package);
}

// The variable an addressable operand is rooted in, without passing through
// a pointer, slice or map (whose targets are on the heap already).
const types::Var* root_var(types::Info& info, const syn::Expr* e) {
    // Peels one layer per round until a name is left. For &g.a[1] it goes from the index
    // expression to g.a and then to g, so g is the variable that needs a cell.
    for (;;) {
        if (auto* p = syn::as<syn::ParenExpr>(e)) {
            e = p->x;
        } else if (auto* s = syn::as<syn::SelectorExpr>(e)) {
            auto it = info.selections.find(s);
            if (it == info.selections.end() || it->second.kind != types::SelectionInfo::Kind::FieldVal) return nullptr;
            // The field is reached through an embedded pointer, so its storage is not part of the
            // variable on the left.
            if (it->second.sel.indirect) return nullptr;
            const Type* xt = info.type_of(s->x);
            if (!xt || xt->underlying()->kind() == types::TypeKind::Pointer) return nullptr;
            e = s->x;
        } else if (auto* ix = syn::as<syn::IndexExpr>(e)) {
            const Type* xt = info.type_of(ix->x);
            // Only an array keeps its elements inside the variable. Indexing a slice, a map or a
            // pointer to an array leads to storage elsewhere.
            if (!xt || xt->underlying()->kind() != types::TypeKind::Array) return nullptr;
            e = ix->x;
        } else if (auto* n = syn::as<syn::Name>(e)) {
            auto it = info.uses.find(n);
            if (it == info.uses.end()) return nullptr;
            return is_local_var(it->second) ? static_cast<const types::Var*>(it->second) : nullptr;
        } else {
            return nullptr;
        }
    }
}

// One walk over a function that fills facts. The top of fns is the body being walked and owner
// remembers the body each variable was declared in; a use whose top differs from the owner is a
// capture and boxes the variable. This needs declarations to be visited before uses, which Go's
// scoping of locals provides.
struct EscapeVisitor {
    types::Info& info;
    BodyFacts& facts;
    std::vector<const syn::Node*> fns;
    std::unordered_map<const types::Var*, const syn::Node*> owner;
    int lits = 0;  // function literals entered

    void def(const types::Object* o) {
        if (is_local_var(o)) {
            auto* v = static_cast<const types::Var*>(o);
            owner[v] = fns.back();
            // Some variables are boxed at their declaration, whatever their uses: those the
            // checker has already marked as address-taken, and those too large for frame slots.
            if (v->address_taken() || is_big(v->type())) facts.boxed[v] = true;
        }
    }
    bool pre(const syn::Node* n) {
        switch (n->kind) {
            case syn::NodeKind::FuncLit:
                fns.push_back(n);
                ++lits;
                break;
            case syn::NodeKind::RangeStmt: {
                auto* r = static_cast<const syn::RangeStmt*>(n);
                if (!ranges_over_func(info, r)) break;
                // The range operand is evaluated once by the enclosing function, so it is walked
                // before the loop is pushed as a body of its own. Key and value are walked after
                // the push: variables they declare belong to the loop body, while an outer
                // variable assigned by "for k = range seq" counts as captured and gets a cell.
                walk(r->x, *this);
                fns.push_back(n);
                walk(r->key, *this);
                walk(r->value, *this);
                walk(r->body, *this);
                fns.pop_back();
                // The children have been walked by hand under the right owners; descending again
                // would visit them with the enclosing function as owner.
                return false;
            }
            case syn::NodeKind::Name: {
                auto* nm = static_cast<const syn::Name*>(n);
                if (auto it = info.defs.find(nm); it != info.defs.end()) def(it->second);
                if (auto it = info.uses.find(nm); it != info.uses.end() && is_local_var(it->second)) {
                    auto* v = static_cast<const types::Var*>(it->second);
                    auto o = owner.find(v);
                    // Only the innermost body is compared, so a use two literals deep is a capture
                    // as well. A variable with no recorded owner was not declared within this walk
                    // and is left alone.
                    if (o != owner.end() && o->second != fns.back()) facts.boxed[v] = true;
                }
                break;
            }
            case syn::NodeKind::CaseClause:
                // In "switch v := x.(type)" each clause has its own v, recorded as an implicit
                // object of the clause and not under a name in defs. It is registered before the
                // clause body is walked.
                if (auto it = info.implicits.find(n); it != info.implicits.end()) def(it->second);
                break;
            case syn::NodeKind::UnaryExpr: {
                auto* u = static_cast<const syn::UnaryExpr*>(n);
                if (u->op == syn::Token::And)
                    if (auto* v = root_var(info, u->x)) facts.boxed[v] = true;
                break;
            }
            case syn::NodeKind::SliceExpr: {
                auto* s = static_cast<const syn::SliceExpr*>(n);
                const Type* xt = info.type_of(s->x);
                if (xt && xt->underlying()->kind() == types::TypeKind::Array)
                    if (auto* v = root_var(info, s->x)) facts.boxed[v] = true;
                break;
            }
            case syn::NodeKind::SelectorExpr: {
                auto* s = static_cast<const syn::SelectorExpr*>(n);
                auto it = info.selections.find(s);
                if (it != info.selections.end() && it->second.kind == types::SelectionInfo::Kind::MethodVal) {
                    auto* f = it->second.sel.obj ? it->second.sel.obj->as<types::Func>() : nullptr;
                    const Type* rt = it->second.recv;
                    // Calling a pointer method on an addressable value takes its address
                    // implicitly. No variable needs a cell when the receiver is already a pointer,
                    // is an interface, or is reached through an embedded pointer.
                    if (f && f->pointer_recv() && rt && rt->underlying()->kind() != types::TypeKind::Pointer &&
                        !types::is_interface(rt) && !it->second.sel.indirect)
                        if (auto* v = root_var(info, s->x)) facts.boxed[v] = true;
                }
                break;
            }
            case syn::NodeKind::CallStmt: {
                auto* c = static_cast<const syn::CallStmt*>(n);
                // Tests lits and not the depth of fns: a range-over-func body is pushed on fns but
                // leaves lits at zero, so its defer still counts for the function.
                if (c->tok == syn::Token::Defer && lits == 0) facts.has_defer = true;
                break;
            }
            default: break;
        }
        return true;
    }
    void post(const syn::Node* n) {
        // Undoes what pre did for a literal. A range-over-func loop has already popped its own
        // entry in pre.
        if (n->kind == syn::NodeKind::FuncLit) {
            fns.pop_back();
            --lits;
        }
    }
};

// Collects the local variables that are used but not declared within the walked nodes. They come
// out once each, in order of first use, and that order is stable for a given tree; func_lit fills
// the capture slots by it.
struct FreeVisitor {
    types::Info& info;
    std::unordered_set<const types::Var*> inside;
    std::unordered_set<const types::Var*> seen;
    std::vector<const types::Var*> out;
    bool pre(const syn::Node* n) {
        if (n->kind == syn::NodeKind::Name) {
            auto* nm = static_cast<const syn::Name*>(n);
            if (auto it = info.defs.find(nm); it != info.defs.end() && is_local_var(it->second))
                inside.insert(static_cast<const types::Var*>(it->second));
            if (auto it = info.uses.find(nm); it != info.uses.end() && is_local_var(it->second)) {
                auto* v = static_cast<const types::Var*>(it->second);
                if (!inside.count(v) && seen.insert(v).second) out.push_back(v);
            }
        } else if (n->kind == syn::NodeKind::CaseClause) {
            if (auto it = info.implicits.find(n); it != info.implicits.end() && is_local_var(it->second))
                inside.insert(static_cast<const types::Var*>(it->second));
        }
        return true;
    }
    void post(const syn::Node*) {}
};

// Labels of one body level, and whether it returns values.
struct LevelVisitor {
    types::Info& info;
    // Whether to enter the bodies of range-over-func loops. A label inside such a body belongs to
    // that body's own level, but a return there still returns from the enclosing function, so the
    // two callers below pass different values.
    bool into_range_bodies;
    std::unordered_set<std::string_view> labels;
    bool returns_values = false;
    bool pre(const syn::Node* n) {
        switch (n->kind) {
            case syn::NodeKind::FuncLit: return false;
            case syn::NodeKind::RangeStmt:
                return into_range_bodies || !ranges_over_func(info, static_cast<const syn::RangeStmt*>(n));
            case syn::NodeKind::LabeledStmt:
                // The set holds views and does not own the names, so it must not outlive the text
                // they refer to.
                labels.insert(static_cast<const syn::LabeledStmt*>(n)->label->value);
                return true;
            case syn::NodeKind::ReturnStmt:
                if (!static_cast<const syn::ReturnStmt*>(n)->results.empty()) returns_values = true;
                return true;
            default: return true;
        }
    }
    void post(const syn::Node*) {}
};

}  // namespace

// A type parameter is judged by its core type, which may be absent; then the answer is false, as
// it is for an operand with no recorded type.
bool ranges_over_func(types::Info& info, const syn::RangeStmt* s) {
    const Type* t = info.type_of(s->x);
    if (!t) return false;
    if (t->kind() == types::TypeKind::TypeParam) t = types::core_type(t);
    return t && t->underlying() && t->underlying()->kind() == types::TypeKind::Signature;
}

std::vector<const types::Var*> free_variables_in(types::Info& info, std::initializer_list<const syn::Node*> nodes) {
    // One visitor serves all the nodes in turn, so a variable declared in an earlier node is not
    // free in a later one.
    FreeVisitor v{info, {}, {}, {}};
    for (const syn::Node* n : nodes) walk(n, v);
    return v.out;
}

std::unordered_set<std::string_view> body_labels(types::Info& info, const syn::BlockStmt* body) {
    LevelVisitor v{info, false, {}, false};
    walk(body, v);
    return std::move(v.labels);
}

bool body_returns_values(types::Info& info, const syn::BlockStmt* body) {
    LevelVisitor v{info, true, {}, false};
    walk(body, v);
    return v.returns_values;
}

BodyFacts analyse_body(types::Info& info, const syn::Field* recv, const syn::FuncType* ftype,
                       const syn::BlockStmt* body) {
    BodyFacts facts;
    // Only the marker's address is used, as an owner distinct from any literal or loop in the
    // tree. Receiver and signature are walked before the body, so parameters already belong to the
    // marker when the body uses them.
    syn::FuncLit marker;  // stands for the function itself in the owner stack
    EscapeVisitor v{info, facts, {&marker}, {}};
    if (recv) walk(recv, v);
    walk(ftype, v);
    walk(body, v);
    return facts;
}

std::vector<const types::Var*> free_variables(types::Info& info, const syn::FuncLit* lit) {
    FreeVisitor v{info, {}, {}, {}};
    walk(lit->type, v);
    walk(lit->body, v);
    return v.out;
}

}  // namespace goi::compile
