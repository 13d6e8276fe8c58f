// Range over functions (see rangefunc.h for the scheme): the loop statement,
// the body closure's prologue and epilogue, the statements that leave the
// body, defer statements in the body (whose calls belong to the enclosing
// function), and the run-time checks of the body's state with Go's texts.
#include "interp/compile/rangefunc.h"

#include <cstring>

#include "interp/compile/unit.h"
#include "interp/runtime/errors.h"
#include "interp/runtime/heap.h"
#include "interp/types/predicates.h"
#include "interp/vm/stack.h"

namespace goi::compile {

namespace {

using types::TypeKind;
using vm::Word;

// Panics with Go's runtime error type, so the program can recover it like any other run-time
// error. It does not return, which is why the cases in range_state_panic need no break.
[[noreturn]] void raise_range(const char* text) {
    go::String s = go::String::from(std::string("runtime error: ") + text);
    go::raise_panic(go::Interface::box(go::runtime_error_type(go::ErrorClass::Runtime), &s));
}

constexpr const char* kMissingPanic = "range function recovered a loop body panic and did not resume panicking";

// a0: the state found on entry to the body (anything but ready).
void range_state_panic(vm::Stack&, Word* a) {
    switch (static_cast<std::int64_t>(a[0])) {
        case kRangeDone: raise_range("range function continued iteration after function for loop body returned false");
        case kRangePanic: raise_range("range function continued iteration after loop body panic");
        case kRangeExhausted: raise_range("range function continued iteration after whole loop exit");
        default: raise_range(kMissingPanic);
    }
}

// The iterator returned while the body was still marked running: it
// recovered the body's panic.
void range_missing_panic(vm::Stack&, Word*) { raise_range(kMissingPanic); }

// Called right after a defer statement in a body (whose record is on top,
// owned by the body's frame): a0 the function the loop is in, a1 a no-op
// closure. The record moves to the nearest frame running a0, below the
// records of the frames between (the iterator's own deferred calls), so
// that the enclosing function runs it when it returns. When the body does
// not run on a0's stack the call stays with the body.
void range_defer(vm::Stack& st, Word* a) {
    vm::DeferRecord* d = st.defers();
    std::uint32_t top = st.depth() - 1;
    // Acts just on a record that the running frame itself pushed; with no record, or one of
    // another frame, there is nothing to move.
    if (!d || d->frame != top) return;
    auto* owner = reinterpret_cast<const vm::Function*>(a[0]);
    std::uint32_t f = top;
    bool found = false;
    // f is lowered before the test, so the body's own frame is skipped and frame 0 is still looked
    // at.
    while (f > 0) {
        --f;
        if (st.frame(f).fn == owner) {
            found = true;
            break;
        }
    }
    if (!found) return;
    vm::DeferRecord* pred = nullptr;
    // Records are linked from the top frame downwards. pred becomes the last record that belongs
    // to a frame above f. With the body in frame 5, an iterator with one defer in frame 4 and the
    // owner in frame 2, pred is the iterator's record.
    for (vm::DeferRecord* r = d->next; r && r->frame > f; r = r->next) pred = r;
    if (!pred) {
        // No frame in between has records, so d is already in the right position and changing its
        // owner is enough.
        d->frame = f;
        return;
    }
    // The top record cannot be unlinked from here: a copy goes below the
    // deeper frames' records and the top one becomes a no-op of the body.
    auto* copy = static_cast<vm::DeferRecord*>(go::alloc(sizeof(vm::DeferRecord) + d->nargs * sizeof(Word)));
    // The arguments lie directly behind the record, in the same allocation, and are copied along
    // with the header.
    copy->fn = d->fn;
    copy->frame = f;
    copy->nargs = d->nargs;
    if (d->nargs) std::memcpy(copy->args(), d->args(), d->nargs * sizeof(Word));
    // Links the copy after the records of the deeper frames and ahead of the older records of f,
    // so the owner's defers still run last in, first out.
    copy->next = pred->next;
    pred->next = copy;
    // The original stays on top and is run when the body returns. With the no-op closure and no
    // arguments it does nothing, so the deferred call happens once, from the copy.
    d->fn = reinterpret_cast<const vm::Closure*>(a[1]);
    d->nargs = 0;
}

}  // namespace

// Leaves the body closure: the loop's state becomes state; the closure
// returns ret to the iterator.
static void exit_body(Unit& u, FnCompiler& fc, RangeBody* rb, std::int64_t state, bool ret) {
    const Type* int_t = u.ctx().basic(types::BasicKind::Int);
    std::uint32_t save = fc.top();
    std::uint32_t t = fc.tmp(1);
    Local sl;
    fc.find_local(rb->state, &sl);
    // The register t serves twice, so the state has to be stored before the return value is
    // loaded. The state is also updated before the body's remaining defers run.
    fc.b().load_int(t, state);
    fc.store_mem(int_t, sl.slot, 0, t);
    fc.b().load_int(t, ret ? 1 : 0);
    fc.b().op(Op::RunDefers);
    // Returns one word, the bool that tells the iterator whether to go on.
    fc.b().ab(Op::Return, t, 1);
    fc.set_top(save);
}

static void add_exit(RangeBody* rb, const RangeExit& e) {
    // All value returns share id -1 and all bare returns share -2, so several of them in one body
    // need a single test after the iterator call. Jumps get fresh ids.
    for (const RangeExit& x : rb->exits)
        if (x.id == e.id) return;
    rb->exits.push_back(e);
}

// Raises exit e from the body: next := e.id, then leave with false.
static void raise_exit(Unit& u, FnCompiler& fc, RangeBody* rb, const RangeExit& e) {
    const Type* int_t = u.ctx().basic(types::BasicKind::Int);
    // Recorded while the body is being compiled. range_func reads the list afterwards to emit its
    // tests, which is why it compiles the body before the code that follows the call.
    add_exit(rb, e);
    std::uint32_t save = fc.top();
    std::uint32_t t = fc.tmp(1);
    Local nl;
    fc.find_local(rb->root->next, &nl);
    fc.b().load_int(t, e.id);
    // next lives in the root shared by all nested loops, so each level on the way out reads the
    // same code.
    fc.store_mem(int_t, nl.slot, 0, t);
    fc.set_top(save);
    exit_body(u, fc, rb, kRangeDone, false);
}

// Turns the loop into a call of the iterator with the body as its argument. It evaluates the
// iterator, makes the shared cells, compiles the body as a closure, emits the call and then checks
// the state. Last, it tests next against each exit the body raised. Leaving the body by anything
// but its end or a plain `break` or `continue` works in two halves: raise_exit inside the body and
// the tests here.
void Unit::range_func(FnCompiler& fc, const syn::RangeStmt* s, const syn::Name* label) {
    std::uint32_t save = fc.top();
    vm::FunctionBuilder& b = fc.m_b;
    types::Info& info = fc.m_info;
    const Type* int_t = m_ctx.basic(types::BasicKind::Int);
    const Type* xt = fc.type_of(s->x);
    const Type* xu = xt->kind() == TypeKind::TypeParam ? types::core_type(xt) : xt->underlying();
    auto* sig = xu ? xu->as<types::Signature>() : nullptr;
    // An iterator takes exactly one parameter, the yield function.
    if (!sig || sig->params()->size() != 1) {
        error("unsupported range over function");
        return;
    }
    auto* ysig = fc.sub(sig->params()->at(0))->underlying()->as<types::Signature>();
    RangeBody* outer = range_body_of(&fc);
    // rb is filled with pointers into itself (ftype, lit, params, results), so it needs a fixed
    // address; the unit owns it through a unique_ptr.
    m_range_keep.push_back(std::make_unique<RangeBody>());
    RangeBody* rb = m_range_keep.back().get();
    rb->stmt = s;
    rb->label = label ? label->value : std::string_view{};
    rb->parent = &fc;
    rb->outer = outer;
    rb->yield = ysig;
    rb->labels = body_labels(info, s->body);

    auto new_cell = [&](types::Var* v, std::int64_t init) {
        // The variable lives in a heap cell because both the enclosing function and the body
        // closure use it. An init of 0 emits no store and relies on New giving zeroed memory.
        std::uint32_t c = fc.tmp(1);
        b.ax(Op::New, c, reinterpret_cast<vm::Word>(rt(v->type())));
        if (init) {
            std::uint32_t t = fc.tmp(1);
            b.load_int(t, init);
            fc.store_mem(v->type(), c, 0, t);
        }
        fc.m_locals[v] = Local{c, true};
    };

    std::uint32_t iter = fc.tmp(1);
    // The operand is evaluated once, before the cells are made; iter stays reserved until the
    // call.
    fc.expr_to(s->x, iter);
    if (outer) {
        // A nested loop reuses the outermost loop's next and result cells, so a body at any depth
        // can pass an exit or return values to the function itself.
        rb->root = outer->root;
    } else {
        m_range_roots.push_back(std::make_unique<RangeRoot>());
        RangeRoot* root = m_range_roots.back().get();
        root->fc = &fc;
        root->next = m_ctx.make<types::Var>(fc.m_pkg, "#next", int_t);
        new_cell(root->next, 0);
        // Result cells are made just when the body returns values, one for each result of the
        // enclosing function.
        if (body_returns_values(info, s->body))
            for (const Type* t : fc.m_sig->results()->types()) {
                root->results.push_back(m_ctx.make<types::Var>(fc.m_pkg, "#result", t));
                new_cell(root->results.back(), 0);
            }
        rb->root = root;
    }
    // Unlike next, the state belongs to one loop: an inner loop can be finished while the outer
    // body is still running.
    rb->state = m_ctx.make<types::Var>(fc.m_pkg, "#state", int_t);
    new_cell(rb->state, kRangeReady);

    // The body as a literal: one parameter per yield parameter, named by the
    // iteration variables of a := clause.
    std::size_t np = ysig->params()->size();
    const syn::Expr* lhs[2] = {s->key, s->value};
    for (std::size_t i = 0; i < np && i < 2; ++i) {
        syn::Field& f = rb->fields[i];
        // With := the clause's name becomes the parameter's name, so each call of the body has its
        // own variable. With = the parameter stays unnamed and range_body_block copies it to its
        // target.
        f.name = s->tok == syn::Token::Define && lhs[i] ? const_cast<syn::Name*>(syn::as<syn::Name>(lhs[i])) : nullptr;
        rb->params[i] = &f;
    }
    rb->ftype.params.items = rb->params;
    rb->ftype.params.count = static_cast<std::uint32_t>(np);
    // Slot 2 of fields is set aside for the bool result; slots 0 and 1 belong to the parameters.
    rb->results[0] = &rb->fields[2];
    rb->ftype.results.items = rb->results;
    rb->ftype.results.count = 1;
    rb->lit.type = &rb->ftype;
    rb->lit.body = const_cast<syn::BlockStmt*>(s->body);

    // With = the key and value targets are evaluated inside the closure, so the variables they use
    // must be captured too.
    std::vector<const types::Var*> cap =
        s->tok == syn::Token::Assign ? free_variables_in(info, {&rb->ftype, s->key, s->value, s->body})
                                     : free_variables_in(info, {&rb->ftype, s->body});
    // These variables do not occur in the source, so the free variable search cannot find them and
    // they are added by hand.
    cap.push_back(rb->root->next);
    for (types::Var* v : rb->root->results) cap.push_back(v);
    cap.push_back(rb->state);
    for (const types::Var* v : cap) {
        Local l;
        if (fc.find_local(v, &l) && !l.boxed) {
            // A capture escape analysis did not box: a cell from here on.
            const Type* t = fc.sub(v->type());
            std::uint32_t cell = fc.tmp(1);
            b.ax(Op::New, cell, reinterpret_cast<vm::Word>(rt(t)));
            fc.store_mem(t, cell, 0, l.slot);
            // From here on the enclosing function uses the cell as well. Without this change of
            // m_locals, the body's writes would not show after the loop.
            fc.m_locals[v] = Local{cell, true};
        }
    }

    // Compile the body now, while the enclosing statements' targets are known.
    std::uint32_t pw = 0;
    for (const Type* t : ysig->params()->types()) pw += words(t);
    std::string name = std::string(b.function()->name) + "-range" + std::to_string(++m_lit_count);
    auto bb = std::make_unique<vm::FunctionBuilder>(name, pw, 1);
    // The capture count must match the registers laid out for MakeClosure below, which follow the
    // order of cap.
    bb->captures(static_cast<std::uint32_t>(cap.size()));
    bb->file(b.function()->file);
    {
        FnCompiler bc(*this, info, fc.m_subst, *bb, fc.m_pkg);
        // The entry ties this compiler to rb while the body is compiled. Its key is the address of
        // a local object, so it has to go before bc does.
        m_range_bodies[&bc] = rb;
        bc.compile(nullptr, ysig, &rb->ftype, nullptr, s->body, cap);
        m_range_bodies.erase(&bc);
    }
    rb->fn = finish(*bb);
    m_keep.push_back(std::move(bb));

    std::uint32_t caps = fc.tmp(static_cast<std::uint32_t>(cap.size()));
    for (std::size_t i = 0; i < cap.size(); ++i) {
        Local l;
        // Captured locals are boxed by now, so the move copies a cell's address and not a value. A
        // variable that this level does not know is passed as 0.
        if (fc.find_local(cap[i], &l)) b.ab(Op::Move, caps + static_cast<std::uint32_t>(i), l.slot);
        else b.load_int(caps + static_cast<std::uint32_t>(i), 0);
    }
    std::uint32_t clo = fc.tmp(1);
    b.abx(Op::MakeClosure, clo, caps, reinterpret_cast<vm::Word>(rb->fn));
    std::uint32_t arg = fc.tmp(1);
    // The closure is the iterator's sole argument and goes at the base of the call's registers.
    b.ab(Op::Move, arg, clo);
    fc.line(s->range);
    b.ab(Op::CallClosure, arg, iter);
    fc.set_top(arg);

    // The iterator returned: a body still running means it swallowed the
    // body's panic; the loop is over either way.
    Local sl;
    fc.find_local(rb->state, &sl);
    std::uint32_t st = fc.tmp(1), k = fc.tmp(1);
    // The body stores kRangePanic on entry and replaces it whenever it leaves normally, so finding
    // it here shows that a call of the body never finished.
    fc.load_mem(int_t, sl.slot, 0, st);
    vm::Label ok = b.new_label();
    b.load_int(k, kRangePanic);
    b.jump_cmp(Op::JumpNe, st, k, ok);
    fc.native(range_missing_panic, st);
    b.bind(ok);
    // An iterator may have kept the yield function. A later call of it finds this state and panics
    // instead of running the body again.
    b.load_int(k, kRangeExhausted);
    fc.store_mem(int_t, sl.slot, 0, k);

    if (!rb->exits.empty()) {
        Local nl;
        fc.find_local(rb->root->next, &nl);
        std::uint32_t n = fc.tmp(1);
        fc.load_mem(int_t, nl.slot, 0, n);
        vm::Label done = b.new_label();
        b.load_int(k, 0);
        // 0 means that no exit was raised: the iterator finished, or a plain `break` stopped it.
        // Execution goes on after the loop.
        b.jump_cmp(Op::JumpEq, n, k, done);
        // Set when some exit is aimed at a level further out. If none of this level's tests match,
        // next must hold one of those codes.
        bool pass = false;
        for (const RangeExit& e : rb->exits) {
            if (e.target != &fc) {
                pass = true;
                // The outer loop has to test for this code after its own iterator call, so it is
                // added to that loop's list. next keeps its value on the way.
                if (outer) add_exit(outer, e);
                continue;
            }
            vm::Label skip = b.new_label();
            b.load_int(k, e.id);
            b.jump_cmp(Op::JumpNe, n, k, skip);
            // Cleared before the exit is carried out, because the cell is shared. After a
            // `continue` of an outer loop, the next inner loop would otherwise find the old id and
            // leave at once.
            b.load_int(k, 0);
            fc.store_mem(int_t, nl.slot, 0, k);
            switch (e.kind) {
                case RangeExit::Kind::Jump: b.jump(e.label); break;
                // Here fc is itself compiling the body of the loop named by the label, so leaving
                // that loop means returning from this closure: false for `break`, true for
                // `continue`.
                case RangeExit::Kind::Break: exit_body(*this, fc, outer, kRangeDone, false); break;
                case RangeExit::Kind::Continue: exit_body(*this, fc, outer, kRangeReady, true); break;
                case RangeExit::Kind::ReturnBare: fc.emit_return_sequence(); break;
                case RangeExit::Kind::Return: {
                    const types::Tuple* rt_ = fc.m_sig->results();
                    // The values are gathered from the result cells into consecutive registers.
                    // For results (int, string) these are r for the first and r+1 and r+2 for the
                    // second.
                    std::uint32_t r = fc.tmp(fc.m_result_words), off = r;
                    for (std::size_t i = 0; i < rt_->size(); ++i) {
                        Local c;
                        fc.find_local(rb->root->results[i], &c);
                        fc.load_mem(rt_->at(i), c.slot, 0, off);
                        off += words(rt_->at(i));
                    }
                    // With result variables present, the values go into them and control joins the
                    // shared epilogue, rather than returning straight from the registers.
                    if (!fc.m_results.empty()) {
                        off = r;
                        for (std::size_t i = 0; i < fc.m_results.size(); ++i) {
                            const Type* t = rt_->at(i);
                            const Local& l = fc.m_results[i].second;
                            if (l.boxed) fc.store_mem(t, l.slot, 0, off);
                            else fc.move(l.slot, off, words(t));
                            off += words(t);
                        }
                        fc.m_uses_epilogue = true;
                        b.jump(fc.m_epilogue);
                    } else {
                        b.ab(Op::Return, r, fc.m_result_words);
                    }
                    break;
                }
            }
            b.bind(skip);
        }
        // Codes for levels further out: this body ends too.
        if (pass && outer) exit_body(*this, fc, outer, kRangeDone, false);
        b.bind(done);
    }
    fc.set_top(save);
}

// Compiles the inside of the body closure: check the state, mark the body as running, hand the
// parameters to their targets, run the statements, then leave with ready and true. A `return` or
// an outer `break` in the statements leaves earlier through exit_body.
void Unit::range_body_block(FnCompiler& fc, RangeBody* rb, const syn::BlockStmt* body) {
    rb->started = true;
    std::uint32_t save = fc.top();
    vm::FunctionBuilder& b = fc.m_b;
    const Type* int_t = m_ctx.basic(types::BasicKind::Int);
    Local sl;
    fc.find_local(rb->state, &sl);
    std::uint32_t st = fc.tmp(1), k = fc.tmp(1);
    fc.load_mem(int_t, sl.slot, 0, st);
    vm::Label ok = b.new_label();
    b.load_int(k, kRangeReady);
    // Any state but ready means the iterator called the body when it should not have, and the
    // native raises the matching panic.
    b.jump_cmp(Op::JumpEq, st, k, ok);
    fc.native(range_state_panic, st);
    b.bind(ok);
    // The running body is marked as panicked in advance. If a statement panics, no exit code runs
    // and the mark stays; the same mark catches an iterator that calls the body again while it is
    // still running.
    b.load_int(k, kRangePanic);
    fc.store_mem(int_t, sl.slot, 0, k);
    const syn::RangeStmt* s = rb->stmt;
    if (s->tok == syn::Token::Assign) {
        // for k, v = range seq: the parameters go to the places named.
        const syn::Expr* lhs[2] = {s->key, s->value};
        // Parameters start at slot 0 of the closure's frame. For func(string, int) the key is at 0
        // and the value at 2; a blank target still moves the offset on.
        std::uint32_t off = 0;
        for (std::size_t i = 0; i < rb->yield->params()->size() && i < 2; ++i) {
            const Type* t = fc.sub(rb->yield->params()->at(i));
            auto* n = lhs[i] ? syn::as<syn::Name>(lhs[i]) : nullptr;
            if (lhs[i] && !(n && n->value == "_")) {
                Place p = fc.place(lhs[i]);
                if (types::is_interface(p.type) && !types::is_interface(t)) {
                    std::uint32_t c = fc.tmp(2);
                    fc.convert_value(t, p.type, off, c);
                    fc.store(p, c);
                } else {
                    fc.store(p, off);
                }
            }
            off += words(t);
        }
    }
    fc.stmts(body->stmts);
    // Reaching the end of the body counts as `continue`: the state goes back to ready and the
    // iterator is told to go on.
    exit_body(*this, fc, rb, kRangeReady, true);
    fc.set_top(save);
}

// Returns false when the branch stays inside this closure and can be compiled in the ordinary way,
// and true when the code for leaving the body has been emitted here.
bool Unit::range_body_branch(FnCompiler& fc, RangeBody* rb, const syn::BranchStmt* s) {
    std::string_view name = s->label ? s->label->value : std::string_view{};
    if (s->tok == syn::Token::Goto) {
        if (rb->labels.count(name)) return false;
        for (RangeBody* cur = rb;; cur = cur->outer) {
            // Walks outwards until the enclosing body holds the label, or there is no enclosing
            // body left and the label must be in the function itself. cur->parent is then the
            // compiler that owns the label.
            if (!cur->outer || cur->outer->labels.count(name)) {
                FnCompiler* lvl = cur->parent;
                raise_exit(*this, fc, rb, RangeExit{++rb->root->ids, lvl, RangeExit::Kind::Jump, lvl->goto_label(name)});
                return true;
            }
        }
    }
    if (s->tok != syn::Token::Break && s->tok != syn::Token::Continue) return false;
    bool brk = s->tok == syn::Token::Break;
    // Ordinary loops and other targets inside the body come first, innermost first. For
    // `continue`, targets without a continue point are passed over.
    for (auto it = fc.m_targets.rbegin(); it != fc.m_targets.rend(); ++it)
        if ((brk || it->has_cont) && (!s->label || it->label == name)) return false;
    if (!s->label || name == rb->label) {
        // A branch on this very loop needs no exit id, since the bool given back to the iterator
        // says everything.
        exit_body(*this, fc, rb, brk ? kRangeDone : kRangeReady, !brk);
        return true;
    }
    // At each level the ordinary targets of the enclosing compiler are tried before the
    // range-over-function loop whose body it compiles. In `A: for range f { for range g { continue
    // A } }` the inner body raises a Continue exit, and the code after g's call returns true to f.
    for (RangeBody* cur = rb; cur; cur = cur->outer) {
        FnCompiler* lvl = cur->parent;
        for (auto it = lvl->m_targets.rbegin(); it != lvl->m_targets.rend(); ++it)
            if ((brk || it->has_cont) && it->label == name) {
                // Ids count up from 1 within a root, so they never meet 0 for no exit or the
                // negative codes for returns.
                raise_exit(*this, fc, rb,
                           RangeExit{++rb->root->ids, lvl, RangeExit::Kind::Jump, brk ? it->brk : it->cont});
                return true;
            }
        if (cur->outer && cur->outer->label == name) {
            raise_exit(*this, fc, rb,
                       RangeExit{++rb->root->ids, lvl, brk ? RangeExit::Kind::Break : RangeExit::Kind::Continue, {}});
            return true;
        }
    }
    return false;
}

void Unit::range_body_return(FnCompiler& fc, RangeBody* rb, const syn::ReturnStmt* s) {
    RangeRoot* root = rb->root;
    FnCompiler& rf = *root->fc;
    if (s->results.empty()) {
        // No values to carry, so the code alone is passed out and the function runs its own return
        // sequence.
        raise_exit(*this, fc, rb, RangeExit{-2, &rf, RangeExit::Kind::ReturnBare, {}});
        return;
    }
    std::uint32_t save = fc.top();
    const types::Tuple* rt_ = rf.m_sig->results();
    // Values are built in registers first and reach the result cells once all of them have been
    // evaluated.
    std::uint32_t r = fc.tmp(rf.m_result_words);
    // `return f()` with several results: the call's values are spread out and converted one by
    // one. src and off move separately because the widths can differ: an int returned as an
    // interface moves src by one word and off by two.
    if (s->results.size() == 1 && rt_->size() > 1) {
        const syn::Expr* x = s->results[0];
        while (auto* p = syn::as<syn::ParenExpr>(x)) x = p->x;
        std::uint32_t c = fc.call(static_cast<const syn::CallExpr*>(x));
        const types::TypeAndValue* ct = fc.tv(x);
        std::uint32_t off = r, src = c;
        for (std::size_t i = 0; i < rt_->size(); ++i) {
            const Type* from = fc.sub(ct->type->as<types::Tuple>()->at(i));
            fc.convert_value(from, rt_->at(i), src, off);
            src += words(from);
            off += words(rt_->at(i));
        }
    } else {
        std::uint32_t off = r;
        for (std::size_t i = 0; i < s->results.size() && i < rt_->size(); ++i) {
            fc.expr_as(s->results[i], rt_->at(i), off);
            off += words(rt_->at(i));
        }
    }
    std::uint32_t off = r;
    for (std::size_t i = 0; i < rt_->size() && i < root->results.size(); ++i) {
        Local c;
        fc.find_local(root->results[i], &c);
        fc.store_mem(rt_->at(i), c.slot, 0, off);
        off += words(rt_->at(i));
    }
    // The values are already in the root's cells. Each level in between passes -1 on, until the
    // root function loads them and returns.
    raise_exit(*this, fc, rb, RangeExit{-1, &rf, RangeExit::Kind::Return, {}});
    fc.set_top(save);
}

// Emits the call of range_defer that hands a record just pushed by the body to the enclosing
// function. It must come straight after the defer statement's own code, while that record is still
// on top.
void Unit::range_body_defer(FnCompiler& fc, RangeBody* rb) {
    // One no-op function is made on first use and shared by all such loops in the unit.
    if (!m_range_noop) {
        auto nb = std::make_unique<vm::FunctionBuilder>("runtime.rangefunc.noop", 0, 0);
        nb->ab(Op::Return, 0, 0);
        m_range_noop = finish(*nb);
        m_keep.push_back(std::move(nb));
    }
    std::uint32_t save = fc.top();
    std::uint32_t a = fc.tmp(2);
    // This is the root's function and not the direct parent, which may itself be a body closure.
    // range_defer compares this pointer with the function of each frame.
    fc.b().ax(Op::LoadImm, a, reinterpret_cast<vm::Word>(rb->root->fc->m_b.function()));
    fc.b().ax(Op::FuncValue, a + 1, reinterpret_cast<vm::Word>(m_range_noop));
    fc.native(range_defer, a);
    fc.set_top(save);
}

}  // namespace goi::compile
