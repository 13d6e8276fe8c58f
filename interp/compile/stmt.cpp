// Statements: blocks, assignments and definitions (with Go's evaluation
// order: places and operands first, then the stores left to right),
// if/for/switch, returns through the epilogue when deferred calls or named
// results need it, labels, break/continue/goto/fallthrough.
#include "interp/compile/natives.h"
#include "interp/compile/rangefunc.h"
#include "interp/compile/unit.h"
#include "interp/types/predicates.h"

namespace goi::compile {

namespace {

using types::TypeKind;

// Callers choose code by the syntax kind of an operand; stripping nested parentheses lets ((x))
// take the same path as x.
const syn::Expr* unparen(const syn::Expr* e) {
    while (auto* p = syn::as<syn::ParenExpr>(e)) e = p->x;
    return e;
}

}  // namespace

// The outermost block of a range-over-func body is handed to the unit the first time it is met;
// once started is set, the same block compiles like any other. A null block emits nothing.
void FnCompiler::block(const syn::BlockStmt* b) {
    if (!b) return;
    if (RangeBody* rb = m_unit.range_body_of(this); rb && !rb->started && rb->stmt->body == b) {
        m_unit.range_body_block(*this, rb, b);
        return;
    }
    // m_top marks the next free slot. Putting it back releases the block's variables and
    // temporaries together, so following code reuses their slots.
    std::uint32_t save = m_top;
    stmts(b->stmts);
    m_top = save;
}

// Leaves m_top where the last statement put it, because variables declared by one statement must
// stay allocated for the next. The caller restores it when the scope ends.
void FnCompiler::stmts(const syn::List<syn::Stmt*>& list) {
    for (const syn::Stmt* s : list) stmt(s);
}

// Builds the parallel lists assign_list expects: a variable to define, or null for a blank name. A
// blank keeps its declared type in the Place, so its initial value is still converted to that
// type.
void FnCompiler::var_decl(const syn::VarDecl* d) {
    std::vector<Place> lhs;
    std::vector<const types::Var*> vars;
    for (const syn::Name* n : d->names) {
        const types::Var* v = var_of(n);
        lhs.push_back(Place{});
        vars.push_back(v && n->value != "_" ? v : nullptr);
        if (vars.back() == nullptr) lhs.back().type = v ? sub(v->type()) : nullptr;
    }
    if (d->values.empty()) {
        // ~0u in place of a source slot says there is no initial value, so the variable starts as
        // its type's zero value.
        for (const types::Var* v : vars)
            if (v) define_var(v, ~0u);
        return;
    }
    assign_list(lhs, vars, d->values);
}

// lhs and new_vars run in parallel: entry i defines new_vars[i] when that is set and otherwise
// stores to lhs[i]. With neither a variable nor a type the target is blank, and its value is
// evaluated and dropped. Three shapes follow: one value for one target, several values for as many
// targets, and one expression that yields several values.
void FnCompiler::assign_list(const std::vector<Place>& lhs, const std::vector<const types::Var*>& new_vars,
                             const syn::List<syn::Expr*>& rhs) {
    auto target_type = [&](std::size_t i) -> const Type* {
        if (new_vars[i]) return sub(new_vars[i]->type());
        return lhs[i].type;
    };
    auto put = [&](std::size_t i, std::uint32_t src) {
        if (new_vars[i]) define_var(new_vars[i], src);
        else store(lhs[i], src);
    };
    // One value per target.
    if (rhs.size() == lhs.size()) {
        if (lhs.size() == 1) {
            const Type* t = target_type(0);
            // Large literals go straight to memory.
            auto* cl = syn::as<syn::CompositeLit>(unparen(rhs[0]));
            // A big literal is built in heap memory at p instead of in slots. A new variable takes
            // that memory over as its box; an existing memory target gets a copy.
            if (cl && t && is_big(t) && !types::is_interface(t) &&
                (new_vars[0] || lhs[0].kind == Place::Kind::Mem)) {
                std::uint32_t save = m_top;
                std::uint32_t p = composite_heap(cl);
                if (new_vars[0]) {
                    // Records the variable as boxed in the facts as well as in its Local, so later
                    // code agrees that the slot holds a pointer. m_top is not put back here,
                    // because the slot now belongs to the variable.
                    m_facts.boxed[new_vars[0]] = true;
                    Local l{tmp(1), true};
                    m_b.ab(Op::Move, l.slot, p);
                    m_locals[new_vars[0]] = l;
                    (void)save;
                } else {
                    std::uint32_t dst = lhs[0].reg;
                    // AddrOff is needed only for a target inside a larger object; at offset 0 the
                    // register already holds the address.
                    if (lhs[0].off) {
                        dst = tmp(1);
                        m_b.abx(Op::AddrOff, dst, lhs[0].reg, lhs[0].off);
                    }
                    // The bytes are copied rather than the pointer swapped, since other pointers
                    // to the target must see the new value. The literal is complete before the
                    // copy, so in v = T{v.b, v.a} both reads see the old v.
                    m_b.abx(Op::CopyMem, dst, p, static_cast<vm::Word>(size_bytes(t)));
                    m_top = save;
                }
                return;
            }
            // A blank target: the expression is compiled for its effects and its slots are
            // released at once.
            if (!t) {
                std::uint32_t save = m_top;
                expr(rhs[0]);
                m_top = save;
                return;
            }
            if (new_vars[0]) {
                // A fresh variable may receive its value in place.
                Local l = declare(new_vars[0]);
                // The slot of a boxed variable holds the address of its cell, so the value is
                // computed in a temporary and written through it. Otherwise the expression is
                // compiled straight into the variable's slots. Either way only what was allocated
                // after the variable is released.
                if (l.boxed) {
                    std::uint32_t save = m_top;
                    std::uint32_t v = tmp(words(t));
                    expr_as(rhs[0], t, v);
                    store_mem(t, l.slot, 0, v);
                    m_top = save;
                } else {
                    std::uint32_t save = m_top;
                    expr_as(rhs[0], t, l.slot);
                    m_top = save;
                }
                return;
            }
            std::uint32_t save = m_top;
            const syn::Expr* r = unparen(rhs[0]);
            // Only these expression kinds are compiled directly into the variable's slots. A
            // composite literal is not among them: in s = S{s.b, s.a}, filling s field by field
            // could overwrite a before it is read. Interface targets also go through a temporary.
            if (lhs[0].kind == Place::Kind::Slots &&
                (r->kind == syn::NodeKind::BinaryExpr || r->kind == syn::NodeKind::CallExpr ||
                 r->kind == syn::NodeKind::BasicLit || r->kind == syn::NodeKind::Name) &&
                !types::is_interface(t)) {
                expr_as(rhs[0], t, lhs[0].reg);
            } else {
                std::uint32_t v = tmp(words(t));
                expr_as(rhs[0], t, v);
                store(lhs[0], v);
            }
            m_top = save;
            return;
        }
        // All values are computed into temporaries before the first store, so a, b = b, a swaps:
        // with a = 1 and b = 2 the temporaries hold 2 and 1, and then a gets 2 and b gets 1.
        std::vector<std::uint32_t> vals;
        for (std::size_t i = 0; i < rhs.size(); ++i) {
            const Type* t = target_type(i);
            // A blank target offers no type, so its value is evaluated in the expression's own
            // type.
            if (!t) t = type_of(rhs[i]);
            std::uint32_t v = tmp(words(t));
            expr_as(rhs[i], t, v);
            vals.push_back(v);
        }
        for (std::size_t i = 0; i < lhs.size(); ++i)
            if (target_type(i)) put(i, vals[i]);
        // m_top is not lowered, because variables defined above may sit on top of the temporaries.
        // The enclosing block releases both.
        return;
    }
    // A multi-value expression: call, map index, assertion, receive.
    const syn::Expr* r = unparen(rhs[0]);
    std::uint32_t base = 0;
    std::vector<const Type*> rtypes;
    if (auto* c = syn::as<syn::CallExpr>(r)) {
        // call() returns the first slot of the results, which lie one after another; the tuple's
        // types tell how wide each one is.
        base = call(c);
        const types::TypeAndValue* ct = tv(r);
        if (ct && ct->type && ct->type->kind() == TypeKind::Tuple)
            for (const Type* t : ct->type->as<types::Tuple>()->types()) rtypes.push_back(sub(t));
    } else {
        // comma-ok forms
        const Type* vt = nullptr;
        if (auto* ix = syn::as<syn::IndexExpr>(r)) {
            const Type* mt = type_of(ix->x);
            auto* m = mt->underlying()->as<types::Map>();
            vt = m->elem();
            std::uint32_t kw = words(m->key()), vw = words(vt);
            // The same slots serve as arguments and results of map_index: map type, map and key go
            // in, the value and then the ok word come out. The block must fit the larger use. A
            // two-word key with a one-word value needs max(2 + 2, 1 + 1) = 4 slots, of which the
            // first 2 stay allocated afterwards.
            base = tmp(std::max(2 + kw, vw + 1));
            load_type(base, mt);
            expr_to(ix->x, base + 1);
            expr_as(ix->indices[0], m->key(), base + 2);
            native(native::map_index, base);
            m_top = base + vw + 1;
        } else if (auto* as = syn::as<syn::AssertExpr>(r)) {
            vt = type_of(as);
            std::uint32_t vw = words(vt);
            base = tmp(vw + 1);
            // The ok word is placed directly behind the value, at base + vw, where the store loop
            // below looks for it. The receive form does the same.
            assert_expr(as, base, static_cast<int>(base + vw));
            m_top = base + vw + 1;
        } else if (auto* u = syn::as<syn::UnaryExpr>(r); u && u->op == syn::Token::Arrow) {
            vt = type_of(u->x)->underlying()->as<types::Chan>()->elem();
            std::uint32_t vw = words(vt);
            base = tmp(vw + 1);
            recv_expr(u->x, vt, base, static_cast<int>(base + vw));
            m_top = base + vw + 1;
        }
        if (vt) {
            rtypes.push_back(vt);
            rtypes.push_back(m_unit.ctx().basic(types::BasicKind::Bool));
        }
    }
    // off walks the packed results. It advances by the width of each result even for blank
    // targets, or the next target would read the wrong slots.
    std::uint32_t off = base;
    for (std::size_t i = 0; i < lhs.size() && i < rtypes.size(); ++i) {
        const Type* t = target_type(i);
        if (t) {
            // Only a concrete value going into an interface changes its representation and needs
            // converting; other assignable pairs share one layout and are stored as they are.
            if (types::is_interface(t) && !types::is_interface(rtypes[i])) {
                std::uint32_t v = tmp(2);
                convert_value(rtypes[i], t, off, v);
                put(i, v);
            } else {
                put(i, off);
            }
        }
        off += words(rtypes[i]);
    }
}

// a, s[i], ... = x, y, ...: the slices and indices of element targets are
// evaluated with the other operands, but their bounds are checked when the
// element is assigned, left to right (Go spec: Assignment statements, two
// phases), so the targets before a failing index are assigned. False when
// no target is a slice element (the general path handles it).
static bool parallel_assign_into(FnCompiler& fc, const syn::AssignStmt* s) {
    // Accepts only an element of a slice. Indexing an array, a map or a type argument list gives
    // null and goes through place() instead.
    auto slice_index = [&](const syn::Expr* l) -> const syn::IndexExpr* {
        auto* ix = syn::as<syn::IndexExpr>(unparen(l));
        if (!ix || ix->indices.size() != 1) return nullptr;
        return fc.type_of(ix->x)->underlying()->kind() == TypeKind::Slice ? ix : nullptr;
    };
    bool any = false;
    for (const syn::Expr* l : s->lhs) any |= slice_index(l) != nullptr;
    if (!any) return false;
    struct Target {
        Place p;
        const syn::IndexExpr* ix = nullptr;
        std::uint32_t slice = 0, index = 0;
    };
    std::vector<Target> ts(s->lhs.size());
    for (std::size_t i = 0; i < s->lhs.size(); ++i) {
        const syn::Expr* l = s->lhs[i];
        auto* n = syn::as<syn::Name>(unparen(l));
        // A blank target keeps a null type: its value is still evaluated below, but the store loop
        // skips it.
        if (n && n->value == "_") continue;
        if ((ts[i].ix = slice_index(l))) {
            // Slice and index are kept as snapshots, so stores made earlier in the same statement
            // do not affect them. In i, s[i] = 1, 2 with i = 0, the element assigned is s[0],
            // although i is already 1 by then.
            ts[i].slice = fc.expr_snapshot(ts[i].ix->x);
            ts[i].index = fc.expr_snapshot(ts[i].ix->indices[0]);
            ts[i].p.type = fc.type_of(l);
        } else {
            ts[i].p = fc.place(l);
        }
    }
    std::vector<std::uint32_t> vals;
    for (std::size_t i = 0; i < s->rhs.size(); ++i) {
        const Type* t = ts[i].p.type ? ts[i].p.type : fc.type_of(s->rhs[i]);
        // At least one slot is taken even for a zero-width type, so that every value has a slot of
        // its own.
        std::uint32_t v = fc.tmp(words(t) ? words(t) : 1);
        fc.expr_as(s->rhs[i], t, v);
        vals.push_back(v);
    }
    for (std::size_t i = 0; i < ts.size(); ++i) {
        if (!ts[i].p.type) continue;
        if (ts[i].ix) {
            const Type* et = fc.type_of(ts[i].ix->x)->underlying()->as<types::Slice>()->elem();
            std::uint32_t a = fc.tmp(1);
            // The word after the slice's pointer is its length. The check comes before the address
            // is formed and after the stores to earlier targets: a, s[9] = 1, 2 with len(s) = 3
            // sets a and then panics.
            fc.check_uindex(ts[i].ix->indices[0], ts[i].index, ts[i].slice + 1);
            fc.b().abcx(Op::IndexAddr, a, ts[i].slice, ts[i].index, static_cast<vm::Word>(size_bytes(et)));
            // From here the element is an ordinary memory target, and store() treats it like any
            // other place.
            ts[i].p.kind = Place::Kind::Mem;
            ts[i].p.reg = a;
            ts[i].p.off = 0;
        }
        fc.store(ts[i].p, vals[i]);
    }
    return true;
}

// Releases all temporaries in one place. When it returns false no code has been emitted, so
// assign() can go on with the general path.
static bool parallel_assign(FnCompiler& fc, const syn::AssignStmt* s) {
    std::uint32_t save = fc.top();
    bool done = parallel_assign_into(fc, s);
    fc.set_top(save);
    return done;
}

// Handles three forms: op= (op is set), plain assignment and :=. For the last two it sorts the
// targets into new variables, blanks and existing places, then leaves the values and stores to
// assign_list.
void FnCompiler::assign(const syn::AssignStmt* s) {
    if (s->op != syn::Token::Eof) {
        // x op= y
        std::uint32_t save = m_top;
        // The target is evaluated once and then both read and written, so a[f()] += 1 calls f a
        // single time.
        Place p = place(s->lhs[0]);
        const Type* t = p.type;
        // A variable in slots is updated in place.
        bool in_place = p.kind == Place::Kind::Slots && (is_scalar(t) || types::is_string(t));
        std::uint32_t v = in_place ? p.reg : tmp(words(t));
        if (!in_place) load(p, v);
        const types::TypeAndValue* yv = tv(unparen(s->rhs[0]));
        if ((s->op == syn::Token::Shl || s->op == syn::Token::Shr) && yv && yv->mode == types::Mode::Constant) {
            // A constant count is folded into the instruction. One too large for uint64 is treated
            // as 64, which is already enough to shift out every bit of a 64-bit value.
            arith_const_shift(s->op, t, v, v, constant::to_int(yv->value).uint64_val().value_or(64));
        } else {
            bool shift = s->op == syn::Token::Shl || s->op == syn::Token::Shr;
            // A shift count keeps its own type, which need not match the left side; the operand of
            // any other operator is evaluated as type t.
            std::uint32_t y = shift ? expr(s->rhs[0]) : operand(s->rhs[0], t);
            arith(s->op, t, v, v, y, type_of(s->rhs[0]));
        }
        if (!in_place) store(p, v);
        m_top = save;
        return;
    }
    // Tried only for = with two or more targets and as many values. A := takes the path below,
    // which can tell new variables from existing ones.
    if (s->tok == syn::Token::Assign && s->lhs.size() > 1 && s->rhs.size() == s->lhs.size() && parallel_assign(*this, s))
        return;
    std::vector<Place> lhs;
    std::vector<const types::Var*> vars;
    bool define = s->tok == syn::Token::Define;
    for (const syn::Expr* l : s->lhs) {
        const syn::Name* n = syn::as<syn::Name>(unparen(l));
        if (define && n) {
            // With := a name has an entry in defs only where it is new. In a, err := f() with err
            // already declared in this scope, a is defined here while err falls through to place()
            // and is assigned.
            auto it = m_info.defs.find(n);
            if (it != m_info.defs.end() && it->second && it->second->as<types::Var>()) {
                lhs.push_back(Place{});
                vars.push_back(static_cast<const types::Var*>(it->second));
                continue;
            }
        }
        if (n && n->value == "_") {
            lhs.push_back(Place{});
            vars.push_back(nullptr);
            continue;
        }
        // Places are evaluated left to right before any value, as the two phases of an assignment
        // require.
        lhs.push_back(place(l));
        vars.push_back(nullptr);
    }
    assign_list(lhs, vars, s->rhs);
}

// Chooses the cheapest form that keeps the semantics: directly from a local's slot, from a fresh
// block of result slots, or through the result variables and the shared return sequence when
// m_results is not empty.
void FnCompiler::return_stmt(const syn::ReturnStmt* s) {
    if (RangeBody* rb = m_unit.range_body_of(this)) {
        m_unit.range_body_return(*this, rb, s);
        return;
    }
    // A bare return evaluates nothing: named results already hold their values, and the return
    // sequence picks them up.
    if (s->results.empty()) {
        line(s->pos);
        emit_return_sequence();
        return;
    }
    const types::Tuple* rt_ = m_sig->results();
    // The shortcut needs a single result that is neither kept in a result variable nor an
    // interface, since an interface result may need a conversion first.
    if (m_results.empty() && s->results.size() == 1 && rt_->size() == 1 && !types::is_interface(rt_->at(0))) {
        // return x of a local in slots: no copy.
        if (auto* n = syn::as<syn::Name>(unparen(s->results[0]))) {
            const types::TypeAndValue* t = tv(n);
            const types::Var* v = var_of(n);
            Local l;
            // A constant has no slot, and the slot of a boxed variable holds an address rather
            // than the value, so both take the general path.
            if (v && (!t || t->mode != types::Mode::Constant) && find_local(v, &l) && !l.boxed) {
                m_b.ab(Op::Return, l.slot, m_result_words);
                return;
            }
        }
    }
    std::uint32_t r = tmp(m_result_words);
    // return f() where f yields all the results. Source and destination advance separately because
    // conversion can change widths: returning (*T, int) as (any, int) reads 1 + 1 words and writes
    // 2 + 1.
    if (s->results.size() == 1 && rt_->size() > 1) {
        std::uint32_t c = call(static_cast<const syn::CallExpr*>(unparen(s->results[0])));
        const types::TypeAndValue* ct = tv(unparen(s->results[0]));
        std::uint32_t off = r, src = c;
        for (std::size_t i = 0; i < rt_->size(); ++i) {
            const Type* from = sub(ct->type->as<types::Tuple>()->at(i));
            convert_value(from, rt_->at(i), src, off);
            src += words(from);
            off += words(rt_->at(i));
        }
    } else {
        std::uint32_t off = r;
        for (std::size_t i = 0; i < s->results.size() && i < rt_->size(); ++i) {
            expr_as(s->results[i], rt_->at(i), off);
            off += words(rt_->at(i));
        }
    }
    // All values are already in r, so return b, a with named results a and b does not overwrite
    // one before reading it. They are then moved into the result variables, where deferred
    // functions can read and change them before the return sequence delivers them.
    if (!m_results.empty()) {
        std::uint32_t off = r;
        for (std::size_t i = 0; i < m_results.size(); ++i) {
            const Type* t = rt_->at(i);
            const Local& l = m_results[i].second;
            if (l.boxed) store_mem(t, l.slot, 0, off);
            else move(l.slot, off, words(t));
            off += words(t);
        }
        line(s->pos);  // deferred calls run at the return statement
        emit_return_sequence();
        return;
    }
    m_b.ab(Op::Return, r, m_result_words);
}

// Variables of the init statement stay allocated through both branches, since the else part may
// use them, and are released at the end. Without an else, els and end are bound at the same point
// and no jump over it is emitted.
void FnCompiler::if_stmt(const syn::IfStmt* s) {
    std::uint32_t save = m_top;
    if (s->init) stmt(s->init);
    vm::Label els = m_b.new_label(), end = m_b.new_label();
    cond_jump(s->cond, false, els);
    block(s->then);
    if (s->else_) m_b.jump(end);
    m_b.bind(els);
    if (s->else_) stmt(s->else_);
    m_b.bind(end);
    m_top = save;
}

// Lays the loop out as a jump to the test, body, cont, fresh cells, post statement, test. The test
// stands at the bottom and jumps back to top while it holds, so each round runs one conditional
// jump, and continue lands at cont so that post still runs.
void FnCompiler::for_stmt(const syn::ForStmt* s, const syn::Name* label) {
    std::uint32_t save = m_top;
    if (s->init) stmt(s->init);
    // Variables the init declares that closures capture get a fresh cell
    // per iteration (each iteration has its own variables).
    std::vector<const types::Var*> loop_vars;
    if (auto* as = syn::as<syn::AssignStmt>(s->init); as && as->tok == syn::Token::Define) {
        for (const syn::Expr* l : as->lhs)
            if (auto* n = syn::as<syn::Name>(l))
                if (const types::Var* v = var_of(n)) {
                    Local lc;
                    // Only boxed variables matter: nothing else can hold on to one that lives in
                    // slots, so reusing its slots between iterations cannot be seen.
                    if (find_local(v, &lc) && lc.boxed) loop_vars.push_back(v);
                }
    }
    vm::Label top = m_b.new_label(), cont = m_b.new_label(), end = m_b.new_label(), cond = m_b.new_label();
    m_b.jump(cond);
    m_b.bind(top);
    // Break leads to end and continue to cont. The entry is removed before the post statement is
    // compiled, so it covers the body only.
    m_targets.push_back(Target{label ? label->value : std::string_view{}, end, cont, true});
    block(s->body);
    m_targets.pop_back();
    m_b.bind(cont);
    // Copies the value out, puts a new cell in the same slot and stores the value there. This must
    // come before post: for i := 0; ...; i++, a closure made in the first round keeps a cell
    // holding 0, while i++ turns the new cell into 1. Done after post, that closure would see 1.
    for (const types::Var* v : loop_vars) {
        Local l;
        find_local(v, &l);
        const Type* t = sub(v->type());
        std::uint32_t s2 = m_top;
        std::uint32_t val = tmp(words(t));
        load_mem(t, l.slot, 0, val);
        m_b.ax(Op::New, l.slot, reinterpret_cast<vm::Word>(rt(t)));
        store_mem(t, l.slot, 0, val);
        m_top = s2;
    }
    if (s->post) stmt(s->post);
    m_b.bind(cond);
    if (s->cond) cond_jump(s->cond, true, top);
    else m_b.jump(top);
    m_b.bind(end);
    m_top = save;
}

// Emits all the tests first, in source order, and then all the bodies. Each test jumps to the
// label of its clause, and bodies lie next to each other in clause order.
void FnCompiler::switch_stmt(const syn::SwitchStmt* s, const syn::Name* label) {
    std::uint32_t save = m_top;
    if (s->init) stmt(s->init);
    std::uint32_t tag = 0;
    const Type* tt = nullptr;
    if (s->tag) {
        tt = type_of(s->tag);
        // An untyped constant tag takes its default type, so switch 1 compares as int.
        if (types::is_untyped(tt)) tt = m_unit.ctx().default_type(tt);
        tag = tmp(words(tt));
        expr_as(s->tag, tt, tag);
    }
    vm::Label end = m_b.new_label();
    std::vector<vm::Label> bodies;
    // Remembers the default clause. It is jumped to only after all the tests have failed, wherever
    // it stands in the source.
    int def = -1;
    for (std::size_t i = 0; i < s->clauses.size(); ++i) {
        bodies.push_back(m_b.new_label());
        const syn::CaseClause* c = s->clauses[i];
        if (c->is_default || c->list.empty()) def = static_cast<int>(i);
        for (const syn::Expr* x : c->list) {
            std::uint32_t s2 = m_top;
            if (!s->tag) {
                cond_jump(x, true, bodies[i]);
            } else {
                const Type* xt = type_of(x);
                const Type* ct = tt;
                std::uint32_t v;
                const types::TypeAndValue* xv = tv(unparen(x));
                std::uint32_t cmp = tmp(1);
                // For a nil case only the first word of the tag is compared with zero; no typed
                // nil has to be built.
                if (xv && xv->mode == types::Mode::NilValue) {
                    std::uint32_t z = tmp(1);
                    m_b.load_int(z, 0);
                    m_b.abc(Op::Eq, cmp, tag, z);
                } else {
                    // When the case is an interface and the tag is not, the tag is converted to
                    // the case's type. In the opposite direction the case expression is converted
                    // to the tag's type, so both sides always have one layout when compared.
                    if (types::is_interface(xt) && !types::is_interface(tt)) {
                        ct = xt;
                        std::uint32_t tv2 = tmp(2);
                        convert_value(tt, xt, tag, tv2);
                        v = expr(x);
                        compare(syn::Token::Eql, ct, tv2, v, cmp);
                    } else {
                        v = tmp(words(tt));
                        expr_as(x, tt, v);
                        compare(syn::Token::Eql, ct, tag, v, cmp);
                    }
                }
                m_b.jump_if(Op::JumpIf, cmp, bodies[i]);
            }
            m_top = s2;
        }
    }
    if (def >= 0) m_b.jump(bodies[def]);
    else m_b.jump(end);
    // has_cont is false, so an unlabelled continue in a clause passes over this entry to the
    // enclosing loop.
    m_targets.push_back(Target{label ? label->value : std::string_view{}, end, {}, false});
    for (std::size_t i = 0; i < s->clauses.size(); ++i) {
        m_b.bind(bodies[i]);
        const syn::CaseClause* c = s->clauses[i];
        // fallthrough jumps to the next clause's body. The old label is saved because a clause may
        // contain another switch, which would otherwise leave its own label behind.
        vm::Label saved_ft = m_fallthrough;
        if (i + 1 < s->clauses.size()) m_fallthrough = bodies[i + 1];
        std::uint32_t s2 = m_top;
        stmts(c->body);
        m_top = s2;
        m_fallthrough = saved_ft;
        // A body that ends in fallthrough has already jumped to the next clause, so a jump to end
        // after it would never run.
        bool falls = !c->body.empty() && syn::as<syn::BranchStmt>(c->body[c->body.size() - 1]) &&
                     syn::as<syn::BranchStmt>(c->body[c->body.size() - 1])->tok == syn::Token::Fallthrough;
        if (!falls) m_b.jump(end);
    }
    m_targets.pop_back();
    m_b.bind(end);
    m_top = save;
}

// Works like switch_stmt, with tests first and bodies after, but tests the dynamic type. The
// operand is evaluated once into the two slots at x: the first holds the type descriptor, or 0 for
// a nil interface, and the second the data word.
void FnCompiler::type_switch(const syn::TypeSwitchStmt* s, const syn::Name* label) {
    std::uint32_t save = m_top;
    if (s->init) stmt(s->init);
    const Type* xt = type_of(s->guard->x);
    std::uint32_t x = tmp(2);
    expr_to(s->guard->x, x);
    vm::Label end = m_b.new_label();
    std::vector<vm::Label> bodies;
    int def = -1;
    std::uint32_t scratch = m_top;
    for (std::size_t i = 0; i < s->clauses.size(); ++i) {
        bodies.push_back(m_b.new_label());
        const syn::CaseClause* c = s->clauses[i];
        if (c->is_default || c->list.empty()) def = static_cast<int>(i);
        for (const syn::Expr* te : c->list) {
            // Each test starts again from the same scratch slots, since nothing a test computes is
            // used by the clause bodies.
            m_top = scratch;
            const types::TypeAndValue* tvv = tv(unparen(te));
            if (tvv && tvv->mode == types::Mode::NilValue) {
                std::uint32_t z = tmp(1);
                m_b.load_int(z, 0);
                m_b.jump_cmp(Op::JumpEq, x, z, bodies[i]);
                continue;
            }
            const Type* T = tvv ? sub(tvv->type) : nullptr;
            if (!T) continue;
            if (types::is_interface(T)) {
                // Three slots: a two-word interface value and the ok word behind it. Only ok is
                // used here; the clause variable is made from x later.
                std::uint32_t r = tmp(3);
                m_b.abcx(Op::IfaceAssertOk, r, x, r + 2, reinterpret_cast<vm::Word>(rt(T)));
                m_b.jump_if(Op::JumpIf, r + 2, bodies[i]);
            } else {
                std::uint32_t r = tmp(1);
                // A concrete type has one descriptor, so comparing the address with the first word
                // of x decides the match without a call.
                m_b.ax(Op::LoadImm, r, reinterpret_cast<vm::Word>(rt(T)));
                m_b.jump_cmp(Op::JumpEq, x, r, bodies[i]);
            }
        }
    }
    m_top = scratch;
    if (def >= 0) m_b.jump(bodies[def]);
    else m_b.jump(end);
    m_targets.push_back(Target{label ? label->value : std::string_view{}, end, {}, false});
    for (std::size_t i = 0; i < s->clauses.size(); ++i) {
        m_b.bind(bodies[i]);
        const syn::CaseClause* c = s->clauses[i];
        std::uint32_t s2 = m_top;
        // The checker gives each clause its own variable when the guard declares one. Its type is
        // the case type for a clause with a single type and the operand's interface type
        // otherwise.
        auto it = m_info.implicits.find(c);
        if (it != m_info.implicits.end() && it->second) {
            auto* v = it->second->as<types::Var>();
            const Type* vt = v ? sub(v->type()) : nullptr;
            if (v && vt) {
                std::uint32_t val = tmp(words(vt));
                // For an interface variable the two words are copied as they are. A concrete type
                // means its clause was entered on a descriptor match, so the assertion here serves
                // to unpack the value.
                if (types::is_interface(vt)) {
                    move(val, x, 2);
                } else {
                    m_b.abx(Op::TypeAssert, val, x,
                            reinterpret_cast<vm::Word>(vm::new_assert_site(rt(xt), rt(vt))));
                }
                define_var(v, val);
            }
        }
        stmts(c->body);
        m_top = s2;
        // Always emitted, because Go does not allow fallthrough in a type switch.
        m_b.jump(end);
    }
    m_targets.pop_back();
    m_b.bind(end);
    m_top = save;
}

// Evaluates all channels and send values, lets one Select instruction choose, then compares the
// chosen number with each clause in turn. Only the chosen clause's assignments and body run.
void FnCompiler::select_stmt(const syn::SelectStmt* s, const syn::Name* label) {
    std::uint32_t save = m_top;
    std::uint32_t n = 0;
    bool has_default = false;
    for (const syn::CommClause* c : s->clauses) {
        if (c->comm) ++n;
        else has_default = true;
    }
    // Each communication has three slots: the channel, the number of the slot holding or receiving
    // the value, and 1 for a send or 0 for a receive. The default clause has no entry.
    std::uint32_t cases = tmp(3 * n);
    std::vector<std::uint32_t> elem_slot(s->clauses.size(), 0);
    std::vector<const Type*> elem_type(s->clauses.size(), nullptr);
    std::uint32_t k = 0;
    for (std::size_t i = 0; i < s->clauses.size(); ++i) {
        const syn::CommClause* c = s->clauses[i];
        if (!c->comm) continue;
        std::uint32_t at = cases + 3 * k;
        if (auto* snd = syn::as<syn::SendStmt>(c->comm)) {
            const Type* et = type_of(snd->chan)->underlying()->as<types::Chan>()->elem();
            expr_to(snd->chan, at);
            std::uint32_t v = tmp(words(et) ? words(et) : 1);
            expr_as(snd->value, et, v);
            // Stores the slot's number v as an integer, not the value in it, so the instruction
            // can find the data however wide it is.
            m_b.load_int(at + 1, v);
            m_b.load_int(at + 2, 1);
        } else {
            const syn::Expr* rx = nullptr;
            if (auto* es = syn::as<syn::ExprStmt>(c->comm)) rx = es->x;
            else if (auto* as = syn::as<syn::AssignStmt>(c->comm)) rx = as->rhs[0];
            auto* u = syn::as<syn::UnaryExpr>(unparen(rx));
            const Type* et = type_of(u->x)->underlying()->as<types::Chan>()->elem();
            expr_to(u->x, at);
            std::uint32_t v = tmp(words(et) ? words(et) : 1);
            // The receive slots are cleared beforehand; a big type needs an image in place for the
            // receive to fill.
            if (is_big(et)) zero(v, et);  // the image the receive fills
            else m_b.ab(Op::Zero, v, words(et) ? words(et) : 1);
            m_b.load_int(at + 1, v);
            m_b.load_int(at + 2, 0);
            elem_slot[i] = v;
            elem_type[i] = et;
        }
        ++k;
    }
    std::uint32_t res = tmp(2);
    // The count and the default flag share one operand: two communications with a default give
    // 0x8002, without one 2. The number of cases must therefore stay below 0x8000. The chosen
    // index arrives in res and the ok of a receive in res + 1.
    m_b.abc(Op::Select, res, cases, n | (has_default ? 0x8000 : 0));
    vm::Label end = m_b.new_label();
    m_targets.push_back(Target{label ? label->value : std::string_view{}, end, {}, false});
    k = 0;
    for (std::size_t i = 0; i < s->clauses.size(); ++i) {
        const syn::CommClause* c = s->clauses[i];
        vm::Label next = m_b.new_label();
        std::uint32_t idx = tmp(1);
        // k counts communications in the same order as when the entries were filled, so the
        // numbers agree; clauses without a communication do not advance it. The default clause is
        // recognised by -1.
        m_b.load_int(idx, c->comm ? static_cast<std::int64_t>(k) : -1);
        if (c->comm) ++k;
        m_b.jump_cmp(Op::JumpNe, res, idx, next);
        std::uint32_t s2 = m_top;
        if (auto* as = syn::as<syn::AssignStmt>(c->comm)) {
            const Type* et = elem_type[i];
            // Brings a signed value narrower than a slot to its proper form before anything reads
            // it.
            if (is_signed_scalar(et)) narrow(elem_slot[i], et);
            for (std::size_t j = 0; j < as->lhs.size(); ++j) {
                const syn::Expr* l = as->lhs[j];
                // The first target takes the received value and the second the ok word, which is
                // always a plain bool.
                std::uint32_t src = j == 0 ? elem_slot[i] : res + 1;
                const Type* st = j == 0 ? et : m_unit.ctx().basic(types::BasicKind::Bool);
                auto* nm = syn::as<syn::Name>(unparen(l));
                if (nm && nm->value == "_") continue;
                if (as->tok == syn::Token::Define && nm) {
                    if (const types::Var* v = var_of(nm)) {
                        if (types::is_interface(sub(v->type())) && !types::is_interface(st)) {
                            std::uint32_t cv = tmp(2);
                            convert_value(st, sub(v->type()), src, cv);
                            define_var(v, cv);
                        } else {
                            define_var(v, src);
                        }
                    }
                } else {
                    // The place is evaluated here, after the choice, because Go evaluates the left
                    // side of a receive only when that case is selected.
                    Place p = place(l);
                    if (types::is_interface(p.type) && !types::is_interface(st)) {
                        std::uint32_t cv = tmp(2);
                        convert_value(st, p.type, src, cv);
                        store(p, cv);
                    } else {
                        store(p, src);
                    }
                }
            }
        }
        stmts(c->body);
        m_top = s2;
        m_b.jump(end);
        m_b.bind(next);
    }
    m_targets.pop_back();
    m_b.bind(end);
    m_top = save;
}

void FnCompiler::branch(const syn::BranchStmt* s) {
    // Inside a range-over-func body the unit is asked first, since the target may lie outside the
    // closure. When it declines, the branch is local and is handled below.
    if (RangeBody* rb = m_unit.range_body_of(this); rb && m_unit.range_body_branch(*this, rb, s)) return;
    switch (s->tok) {
        // The label is looked up by name and may be bound later, so forward jumps work; the
        // labelled statement binds the same one.
        case syn::Token::Goto: m_b.jump(goto_label(s->label->value)); return;
        case syn::Token::Fallthrough: m_b.jump(m_fallthrough); return;
        case syn::Token::Break:
            // Searched from the innermost entry outwards. Without a label the first entry wins, be
            // it a loop, switch or select; with one, only the entry carrying that name.
            for (auto it = m_targets.rbegin(); it != m_targets.rend(); ++it)
                if (!s->label || it->label == s->label->value) {
                    m_b.jump(it->brk);
                    return;
                }
            return;
        case syn::Token::Continue:
            // Entries without a continue point are passed over, so continue inside a switch
            // reaches the loop around it.
            for (auto it = m_targets.rbegin(); it != m_targets.rend(); ++it)
                if (it->has_cont && (!s->label || it->label == s->label->value)) {
                    m_b.jump(it->cont);
                    return;
                }
            return;
        default: return;
    }
}

// Records the source position before any code of the statement is emitted, then dispatches on its
// kind. A null statement emits nothing, so optional parts can be passed without a test.
void FnCompiler::stmt(const syn::Stmt* s) {
    if (!s) return;
    line(s->pos);
    switch (s->kind) {
        case syn::NodeKind::EmptyStmt:
        case syn::NodeKind::BadStmt: return;
        case syn::NodeKind::BlockStmt: block(static_cast<const syn::BlockStmt*>(s)); return;
        case syn::NodeKind::ExprStmt: {
            std::uint32_t save = m_top;
            const syn::Expr* x = unparen(static_cast<const syn::ExprStmt*>(s)->x);
            // A call is compiled by call() directly, because as a statement its results are unused
            // and it may have none or several.
            if (auto* c = syn::as<syn::CallExpr>(x)) call(c);
            else expr(x);
            m_top = save;
            return;
        }
        case syn::NodeKind::SendStmt: {
            auto* ss = static_cast<const syn::SendStmt*>(s);
            std::uint32_t save = m_top;
            const Type* et = type_of(ss->chan)->underlying()->as<types::Chan>()->elem();
            // The channel is evaluated before the value, in the order they are written.
            std::uint32_t c = tmp(1);
            expr_to(ss->chan, c);
            std::uint32_t v = tmp(words(et) ? words(et) : 1);
            expr_as(ss->value, et, v);
            m_b.ab(Op::Send, c, v);
            m_top = save;
            return;
        }
        case syn::NodeKind::DeclStmt:
            // Only variable declarations emit code; other declarations are passed over.
            for (const syn::Decl* d : static_cast<const syn::DeclStmt*>(s)->decls)
                if (auto* vd = syn::as<syn::VarDecl>(d)) var_decl(vd);
            return;
        case syn::NodeKind::AssignStmt: assign(static_cast<const syn::AssignStmt*>(s)); return;
        case syn::NodeKind::IncDecStmt: {
            auto* id = static_cast<const syn::IncDecStmt*>(s);
            std::uint32_t save = m_top;
            Place p = place(id->x);
            const Type* t = p.type;
            if (p.kind == Place::Kind::Slots && types::is_integer(t)) {
                // 0xffff is -1 as a 16-bit immediate, so one instruction serves both ++ and --.
                // narrow() then wraps the result to the type's width: a uint8 holding 255 goes to
                // 256 and comes back as 0.
                m_b.abc(Op::AddImm, p.reg, p.reg, id->tok == syn::Token::Inc ? 1 : 0xffff);
                narrow(p.reg, t);
                m_top = save;
                return;
            }
            // Floats, complex numbers and operands in memory take the general way: load, add or
            // subtract a constant 1 of the same type, store.
            std::uint32_t v = tmp(words(t));
            load(p, v);
            std::uint32_t one = tmp(words(t));
            constant_to(constant::Value::make_int64(1), t, one);
            arith(id->tok == syn::Token::Inc ? syn::Token::Add : syn::Token::Sub, t, v, v, one, t);
            store(p, v);
            m_top = save;
            return;
        }
        case syn::NodeKind::CallStmt: {
            auto* cs = static_cast<const syn::CallStmt*>(s);
            if (auto* c = syn::as<syn::CallExpr>(unparen(cs->call))) {
                go_or_defer(c, cs->tok == syn::Token::Go);
                // In Go a defer in a range-over-func body belongs to the function around the loop,
                // not to the closure the body is compiled as, so the unit is told about it.
                if (cs->tok == syn::Token::Defer)
                    if (RangeBody* rb = m_unit.range_body_of(this)) m_unit.range_body_defer(*this, rb);
            }
            return;
        }
        case syn::NodeKind::ReturnStmt: {
            std::uint32_t save = m_top;
            return_stmt(static_cast<const syn::ReturnStmt*>(s));
            m_top = save;
            return;
        }
        case syn::NodeKind::IfStmt: if_stmt(static_cast<const syn::IfStmt*>(s)); return;
        case syn::NodeKind::ForStmt: for_stmt(static_cast<const syn::ForStmt*>(s), nullptr); return;
        case syn::NodeKind::RangeStmt: range_stmt(static_cast<const syn::RangeStmt*>(s), nullptr); return;
        case syn::NodeKind::SwitchStmt: switch_stmt(static_cast<const syn::SwitchStmt*>(s), nullptr); return;
        case syn::NodeKind::TypeSwitchStmt: type_switch(static_cast<const syn::TypeSwitchStmt*>(s), nullptr); return;
        case syn::NodeKind::SelectStmt: select_stmt(static_cast<const syn::SelectStmt*>(s), nullptr); return;
        case syn::NodeKind::BranchStmt: branch(static_cast<const syn::BranchStmt*>(s)); return;
        case syn::NodeKind::LabeledStmt: {
            auto* ls = static_cast<const syn::LabeledStmt*>(s);
            // Bound before the statement's first instruction, so a goto to a labelled loop runs
            // its init statement again.
            m_b.bind(goto_label(ls->label->value));
            const syn::Stmt* in = ls->stmt;
            // Statements that break or continue can name receive the label for their Target entry.
            // For other kinds the label serves goto alone.
            switch (in ? in->kind : syn::NodeKind::EmptyStmt) {
                case syn::NodeKind::ForStmt: for_stmt(static_cast<const syn::ForStmt*>(in), ls->label); return;
                case syn::NodeKind::RangeStmt: range_stmt(static_cast<const syn::RangeStmt*>(in), ls->label); return;
                case syn::NodeKind::SwitchStmt: switch_stmt(static_cast<const syn::SwitchStmt*>(in), ls->label); return;
                case syn::NodeKind::TypeSwitchStmt:
                    type_switch(static_cast<const syn::TypeSwitchStmt*>(in), ls->label);
                    return;
                case syn::NodeKind::SelectStmt: select_stmt(static_cast<const syn::SelectStmt*>(in), ls->label); return;
                default: stmt(in); return;
            }
        }
        // Reported as a compile error naming the node kind, so a statement kind without a case
        // here is not dropped silently.
        default: m_unit.error("unsupported statement " + std::string(syn::node_kind_name(s->kind))); return;
    }
}

}  // namespace goi::compile
