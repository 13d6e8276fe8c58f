// Calls: static calls of functions and generic instances, method calls
// (static for concrete receivers, through method tables for interfaces),
// closure calls, arguments with variadic packing and multi-value calls
// spread over parameters, method values, and the go and defer statements.
#include "interp/compile/natives.h"
#include "interp/compile/unit.h"
#include "interp/types/predicates.h"
#include "interp/types/sizes.h"
#include "interp/compile/walk.h"

#include <optional>

namespace goi::compile {

namespace {

using types::TypeKind;

// Strips any nesting of parentheses, so that ((f))(x) is classified the same way as f(x).
const syn::Expr* unparen(const syn::Expr* e) {
    while (auto* p = syn::as<syn::ParenExpr>(e)) e = p->x;
    return e;
}

// Counts frame slots, not values: a slice takes three words and an interface two, so a tuple of a
// float64 and a slice gives 1 + 3 = 4.
std::uint32_t tuple_words(const types::Tuple* t) {
    std::uint32_t n = 0;
    for (const Type* x : t->types()) n += words(x);
    return n;
}

// Library functions of one float64 that are single instructions, so a
// call of them costs no frame: the host functions bound as math.Sqrt and
// math.Abs.
std::optional<Op> intrinsic_op(const vm::Function* fn) {
    // The name alone is not enough: a function that is not a host function, or has another number
    // of parameters or results, keeps its ordinary call even if it carries one of these names.
    if (!fn || fn->kind != vm::FunctionKind::Host || fn->nparams != 1 || fn->nresults != 1) return std::nullopt;
    std::string_view name = fn->name;
    if (name == "math.Sqrt") return Op::SqrtF64;
    if (name == "math.Abs") return Op::AbsF64;
    return std::nullopt;
}

}  // namespace

// What a call expression calls.
struct Callee {
    // Closure is the default because resolve_callee falls back to it whenever nothing more
    // specific matches; any expression that yields a function value can be called that way.
    enum class Kind { Static, Method, Iface, Closure } kind = Kind::Closure;
    const vm::Function* fn = nullptr;
    const types::Func* method = nullptr;
    const syn::SelectorExpr* sel = nullptr;  // Method/Iface: the x.M expression
    // Field indices only; the method's own index, which ends a selection's index list, is left
    // out.
    std::vector<int> path;                   // Method: embedded fields to the receiver
    // Stays null for a generic instance, which keeps call from trying to inline it.
    const types::Func* func = nullptr;       // Static: the declared function (no type arguments)
    const Type* recv_type = nullptr;         // type of x
};

// Classifies the called expression without emitting code. A declared function becomes Static, a
// selected method becomes Method or Iface, and everything else, such as a variable, field or call
// result of function type, stays Closure.
static Callee resolve_callee(FnCompiler& fc, const syn::Expr* fun) {
    Callee c;
    fun = unparen(fun);
    const syn::Name* name = nullptr;
    types::Object* obj = nullptr;
    // Drops the type arguments of f[int](x). Indexing a slice of functions, fs[i](x), passes here
    // too, but then the name resolves to a variable rather than a Func, so the callee stays a
    // Closure.
    if (auto* ix = syn::as<syn::IndexExpr>(fun)) fun = unparen(ix->x);
    if (auto* n = syn::as<syn::Name>(fun)) {
        name = n;
        obj = fc.obj_of(n);
    } else if (auto* s = syn::as<syn::SelectorExpr>(fun)) {
        auto it = fc.info().selections.find(s);
        if (it != fc.info().selections.end()) {
            const types::SelectionInfo& si = it->second;
            if (si.kind == types::SelectionInfo::Kind::Qualified) {
                name = s->sel;
                obj = si.sel.obj;
            } else if (si.kind == types::SelectionInfo::Kind::MethodVal) {
                auto* m = static_cast<const types::Func*>(si.sel.obj);
                const Type* rt = fc.sub(si.recv);
                types::Selection sel = si.sel;
                // In an instantiated generic body the recorded selection refers to the type as
                // written there. Once substitution changes that type, the method and its field
                // path must be looked up again on the concrete type, since both can differ.
                if (types::is_type_param(si.recv) || fc.sub(si.recv) != si.recv) {
                    sel = types::lookup_field_or_method(fc.unit().ctx(), rt, m->name(), m->pkg());
                    if (sel.obj) m = static_cast<const types::Func*>(sel.obj);
                }
                c.sel = s;
                c.method = m;
                c.recv_type = rt;
                if (types::is_interface(rt) || (rt->underlying()->kind() == TypeKind::Pointer &&
                                                types::is_interface(rt->underlying()->as<types::Pointer>()->elem()) &&
                                                false)) {
                    c.kind = Callee::Kind::Iface;
                    return c;
                }
                // A method promoted from an embedded interface is an interface call
                // on that field.
                c.kind = Callee::Kind::Method;
                // The last index names the method itself, so an index list of 2, 0, 5 leaves the
                // path 2, 0 through two embedded fields.
                c.path.assign(sel.index.begin(), sel.index.end() - 1);
                if (!m->recv()) c.kind = Callee::Kind::Iface;
                return c;
            }
        }
    }
    // Only declared functions have code known at compile time. A variable of function type has an
    // object too, but it is not a Func and falls through to Closure.
    if (obj && obj->as<types::Func>()) {
        std::vector<const Type*> targs;
        // Type arguments may mention the type parameters of the function being compiled, so they
        // are substituted first: a call of g[T] inside an instance for int asks for g[int].
        if (auto it = fc.info().instances.find(name); it != fc.info().instances.end())
            for (const Type* a : it->second.targs) targs.push_back(fc.sub(a));
        c.kind = Callee::Kind::Static;
        c.fn = fc.unit().function_for(obj->as<types::Func>(), targs);
        if (targs.empty()) c.func = obj->as<types::Func>();
    }
    return c;
}

// The receiver of a method call reached along path from x: a place holding
// the value the method's receiver refers to.
static Place receiver_place(FnCompiler& fc, const syn::Expr* x, const Type* xt, const std::vector<int>& path,
                            const Type** out_type) {
    // Throughout the walk, cur says where the current value lives and ct is its type; each step
    // must update both together.
    Place cur;
    const Type* ct = xt;
    // For a plain pointer the register already holds the address, so the place is the memory it
    // points to and nothing is loaded yet.
    if (xt->underlying()->kind() == TypeKind::Pointer && xt->kind() != TypeKind::Named) {
        cur.kind = Place::Kind::Mem;
        cur.reg = fc.expr(x);
        ct = xt->underlying()->as<types::Pointer>()->elem();
    } else {
        const types::TypeAndValue* xv = fc.tv(unparen(x));
        // A variable is used in place, not copied, so that a pointer method changes the original.
        // Other expressions are evaluated into temporary slots.
        if (xv && xv->mode == types::Mode::Variable) {
            cur = fc.place(x);
        } else {
            cur.kind = Place::Kind::Slots;
            cur.reg = fc.expr(x);
        }
    }
    for (int idx : path) {
        // An embedded pointer must itself be loaded before its fields can be reached. The walk
        // then restarts from memory at offset 0, dropping the offset gathered so far.
        if (auto* pt = ct->underlying()->as<types::Pointer>()) {
            std::uint32_t r = fc.tmp(1);
            cur.type = ct;
            fc.load(cur, r);
            cur = Place{};
            cur.kind = Place::Kind::Mem;
            cur.reg = r;
            ct = pt->elem();
        }
        auto* st = ct->underlying()->as<types::Struct>();
        if (!st) break;
        std::int64_t off = field_offset(st, idx);
        if (off < 0) {
            fc.unit().error("internal error: no layout for " + ct->string());
            break;
        }
        // Fields are addressed in bytes, so a value in slots changes kind here. For a big type the
        // register is used as an address; a small one is addressed by bytes within its slots.
        if (cur.kind == Place::Kind::Slots) {
            cur.kind = is_big(ct) ? Place::Kind::Mem : Place::Kind::SlotBytes;
            cur.off = 0;
        }
        // Nested value fields only add to the offset and emit no instruction: a field at 8 with an
        // inner field at 16 gives one access at 24.
        cur.off += static_cast<std::uint32_t>(off);
        ct = fc.sub(st->field(idx)->type());
    }
    // Offsets of 65536 and up are not left in the place; the address is computed into a new
    // register instead. 65535 stays as it is, while 70000 becomes an AddrOff and offset 0.
    if (cur.kind == Place::Kind::Mem && cur.off >= 65536) {
        std::uint32_t r = fc.tmp(1);
        fc.b().abx(Op::AddrOff, r, cur.reg, cur.off);
        cur.reg = r;
        cur.off = 0;
    }
    cur.type = ct;
    *out_type = ct;
    return cur;
}

// Puts the receiver for method m (value or pointer as m wants) at dst.
static void emit_receiver(FnCompiler& fc, const Callee& c, std::uint32_t dst) {
    // Compares what the path leads to (base) with what the method wants. The cases are a pointer
    // to read through, a pointer to pass on, a value whose address is taken, and a value to load
    // as it is.
    const Type* base = nullptr;
    Place p = receiver_place(fc, c.sel->x, c.recv_type, c.path, &base);
    const types::Func* m = c.method;
    bool want_ptr = m->pointer_recv();
    // True when the method takes a value but the path ends at an unnamed pointer, as with an
    // embedded *T and a method declared on T.
    bool have_ptr_value = base->underlying()->kind() == TypeKind::Pointer && !want_ptr &&
                          m->recv() && m->recv()->type()->underlying()->kind() != TypeKind::Pointer &&
                          base->kind() != TypeKind::Named;
    if (have_ptr_value) {
        // The embedded field is a pointer to the receiver's type.
        std::uint32_t r = fc.tmp(1);
        fc.load(p, r);
        const Type* vt = base->underlying()->as<types::Pointer>()->elem();
        fc.load_mem(vt, r, 0, dst);
        return;
    }
    if (want_ptr) {
        // An embedded *T with a method on *T: the stored pointer is already the receiver, so it is
        // loaded rather than having its own address taken.
        if (base->underlying()->kind() == TypeKind::Pointer && base->kind() != TypeKind::Named) {
            fc.load(p, dst);
            return;
        }
        if (p.kind == Place::Kind::Mem) {
            if (p.off) {
                fc.b().abx(Op::AddrOff, dst, p.reg, p.off);
            } else {
                // &x.f of an offset-0 field and &*x still dereference x (a
                // nil x panics here, as in Go); a variable's cell is never nil.
                bool deref = !syn::as<syn::Name>(unparen(c.sel->x)) &&
                             c.recv_type->underlying()->kind() != TypeKind::Pointer;
                // With a pointer variable p and no path, p.M() gets no check, because Go lets a
                // pointer method run with a nil receiver.
                if (!c.path.empty() || deref) fc.b().a(Op::NilCheck, p.reg);
                fc.b().ab(Op::Move, dst, p.reg);
            }
            return;
        }
        // Not in memory (a temporary): copy to the heap.
        std::uint32_t v = fc.tmp(words(base));
        // The value waits in v while New puts the address of the fresh cell in dst; the method
        // then works on that copy.
        fc.load(p, v);
        fc.b().ax(Op::New, dst, reinterpret_cast<vm::Word>(fc.rt(base)));
        fc.store_mem(base, dst, 0, v);
        return;
    }
    fc.load(p, dst);
}

// Evaluates the arguments into consecutive slots from at, converted to the parameter types, and
// returns the slot just past the last one. The caller must have reserved these slots beforehand.
// With at = 10, a one-word parameter and a variadic one, the slice lands in 11 to 13 and the
// result is 14.
std::uint32_t FnCompiler::args_to(const syn::CallExpr* e, const types::Signature* sig, std::uint32_t at) {
    const types::Tuple* params = sig->params();
    std::size_t np = params->size();
    // The arguments: expressions, or the results of one multi-value call.
    std::size_t nargs = e->args.size();
    // One entry per result of the inner call: its type and its first slot. For f(g()) where g
    // returns a float64 and a slice at r, the entries are at r and r + 1.
    std::vector<std::pair<const Type*, std::uint32_t>> spread;
    if (e->args.size() == 1) {
        const types::TypeAndValue* av = tv(unparen(e->args[0]));
        if (av && av->type && av->type->kind() == TypeKind::Tuple) {
            auto* tup = av->type->as<types::Tuple>();
            // The inner call is compiled once here; its results are then converted one by one from
            // the slots it left.
            std::uint32_t r = call(static_cast<const syn::CallExpr*>(unparen(e->args[0])));
            std::uint32_t src = r;
            for (std::size_t i = 0; i < tup->size(); ++i) {
                const Type* from = sub(tup->at(i));
                spread.push_back({from, src});
                src += words(from);
            }
            nargs = spread.size();
        }
    }
    auto arg_to = [&](std::size_t i, const Type* t, std::uint32_t dst) {
        if (!spread.empty()) convert_value(spread[i].first, t, spread[i].second, dst);
        else expr_as(e->args[i], t, dst);
    };
    std::uint32_t off = at;
    // Counts the parameters filled one to one. With three parameters, the last variadic, this is
    // 2; with f(a, b, xs...) it is 3, since xs is passed as the slice itself.
    std::size_t fixed = sig->variadic() && !e->has_dots ? np - 1 : np;
    std::size_t i = 0;
    for (; i < fixed && i < nargs; ++i) {
        const Type* pt = params->at(i);
        arg_to(i, pt, off);
        off += words(pt);
    }
    if (sig->variadic() && !e->has_dots) {
        const Type* st = params->at(np - 1);
        const Type* et = st->underlying()->as<types::Slice>()->elem();
        std::size_t n = nargs > fixed ? nargs - fixed : 0;
        // No extra arguments means a nil slice, three zero words, and no allocation.
        if (n == 0) {
            m_b.ab(Op::Zero, off, 3);
        } else {
            // The slice is built in scratch slots above the argument area, all released once its
            // header has been copied into the parameter's slots.
            std::uint32_t save = m_top;
            std::uint32_t a = tmp(3);
            // uintptr arguments are kept in memory the collector scans: what
            // they point to stays alive through the call, as Go keeps it
            // (uintptrescapes).
            if (types::is_basic_kind(et->underlying(), types::BasicKind::Uintptr))
                load_type(a, m_unit.ctx().basic(types::BasicKind::UnsafePointer));
            else
                load_type(a, et);
            // make_slice finds the element type in a and the length and capacity in the next two
            // slots, and leaves the slice there, so a afterwards serves as the address of the
            // elements.
            m_b.load_int(a + 1, static_cast<std::int64_t>(n));
            m_b.load_int(a + 2, static_cast<std::int64_t>(n));
            native(native::make_slice, a);
            std::int64_t es = size_bytes(et);
            for (std::size_t k = 0; k < n; ++k) {
                std::uint32_t s2 = m_top;
                std::uint32_t v = tmp(words(et));
                arg_to(fixed + k, et, v);
                std::int64_t o = static_cast<std::int64_t>(k) * es;
                // The same offset limit as in receiver_place. With 8-byte elements, elements 0 to
                // 8191 are stored directly and element 8192, at offset 65536, needs its address
                // computed.
                if (o < 65536) {
                    store_mem(et, a, static_cast<std::uint32_t>(o), v);
                } else {
                    std::uint32_t p = tmp(1);
                    m_b.abx(Op::AddrOff, p, a, static_cast<vm::Word>(o));
                    store_mem(et, p, 0, v);
                }
                // Frees the temporaries of this element, so the frame does not grow with the
                // number of arguments.
                m_top = s2;
            }
            move(off, a, 3);
            m_top = save;
        }
        off += 3;
    }
    return off;
}

// Small leaf functions (`func f(params) T { return expr }` of this
// package, no literals, no variables that escape, no calls of their own)
// are compiled into the caller: calls cost more than the arithmetic they
// wrap.
bool FnCompiler::try_inline(const syn::CallExpr* e, const types::Func* f, const types::Signature* sig,
                            std::uint32_t* out) {
    // Every return of false comes before the first argument is compiled, so call can go on to an
    // ordinary call with nothing to undo.
    if (m_inline_depth > 0 || f->recv() || !f->type_params().empty() || f->pkg() != m_pkg) return false;
    const syn::FuncDecl* d = f->decl();
    if (!d || !d->body || d->body->stmts.size() != 1 || sig->results()->size() != 1 || sig->variadic()) return false;
    auto* ret = syn::as<syn::ReturnStmt>(d->body->stmts[0]);
    if (!ret || ret->results.size() != 1) return false;
    // Only operators, conversions, literals and parameters.
    struct Check {
        bool ok = true;
        FnCompiler& fc;
        bool pre(const syn::Node* n) {
            switch (n->kind) {
                case syn::NodeKind::Name:
                case syn::NodeKind::BasicLit:
                case syn::NodeKind::ParenExpr:
                case syn::NodeKind::BinaryExpr: return true;
                case syn::NodeKind::UnaryExpr:
                    if (static_cast<const syn::UnaryExpr*>(n)->op == syn::Token::And ||
                        static_cast<const syn::UnaryExpr*>(n)->op == syn::Token::Arrow)
                        ok = false;
                    return ok;
                case syn::NodeKind::CallExpr: {
                    // conversions only
                    const types::TypeAndValue* t = fc.tv(static_cast<const syn::CallExpr*>(n)->fun);
                    // A conversion such as float64(x) has a type in the function position. Real
                    // calls, and calls of builtins, are refused here.
                    if (!t || t->mode != types::Mode::TypeExpr) ok = false;
                    return ok;
                }
                default:
                    // Types named in a conversion are accepted without visiting their children.
                    // This relies on the type node kinds lying together in the enum, from
                    // ArrayType to ChanType.
                    if (n->kind >= syn::NodeKind::ArrayType && n->kind <= syn::NodeKind::ChanType) return false;
                    ok = false;
                    return false;
            }
        }
        void post(const syn::Node*) {}
    } check{true, *this};
    walk(ret->results[0], check);
    if (!check.ok) return false;
    // Parameters bound to the argument slots (a local argument's own slot
    // when no conversion is needed: the body cannot assign parameters).
    const types::Tuple* params = sig->params();
    // Also turns away f(g()) where g returns several values: one argument against two parameters.
    // args_to handles that spread.
    if (e->args.size() != params->size()) return false;
    std::vector<std::pair<const types::Var*, std::optional<Local>>> saved;
    std::vector<std::pair<const types::Var*, std::uint32_t>> binds;
    std::size_t i = 0;
    for (const syn::Field* fld : d->type->params) {
        if (i >= params->size()) break;
        const Type* pt = params->at(i);
        const syn::Expr* arg = e->args[i];
        std::uint32_t slot;
        const types::TypeAndValue* av = tv(arg);
        const syn::Name* an = syn::as<syn::Name>(arg);
        Local al;
        const types::Var* av_var = an ? var_of(an) : nullptr;
        // The slot is shared only for an unboxed local whose type is exactly the parameter's.
        // Otherwise the argument is evaluated and converted into a slot of its own.
        if (an && av && av->mode == types::Mode::Variable && type_of(arg) == pt && av_var && find_local(av_var, &al) &&
            !al.boxed) {
            slot = al.slot;
        } else {
            slot = tmp(words(pt));
            expr_as(arg, pt, slot);
        }
        // An unnamed parameter gets no binding, but its argument has been evaluated above, so its
        // side effects are kept.
        if (fld->name)
            if (const types::Var* v = var_of(fld->name)) binds.push_back({v, slot});
        ++i;
    }
    // Bound only after every argument is evaluated (f may call itself).
    for (auto& [v, slot] : binds) {
        Local old;
        // Remembers the earlier binding, or that there was none, so that the caller's view of its
        // locals can be restored exactly after the body.
        saved.push_back({v, find_local(v, &old) ? std::optional<Local>(old) : std::nullopt});
        m_locals[v] = Local{slot, false};
    }
    const Type* rt_ = sig->results()->at(0);
    std::uint32_t r = tmp(words(rt_));
    // Raised only around the body, not the arguments, so in f(f(1)) the inner call can be inlined
    // as well; it has restored its bindings before the outer one makes its own.
    ++m_inline_depth;
    expr_as(ret->results[0], rt_, r);
    --m_inline_depth;
    for (auto& [v, old] : saved) {
        if (old) m_locals[v] = *old;
        else m_locals.erase(v);
    }
    // Releases what lies above the result. Argument slots lie below r and stay reserved until the
    // caller lowers the top.
    m_top = r + words(rt_);
    *out = r;
    return true;
}

// Returns the first slot of the results. In an ordinary call the results replace the arguments
// from the same base slot, and the frame top is then cut to just past them.
std::uint32_t FnCompiler::call(const syn::CallExpr* e) {
    line(e->pos);
    const syn::Expr* fun = unparen(e->fun);
    const types::TypeAndValue* ft = tv(fun);
    if (ft && ft->mode == types::Mode::TypeExpr) {
        const Type* to = sub(ft->type);
        std::uint32_t r = tmp(words(to));
        conversion(e->args[0], to, r);
        return r;
    }
    if (ft && ft->mode == types::Mode::Builtin) {
        types::Object* o = nullptr;
        if (auto* n = syn::as<syn::Name>(fun)) o = obj_of(n);
        else if (auto* s = syn::as<syn::SelectorExpr>(fun)) o = obj_of(s->sel);
        if (auto* b = o ? o->as<types::Builtin>() : nullptr) return builtin_call(e, b->id());
    }
    const Type* fty = type_of(e->fun);
    const types::Signature* sig = fty->underlying()->as<types::Signature>();
    Callee c = resolve_callee(*this, fun);
    // resolve_callee may have picked a different method after type substitution, so the signature
    // must come from that method and not from the expression's recorded type.
    if (c.kind == Callee::Kind::Method || c.kind == Callee::Kind::Iface) sig = c.method->signature();
    if (!sig) {
        m_unit.error("call of a non-function");
        return tmp(1);
    }
    std::uint32_t resw = tuple_words(sig->results());
    if (c.kind == Callee::Kind::Static && c.func) {
        std::uint32_t r;
        // Tried before any slots are reserved for a frame; c.func is set only for functions
        // without type arguments.
        if (try_inline(e, c.func, sig, &r)) return r;
    }
    if (c.kind == Callee::Kind::Static && e->args.size() == 1) {
        if (std::optional<Op> op = intrinsic_op(c.fn)) {
            std::uint32_t a = tmp(1);
            // Going through args_to gives the usual conversion to float64, so a constant argument
            // works too. The instruction then overwrites its operand in place.
            args_to(e, sig, a);
            m_b.ab(*op, a, a);
            return a;
        }
    }
    switch (c.kind) {
        case Callee::Kind::Static: {
            std::uint32_t argw = tuple_words(sig->params());
            // Arguments and results share the slots, so the larger count is reserved: three
            // argument words and one result word take 3 slots, of which one is kept after the
            // call.
            std::uint32_t a = tmp(std::max(argw, resw));
            args_to(e, sig, a);
            m_b.call(a, c.fn);
            m_top = a + resw;
            return a;
        }
        case Callee::Kind::Method: {
            const Type* rt_ = c.method->recv()->type();
            std::uint32_t rw = c.method->pointer_recv() ? 1 : words(sub(rt_));
            if (!m_subst.empty() || c.method->origin() != c.method) rw = c.method->pointer_recv() ? 1 : words(rt_);
            std::uint32_t argw = tuple_words(sig->params());
            std::uint32_t a = tmp(std::max(rw + argw, resw));
            {
                std::uint32_t save = m_top;
                // The receiver goes first in the frame and is evaluated before the arguments. Its
                // target slots are already reserved, so the temporaries used to reach it can be
                // dropped.
                emit_receiver(*this, c, a);
                m_top = save;
            }
            args_to(e, sig, a + rw);
            m_b.call(a, m_unit.function_for(c.method));
            m_top = a + resw;
            return a;
        }
        case Callee::Kind::Iface: {
            std::uint32_t iv;
            if (c.path.empty()) {
                // Evaluated before the arguments into slots below theirs, so compiling the
                // arguments cannot overwrite it.
                iv = expr(c.sel->x);
            } else {
                const Type* base = nullptr;
                Place p = receiver_place(*this, c.sel->x, c.recv_type, c.path, &base);
                iv = tmp(2);
                load(p, iv);
            }
            std::uint32_t argw = tuple_words(sig->params());
            std::uint32_t a = tmp(std::max(1 + argw, resw));
            // Arguments start one slot past a. Nothing here writes a itself; CallIface is given
            // the interface value separately, in iv.
            args_to(e, sig, a + 1);
            const Type* it = c.recv_type;
            // With a path, recv_type is the outer type that embeds the interface, not the
            // interface itself, so no receiver type is passed for the call site.
            if (!c.path.empty()) {
                const Type* base = nullptr;
                (void)base;
                it = nullptr;
            }
            m_b.abx(Op::CallIface, a, iv, reinterpret_cast<vm::Word>(m_unit.method_site(c.method, it)));
            m_top = a + resw;
            return a;
        }
        case Callee::Kind::Closure: {
            // The function value is computed before the arguments and kept below them until
            // CallClosure reads it.
            std::uint32_t f = expr(e->fun);
            std::uint32_t argw = tuple_words(sig->params());
            std::uint32_t a = tmp(std::max(argw, resw));
            args_to(e, sig, a);
            m_b.ab(Op::CallClosure, a, f);
            m_top = a + resw;
            return a;
        }
    }
    return tmp(1);
}

// Builds the closure for x.M used as a value. The receiver is evaluated and captured now, so
// assigning to x later does not change which value a value method sees. Scratch slots above the
// result remain reserved for the caller to release.
std::uint32_t FnCompiler::method_value(const syn::SelectorExpr* e, const types::SelectionInfo& si) {
    Callee c;
    auto* m = static_cast<const types::Func*>(si.sel.obj);
    const Type* rtype = sub(si.recv);
    types::Selection sel = si.sel;
    if (rtype != si.recv) {
        sel = types::lookup_field_or_method(m_unit.ctx(), rtype, m->name(), m->pkg());
        if (sel.obj) m = static_cast<const types::Func*>(sel.obj);
    }
    std::uint32_t dst = tmp(1);
    // Covers both an interface operand and a method promoted from an embedded interface; the
    // latter has no receiver of its own and needs the path walked first.
    if (types::is_interface(rtype) || !m->recv()) {
        std::uint32_t iv = tmp(2);
        if (sel.index.size() <= 1) {
            expr_to(e->x, iv);
        } else {
            std::vector<int> path(sel.index.begin(), sel.index.end() - 1);
            const Type* base = nullptr;
            Place p = receiver_place(*this, e->x, rtype, path, &base);
            load(p, iv);
        }
        // A nil interface panics when the method value is made.
        m_b.a(Op::NilCheck, iv);
        m_b.abx(Op::MakeClosure, dst, iv, reinterpret_cast<vm::Word>(m_unit.bound_iface_method(m, types::is_interface(rtype) ? rtype : nullptr)));
        return dst;
    }
    // Fills in a Callee as resolve_callee would, so that emit_receiver applies the same address
    // and copy rules as in a direct call.
    c.kind = Callee::Kind::Method;
    c.method = m;
    c.sel = e;
    c.recv_type = rtype;
    c.path.assign(sel.index.begin(), sel.index.end() - 1);
    const Type* rt_ = m->pointer_recv() ? m->recv()->type() : m->recv()->type();
    std::uint32_t rw = m->pointer_recv() ? 1 : words(rt_);
    std::uint32_t r = tmp(rw);
    emit_receiver(*this, c, r);
    m_b.abx(Op::MakeClosure, dst, r, reinterpret_cast<vm::Word>(m_unit.bound_method(m, rt_)));
    return dst;
}

// Lays out a function value in slot a and the argument words from a + 1, then emits Go or Defer
// with their count. The callee and arguments are evaluated at the statement; only the call itself
// is delayed. All slots are released at the end.
void FnCompiler::go_or_defer(const syn::CallExpr* e, bool is_go) {
    line(e->pos);
    const syn::Expr* fun = unparen(e->fun);
    const types::TypeAndValue* ft = tv(fun);
    std::uint32_t save = m_top;
    if (ft && ft->mode == types::Mode::Builtin) {
        // Builtins deferred or started: wrap in a literal-like thunk that
        // evaluates nothing itself; arguments are evaluated now.
        types::Object* o = nullptr;
        if (auto* n = syn::as<syn::Name>(fun)) o = obj_of(n);
        auto* bi = o ? o->as<types::Builtin>() : nullptr;
        std::uint32_t a = tmp(1);
        std::uint32_t off = a + 1;
        std::vector<const Type*> ats;
        for (const syn::Expr* x : e->args) {
            const Type* t = type_of(x);
            // panic takes an interface, so its argument is converted now and the thunk receives
            // the two interface words.
            if (bi && bi->id() == types::BuiltinId::Panic) t = m_unit.ctx().empty_interface();
            const types::TypeAndValue* xv = tv(unparen(x));
            // The thunk is made for concrete argument types, so an untyped constant takes its
            // default: the 1 in defer println(1) is passed as an int.
            if (xv && xv->mode == types::Mode::Constant && types::is_untyped(t))
                t = m_unit.ctx().default_type(t);
            std::uint32_t r = tmp(words(t));
            expr_as(x, t, r);
            ats.push_back(t);
            (void)off;
        }
        const vm::Function* thunk = m_unit.builtin_thunk(bi ? bi->id() : types::BuiltinId::Print, ats);
        m_b.ax(Op::FuncValue, a, reinterpret_cast<vm::Word>(thunk));
        // Words, not arguments: with a = 10 and two one-word arguments the top is 13, giving 2.
        std::uint32_t n = m_top - a - 1;
        // Go names the first argument slot and the function slot separately, while Defer names
        // only a, so the arguments must follow directly after it.
        if (is_go) m_b.abc(Op::Go, a + 1, a, n);
        else m_b.ab(Op::Defer, a, n);
        m_top = save;
        return;
    }
    const Type* fty = type_of(e->fun);
    const types::Signature* sig = fty->underlying()->as<types::Signature>();
    Callee c = resolve_callee(*this, fun);
    if (c.kind == Callee::Kind::Method || c.kind == Callee::Kind::Iface) sig = c.method->signature();
    std::uint32_t a = tmp(1);
    std::uint32_t end = a + 1;
    switch (c.kind) {
        case Callee::Kind::Static:
            // A known function is wrapped as a function value too, so that Go and Defer handle all
            // kinds of callee in one form.
            m_b.ax(Op::FuncValue, a, reinterpret_cast<vm::Word>(c.fn));
            // Reserves the parameter slots first, so that temporaries made while evaluating
            // arguments land above them.
            tmp(tuple_words(sig->params()));
            end = args_to(e, sig, a + 1);
            break;
        case Callee::Kind::Method: {
            std::uint32_t rw = c.method->pointer_recv() ? 1 : words(c.method->recv()->type());
            m_b.ax(Op::FuncValue, a, reinterpret_cast<vm::Word>(m_unit.function_for(c.method)));
            tmp(rw + tuple_words(sig->params()));
            {
                std::uint32_t s2 = m_top;
                emit_receiver(*this, c, a + 1);
                m_top = s2;
            }
            // The receiver counts as leading argument words: a pointer receiver and one two-word
            // parameter give a count of 3.
            end = args_to(e, sig, a + 1 + rw);
            break;
        }
        case Callee::Kind::Iface: {
            auto* sel_info = &m_info.selections.at(c.sel);
            // Binding the method now makes a nil interface panic at the go or defer statement
            // rather than when the call runs.
            std::uint32_t f = method_value(c.sel, *sel_info);
            m_b.ab(Op::Move, a, f);
            // method_value left its result and scratch slots above a. Once the closure is moved
            // down they are dropped, so that the arguments start right after it.
            m_top = a + 1;
            tmp(tuple_words(sig->params()));
            end = args_to(e, sig, a + 1);
            break;
        }
        case Callee::Kind::Closure:
            expr_to(e->fun, a);
            tmp(tuple_words(sig->params()));
            end = args_to(e, sig, a + 1);
            break;
    }
    // The slot a holds the function and is not counted; with no receiver words and no parameters,
    // end is a + 1 and the count is 0.
    std::uint32_t n = end - a - 1;
    if (is_go) m_b.abc(Op::Go, a + 1, a, n);
    else m_b.ab(Op::Defer, a, n);
    m_top = save;
}

}  // namespace goi::compile
