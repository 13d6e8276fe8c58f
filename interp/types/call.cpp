// Calls and conversions (Go spec: Calls, Conversions, Passing arguments to
// ... parameters), explicit instantiation of generic functions and
// function-argument type inference (Go spec: Type inference).
#include "interp/syntax/unicode.h"
#include "interp/types/checker_impl.h"

namespace goi::types {

namespace {

// Calls, conversions and generic instantiation are type-checked here by rewriting an Operand in
// place: it enters as the callee or the converted value and leaves as the result, or with
// Mode::Invalid after a failure. A call resolves its callee first, then branches to a conversion,
// a builtin or an ordinary function. For a generic function, inference fills a vector of type
// arguments parallel to the type parameters, where null means not yet known; the constraints are
// verified next, and the substituted signature goes through the same argument check as a plain
// one. Inference rests on structural unification, which uses the recursive search below to skip
// types that contain none of the wanted parameters. That search looks at a named type's arguments
// and not its underlying type, and stops beyond depth 50.
bool mentions(const Type* t, const std::vector<TypeParam*>& tps, int depth = 0) {
    if (!t || depth > 50) return false;
    switch (t->kind()) {
        case TypeKind::TypeParam:
            for (TypeParam* p : tps)
                if (p == t) return true;
            return false;
        case TypeKind::Pointer: return mentions(t->as<Pointer>()->elem(), tps, depth + 1);
        case TypeKind::Slice: return mentions(t->as<Slice>()->elem(), tps, depth + 1);
        case TypeKind::Array: return mentions(t->as<Array>()->elem(), tps, depth + 1);
        case TypeKind::Chan: return mentions(t->as<Chan>()->elem(), tps, depth + 1);
        case TypeKind::Map:
            return mentions(t->as<Map>()->key(), tps, depth + 1) || mentions(t->as<Map>()->elem(), tps, depth + 1);
        case TypeKind::Tuple:
            for (const Type* x : t->as<Tuple>()->types())
                if (mentions(x, tps, depth + 1)) return true;
            return false;
        case TypeKind::Signature:
            return mentions(t->as<Signature>()->params(), tps, depth + 1) ||
                   mentions(t->as<Signature>()->results(), tps, depth + 1);
        case TypeKind::Struct:
            for (Var* f : t->as<Struct>()->fields())
                if (mentions(f->type(), tps, depth + 1)) return true;
            return false;
        case TypeKind::Named:
            for (const Type* a : t->as<Named>()->type_args())
                if (mentions(a, tps, depth + 1)) return true;
            return false;
        case TypeKind::Interface:
            for (Func* m : t->as<Interface>()->methods())
                if (mentions(m->type(), tps, depth + 1)) return true;
            return false;
        default:
            return false;
    }
}

}  // namespace

// Walks the parameter type p and the argument type a in parallel and writes each binding it finds
// into targs, whose slots match tps by index. True means that no conflict was found, not that a is
// assignable to p: int against string returns true, because p mentions no type parameter. Bindings
// made before a mismatch stay in targs after a false result.
bool PackageChecker::unify(const Type* p, const Type* a, const std::vector<TypeParam*>& tps,
                           std::vector<const Type*>& targs, int depth) {
    if (!p || !a || depth > 50) return false;
    if (const TypeParam* tp = p->as<TypeParam>()) {
        for (std::size_t i = 0; i < tps.size(); i++) {
            if (tps[i] != tp) continue;
            // The first argument to reach a type parameter binds it, and later ones must agree.
            // For f(a, b T) with an int and then a string, the int fills the slot and the string
            // fails both comparisons below.
            if (!targs[i]) {
                targs[i] = a;
                return true;
            }
            if (targs[i] == a) return true;
            // A named and an unnamed type with the same underlying type
            // unify (inexactly); keep the named one.
            if (targs[i]->underlying() == a->underlying()) {
                if (a->kind() == TypeKind::Named) targs[i] = a;
                return true;
            }
            return false;
        }
        // A type parameter outside tps, such as one of an enclosing generic function, is treated
        // as a fixed type and matches nothing but itself.
        return p == a;
    }
    // Identical types still bind the parameters they mention (a recursive
    // call of a generic function passes its own type parameters).
    if (!mentions(p, tps)) return true;  // nothing to learn; assignability is checked later
    if (const Named* pn = p->as<Named>()) {
        const Named* an = a->as<Named>();
        // A defined parameter type against a type literal: its underlying type.
        if (!an && a->kind() != TypeKind::TypeParam && pn->underlying())
            return unify(pn->underlying(), a, tps, targs, depth + 1);
        // Two instances unify through their type arguments when they come from the same generic
        // type, so Pair[K, V] against Pair[string, int] binds K and V in order. Instances of
        // different generic types fail even if their structures match.
        if (!an || an->origin() != pn->origin()) return false;
        for (std::size_t i = 0; i < pn->type_args().size() && i < an->type_args().size(); i++)
            if (!unify(pn->type_args()[i], an->type_args()[i], tps, targs, depth + 1)) return false;
        return true;
    }
    // A type literal parameter against a named argument: use its underlying
    // type (a type parameter argument: its core type).
    const Type* au = a->kind() == TypeKind::Named       ? a->underlying()
                     : a->kind() == TypeKind::TypeParam ? core_type(a)
                                                        : a;
    // The kinds must be equal before the switch, since each case casts au to the kind of p without
    // a further test. A type parameter argument with no core type gives null and fails here.
    if (!au || au->kind() != p->kind()) return false;
    switch (p->kind()) {
        case TypeKind::Pointer:
            return unify(p->as<Pointer>()->elem(), au->as<Pointer>()->elem(), tps, targs, depth + 1);
        case TypeKind::Slice:
            return unify(p->as<Slice>()->elem(), au->as<Slice>()->elem(), tps, targs, depth + 1);
        case TypeKind::Array:
            // The length is compared first, so [4]T against [3]int fails without binding T.
            return p->as<Array>()->len() == au->as<Array>()->len() &&
                   unify(p->as<Array>()->elem(), au->as<Array>()->elem(), tps, targs, depth + 1);
        case TypeKind::Chan:
            // The channel direction is not compared here. It is left to the assignment check that
            // arguments() makes once the signature is concrete.
            return unify(p->as<Chan>()->elem(), au->as<Chan>()->elem(), tps, targs, depth + 1);
        case TypeKind::Map:
            // The key is unified first, and its binding is already visible to the element. With
            // map[T]T against map[string]int, the key binds T to string and the element then
            // conflicts.
            return unify(p->as<Map>()->key(), au->as<Map>()->key(), tps, targs, depth + 1) &&
                   unify(p->as<Map>()->elem(), au->as<Map>()->elem(), tps, targs, depth + 1);
        case TypeKind::Tuple: {
            const Tuple* x = p->as<Tuple>();
            const Tuple* y = au->as<Tuple>();
            if (x->size() != y->size()) return false;
            for (std::size_t i = 0; i < x->size(); i++)
                if (!unify(x->at(i), y->at(i), tps, targs, depth + 1)) return false;
            return true;
        }
        case TypeKind::Signature: {
            const Signature* x = p->as<Signature>();
            const Signature* y = au->as<Signature>();
            // Parameters and results are tuples, so they recurse into the Tuple case above, which
            // requires equal counts. A variadic function type does not unify with one that takes a
            // plain slice.
            return x->variadic() == y->variadic() && unify(x->params(), y->params(), tps, targs, depth + 1) &&
                   unify(x->results(), y->results(), tps, targs, depth + 1);
        }
        case TypeKind::Struct: {
            const Struct* x = p->as<Struct>();
            const Struct* y = au->as<Struct>();
            // Fields are paired by position and compared by type; their names play no part in
            // inference.
            if (x->num_fields() != y->num_fields()) return false;
            for (std::size_t i = 0; i < x->num_fields(); i++)
                if (!unify(x->field(i)->type(), y->field(i)->type(), tps, targs, depth + 1)) return false;
            return true;
        }
        default:
            return false;
    }
}

// Works in passes, strongest evidence first: typed arguments, constraint core types, defaults of
// untyped constants, then core types again. Entries already in targs, such as explicit type
// arguments, act as fixed starting points that the arguments must agree with. On failure targs
// keeps what was found, which call() uses to name the missing parameter; report decides whether
// errors are issued here.
bool PackageChecker::infer(syn::Pos pos, const std::vector<TypeParam*>& tps, std::vector<const Type*>& targs,
                           const Tuple* params, bool variadic, std::vector<Operand>& args, bool report) {
    targs.resize(tps.size(), nullptr);
    // Maps an argument index to the type it is matched against. For f(a int, xs ...T), stored as
    // (int, []T), index 0 gives int and indexes 1, 2 and up give T. While m_infer_dots is set,
    // index 1 gives []T itself, as the call passes a whole slice. A surplus argument of a
    // non-variadic function gives null and is skipped, leaving the count error to arguments().
    auto param_at = [&](std::size_t i) -> const Type* {
        if (variadic && m_infer_dots && i + 1 == params->size()) return params->at(i);
        if (variadic && i + 1 >= params->size()) {
            const Type* last = params->at(params->size() - 1);
            if (i + 1 == params->size() && args.size() == params->size()) {
                // Could be a spread argument xs...; both forms unify below.
            }
            const Slice* s = last->as<Slice>();
            return s ? s->elem() : last;
        }
        return i < params->size() ? params->at(i) : nullptr;
    };
    // Remembers which type arguments came from an untyped constant, because those alone may still
    // be widened by a later constant.
    std::vector<bool> from_default(tps.size(), false);
    // Typed arguments first.
    for (std::size_t i = 0; i < args.size(); i++) {
        Operand& a = args[i];
        // Untyped arguments wait for a later pass, so in f(x, 1) with x a float64, T becomes
        // float64 and the constant has no say.
        if (a.invalid() || is_untyped(a.type)) continue;
        const Type* p = param_at(i);
        if (!p) continue;
        if (!unify(p, a.type, tps, targs)) {
            // xs... against a variadic parameter: unify with the slice itself.
            if (variadic && i + 1 == params->size() && unify(params->at(params->size() - 1), a.type, tps, targs))
                continue;
            if (report) {
                std::string tname;
                error(syn::start_pos(a.expr), "type " + type_string(a.type) + " of " + expr_str(a.expr) +
                                                  " does not match " + type_string(p) +
                                                  (mentions(p, tps) ? "" : ""));
            }
            return false;
        }
    }
    auto core_types = [&] {
    // Core types of constraints (Go spec: constraint type inference): a
    // known type argument unifies with its constraint's single term; an
    // unknown one becomes that term once the parameters it mentions are known.
    for (int round = 0; round < 3; round++) {
        for (std::size_t i = 0; i < tps.size(); i++) {
            const Interface* c = tps[i]->constraint();
            // A constraint says something definite about structure when it has exactly one term. A
            // union such as ~int | ~string leaves a choice and is passed over.
            if (!c || c->all_types() || c->terms().size() != 1) continue;
            const Term& term = c->terms()[0];
            if (targs[i]) {
                const Type* tu = is_type_param(targs[i]) ? core_type(targs[i]) : targs[i]->underlying();
                if (!tu) continue;
                // With [S ~[]E, E any] and S known to be a named slice of int, the tilde means
                // that the underlying []int is matched against []E, which gives E = int. Without a
                // tilde the type argument itself is matched. The result is ignored because both
                // callers run verify_type_args() afterwards.
                if (term.tilde) unify(term.type, tu, tps, targs);
                else unify(term.type, targs[i], tps, targs);
                continue;
            }
            bool all = true;
            // The term can be used once every parameter in it is known. For S constrained by ~[]E,
            // S stays open until E has a type and then becomes []E. A term that mentions its own
            // unknown parameter never qualifies.
            for (std::size_t k = 0; k < tps.size(); k++)
                if (!targs[k] && mentions(term.type, {tps[k]})) all = false;
            if (!all) continue;
            // Substitution gets a copy in which unknown slots hold the invalid type instead of
            // null. The test above has shown that the term mentions none of them, so the
            // placeholder cannot end up in the result.
            std::vector<const Type*> known = targs;
            for (auto& t : known)
                if (!t) t = m_ctx.invalid();
            targs[i] = m_ctx.subst(term.type, tps, known);
        }
    }
    };
    core_types();
    // Untyped arguments for parameters that are a bare type parameter:
    // the default type of the largest kind (only where no typed argument
    // decided the type argument).
    for (std::size_t i = 0; i < args.size(); i++) {
        Operand& a = args[i];
        // An untyped nil has no default type to offer, so it cannot decide a type parameter.
        if (a.invalid() || !is_untyped(a.type) || a.is_nil()) continue;
        const Type* p = param_at(i);
        const TypeParam* tp = p ? p->as<TypeParam>() : nullptr;
        // A constant passed to a composite parameter such as []T tells nothing about T, so bare
        // type parameters alone are considered.
        if (!tp) continue;
        for (std::size_t k = 0; k < tps.size(); k++) {
            if (tps[k] != tp) continue;
            const Type* d = m_ctx.default_type(a.type);
            if (!targs[k]) {
                targs[k] = d;
                from_default[k] = true;
            } else if (from_default[k] && is_numeric(targs[k]) && is_numeric(d)) {
                // Orders the numeric defaults as int, rune, float, complex. In f(1, 2.5) with both
                // parameters of type T, the 1 first sets T to int with rank 1, then 2.5 has rank 3
                // and replaces it with float64. In f(2.5, 1) the lower rank changes nothing.
                auto rank = [](const Type* t) {
                    if (is_complex(t)) return 4;
                    if (is_float(t)) return 3;
                    if (is_basic_kind(t, BasicKind::Int32)) return 2;
                    return 1;
                };
                // Only replace defaults chosen from untyped arguments.
                bool from_untyped = true;
                for (std::size_t j = 0; j < args.size(); j++)
                    if (!args[j].invalid() && !is_untyped(args[j].type) && param_at(j) == tp) from_untyped = false;
                if (from_untyped && rank(d) > rank(targs[k])) targs[k] = d;
            }
        }
    }
    core_types();  // defaults may complete what constraints need
    // Every slot must be filled by now; the first empty one, in declaration order, is the one
    // reported.
    for (std::size_t i = 0; i < tps.size(); i++) {
        if (!targs[i]) {
            if (report) error(pos, "in call to " + std::string("function") + ", cannot infer " + std::string(tps[i]->obj()->name()));
            return false;
        }
    }
    return true;
}

// Handles f[T1, T2] without looking at call arguments, turning the generic function in x into a
// plain value of the substituted signature. x.func must be set on entry, as its type parameters
// are read at once.
void PackageChecker::func_instance(Operand& x, const syn::Expr* e, const syn::List<syn::Expr*>& targ_exprs) {
    const Func* f = x.func;
    const auto& tps = f->type_params();
    std::vector<const Type*> targs;
    for (const syn::Expr* te : targ_exprs) {
        const Type* t = var_type(te);
        if (is_invalid(t)) {
            x.mode = Mode::Invalid;
            return;
        }
        targs.push_back(t);
    }
    if (targs.size() > tps.size()) {
        // There is one entry in targs per type expression, so the index tps.size() exists here and
        // points at the first surplus one.
        error(syn::start_pos(targ_exprs[tps.size()]), "got " + std::to_string(targs.size()) + " type arguments but " +
                                                         expr_str(syn::as<syn::IndexExpr>(e)->x) + " has " +
                                                         std::to_string(tps.size()) + " type parameters");
        x.mode = Mode::Invalid;
        return;
    }
    if (targs.size() < tps.size()) {
        // Partial instantiation: the rest is inferred at the call (see call()).
        std::vector<const Type*> partial = targs;
        // With an empty argument list, infer() can learn from constraints alone. For f[[]int] with
        // [S ~[]E, E any] that is enough to find E = int, while a parameter with no such link
        // fails.
        std::vector<Operand> none;
        partial.resize(tps.size(), nullptr);
        if (!infer(e->pos, tps, partial, f->signature()->params(), f->signature()->variadic(), none, false)) {
            error(syn::start_pos(e), "in call to " + expr_str(syn::as<syn::IndexExpr>(e)->x) + ", cannot infer " +
                                         std::string(tps[targs.size()]->obj()->name()));
            x.mode = Mode::Invalid;
            return;
        }
        targs = partial;
    }
    if (!verify_type_args(targ_exprs.empty() ? e->pos : syn::start_pos(targ_exprs[0]), tps, targs)) {
        x.mode = Mode::Invalid;
        return;
    }
    const Type* sig = m_ctx.subst(f->type(), tps, targs);
    x.mode = Mode::Value;
    x.type = sig;
    x.func = nullptr;  // instantiated: no longer generic
    auto* ix = syn::as<syn::IndexExpr>(e);
    // Instances are recorded under the identifier that names the function: F itself in F[int], or
    // the selected name F in pkg.F[int]. Any other form of callee gets no entry.
    const syn::Name* nm = ix ? syn::as<syn::Name>(ix->x) : nullptr;
    if (ix && !nm)
        if (auto* sel = syn::as<syn::SelectorExpr>(ix->x)) nm = sel->sel;
    if (nm) m_info->instances[nm] = Instance{targs, sig};
}

// Takes one of three routes: a constant to a constant type stays a constant, a constant to a type
// parameter becomes an ordinary value, and the rest follows the convertibility rules. The
// untouched copy in orig is needed at the end, for the error text and for settling the type of an
// untyped operand.
void PackageChecker::conversion(Operand& x, const Type* t, const syn::Expr* e) {
    bool const_arg = x.mode == Mode::Constant;
    bool ok = false;
    Operand orig = x;
    const Basic* tb = t->underlying() ? t->underlying()->as<Basic>() : nullptr;
    if (const_arg && is_const_type(t) && !is_type_param(t)) {
        constant::Value r;
        int code = 0;
        // On success r holds the value as the target type represents it, and it replaces the
        // original, so later constant arithmetic works with the converted value.
        if (tb && representable(x, tb, &r, &code)) {
            ok = true;
            x.val = r;
        } else if (tb && is_integer(x.type) && (tb->info() & kIsString)) {
            // An integer constant converted to a string becomes the UTF-8 form of that code point:
            // string(65) gives "A". Negative values, surrogates from 0xD800 to 0xDFFF and values
            // above 0x10FFFF all give U+FFFD, as Go requires.
            std::int64_t cp = 0xFFFD;
            if (auto u = x.val.uint64_val(); u && *u <= 0x10FFFF && !(*u >= 0xD800 && *u <= 0xDFFF)) cp = static_cast<std::int64_t>(*u);
            std::string s;
            syn::append_utf8(s, static_cast<char32_t>(cp));
            x.val = constant::Value::make_string(s);
            ok = true;
        }
        // Integer to integer gets its own message, so uint8(300) reports an overflow instead of
        // the general conversion error.
        if (!ok && is_integer(x.type) && is_integer(t)) {
            error(syn::start_pos(x.expr), "constant " + x.val.to_string() + " overflows " + type_string(t));
            x.mode = Mode::Invalid;
            return;
        }
    } else if (const_arg && is_type_param(t)) {
        ok = true;
        const Interface* c = t->as<TypeParam>()->constraint();
        if (c && !c->all_types()) {
            // The constant must fit each type in the constraint, since any of them may be the
            // actual type argument. With ~int8 | ~int16 the value 100 passes, but 200 fails
            // because of int8. An integer constant is also accepted for a string term.
            for (const Term& term : c->terms()) {
                const Basic* b = term.type->underlying() ? term.type->underlying()->as<Basic>() : nullptr;
                constant::Value r;
                int code = 0;
                Operand y = x;
                if (!b || !representable(y, b, &r, &code)) {
                    if (!(b && is_integer(x.type) && (b->info() & kIsString))) ok = false;
                }
            }
        }
        // The result is no longer a constant, because its representation depends on the type
        // argument.
        x.mode = Mode::Value;
    } else {
        if (is_untyped(x.type) && !x.is_nil()) {
            // Untyped operands convert like their default type, except
            // that a constant keeps its exactness for numeric targets.
            Operand y = x;
            y.expr = nullptr;
            y.type = m_ctx.default_type(x.type);
            ok = convertible_type(m_ctx, y.type, t, m_pkg) || assignable_to(x, t, nullptr);
            // An untyped string constant may also become a slice of bytes or runes, as in
            // []byte("abc"), where the element is uint8 or int32.
            if (!ok && is_string(x.type)) {
                const Type* tu = t->underlying();
                const Slice* s = tu ? tu->as<Slice>() : nullptr;
                ok = s && (is_basic_kind(s->elem(), BasicKind::Uint8) || is_basic_kind(s->elem(), BasicKind::Int32));
            }
        } else if (x.is_nil()) {
            ok = has_nil(t);
        } else {
            ok = convertible_type(m_ctx, x.type, t, m_pkg);
        }
        if (ok) x.mode = Mode::Value;
    }
    if (!ok) {
        error(syn::start_pos(orig.expr), "cannot convert " + operand_string(orig) + " to type " + type_string(t));
        x.mode = Mode::Invalid;
        return;
    }
    // The operand's own expression still has an untyped type recorded and must get a final one. In
    // float64(1) the literal becomes float64. In any(1) the target cannot be a constant's type, so
    // the literal takes its default, int. In string(65) it stays an untyped integer, since
    // recording it as a string would be false.
    if (is_untyped(orig.type)) {
        const Type* final_t = t;
        if ((is_interface(t) && !is_type_param(t)) || (const_arg && !is_const_type(t)) || orig.is_nil()) {
            final_t = m_ctx.default_type(orig.type);
        } else if (const_arg && is_integer(orig.type) && is_string(t)) {
            final_t = orig.type;
        }
        if (final_t != orig.type) update_untyped(orig.expr, final_t, nullptr);
    }
    x.type = t;
    x.expr = e;
    x.func = nullptr;
    if (x.mode == Mode::NilValue) x.mode = Mode::Value;
}

// Expects a signature that is already instantiated. It checks the use of ... and the argument
// count first and returns on an error there, so the loop at the end can index the parameters
// freely.
void PackageChecker::arguments(const syn::CallExpr* c, const Signature* sig, std::vector<Operand>& args,
                               std::string_view fname, const std::vector<TypeParam*>* tparams,
                               std::vector<const Type*>* targs) {
    (void)tparams;
    (void)targs;
    const Tuple* params = sig->params();
    std::size_t npars = params->size();
    std::size_t nargs = args.size();
    bool variadic = sig->variadic();
    if (c->has_dots) {
        if (!variadic) {
            error(syn::start_pos(c->args.back()), "have (...) used with non-variadic function " + std::string(fname));
            return;
        }
        if (c->args.size() == 1 && nargs > 1) {
            error(syn::start_pos(c->args[0]), "cannot use ... with multi-valued " + expr_str(c->args[0]));
            return;
        }
    }
    bool count_ok;
    if (variadic && !c->has_dots) {
        // The variadic parameter may receive nothing: f(a int, xs ...string) has npars 2 and
        // accepts one argument or more. With ... the slice counts as a single argument, so the
        // counts must be equal. A variadic signature has at least one parameter, which keeps the
        // unsigned subtraction from wrapping.
        count_ok = nargs >= npars - 1;
    } else {
        count_ok = nargs == npars;
    }
    if (!count_ok) {
        // With no arguments the error points at the closing parenthesis. With too many it points
        // at the first surplus argument, and with too few at the last one given. One multi-valued
        // call can supply several values, so indexes are limited to the written arguments: if g()
        // yields two values and three are wanted, min(2, 1) - 1 selects g() itself.
        syn::Pos at = c->rparen;
        std::string qualifier = "not enough";
        std::size_t need = variadic && !c->has_dots ? npars - 1 : npars;
        if (nargs > need) {
            at = c->args.size() == 1 ? syn::start_pos(c->args[0]) : syn::start_pos(c->args[std::min<std::size_t>(need, c->args.size() - 1)]);
            qualifier = "too many";
        } else if (nargs > 0) {
            at = syn::start_pos(c->args[std::min<std::size_t>(nargs, c->args.size()) - 1]);
        }
        std::vector<const Type*> have;
        for (const Operand& a : args) have.push_back(a.invalid() ? nullptr : a.type);
        error(at, qualifier + " arguments in call to " + std::string(fname) + "\n\thave " + types_summary(have, false) +
                      "\n\twant " + types_summary(params->types(), variadic));
        return;
    }
    std::string context = "argument to " + std::string(fname);
    for (std::size_t i = 0; i < nargs; i++) {
        const Type* pt;
        // Follows the same mapping as param_at in infer(), so an argument is checked against the
        // parameter type that was used to infer from it.
        if (variadic && i >= npars - 1) {
            const Type* last = params->at(npars - 1);
            if (c->has_dots) {
                pt = last;
            } else {
                const Slice* s = last->as<Slice>();
                pt = s ? s->elem() : last;
            }
        } else {
            pt = params->at(i);
        }
        assignment(args[i], pt, context);
    }
}

// Resolves the callee before looking at the arguments, since T(x), a builtin and a function call
// share one syntax and treat their operands differently. On return x describes the result and
// x.expr is the call, also on failure, so an enclosing expression reports the whole call.
void PackageChecker::call(Operand& x, const syn::CallExpr* c, const Type* hint) {
    (void)hint;
    // Partial instantiation f[T](args): the index is resolved here.
    const syn::Expr* fun = c->fun;
    std::vector<const Type*> explicit_targs;
    bool has_explicit = false;
    // An indexed callee is examined by its base first. If that is a generic function, the type
    // arguments are collected here and joined with inference from the call arguments, which
    // func_instance() does not see. If it is not, as in table[i](), f is dropped and the whole
    // expression is evaluated below.
    if (auto* ix = syn::as<syn::IndexExpr>(fun)) {
        Operand f;
        expr_or_type(f, ix->x);
        if (!f.invalid() && f.func && !f.func->type_params().empty()) {
            has_explicit = true;
            for (const syn::Expr* te : ix->indices) explicit_targs.push_back(var_type(te));
            x = f;
            x.expr = fun;
        }
    }
    if (!has_explicit) expr_or_type(x, fun);
    if (x.invalid()) {
        use_exprs(c->args);
        x.mode = Mode::Invalid;
        x.expr = c;
        return;
    }
    if (x.mode == Mode::TypeExpr) {
        const Type* t = x.type;
        x.expr = c;
        if (c->args.size() != 1) {
            if (c->args.empty()) error(c->rparen, "missing argument in conversion to " + type_string(t));
            else error(syn::start_pos(c->args[1]), "too many arguments in conversion to " + type_string(t));
            use_exprs(c->args);
            x.mode = Mode::Invalid;
            return;
        }
        if (c->has_dots) {
            error(syn::start_pos(c->args[0]), "invalid use of ... in conversion to " + type_string(t));
        }
        Operand a;
        expr(a, c->args[0], t);
        if (a.invalid()) {
            x.mode = Mode::Invalid;
            return;
        }
        conversion(a, t, c);
        x = a;
        x.expr = c;
        return;
    }
    if (x.mode == Mode::Builtin) {
        builtin_call(x, c, x.builtin);
        x.expr = c;
        return;
    }
    // Going through the core type makes named function types callable, and also type parameters
    // whose constraint has a function type as its core.
    const Type* ct = core_type(x.type);
    const Signature* sig = ct ? ct->as<Signature>() : nullptr;
    if (!sig) {
        Operand y = x;
        error(syn::start_pos(fun), "invalid operation: cannot call non-function " + operand_string(y));
        use_exprs(c->args);
        x.mode = Mode::Invalid;
        x.expr = c;
        return;
    }
    // Arguments (a single multi-valued call spreads over the parameters).
    std::vector<Operand> args;
    // In f(g()) the results of g may fill several parameters, so args can grow longer than the
    // written list. In f(g(), 1) each argument must be a single value, which the other branch
    // enforces.
    if (c->args.size() == 1 && !c->has_dots) {
        multi_expr(args, c->args[0]);
        if (args.size() == 1 && args[0].invalid()) args.clear();
        if (args.size() == 1) {
            single_value(args[0]);
        }
    } else {
        for (const syn::Expr* a : c->args) {
            Operand o;
            raw_expr(o, a, nullptr);
            single_value(o);
            args.push_back(o);
        }
    }
    std::string fname = expr_str(fun);
    const Func* gf = x.func;
    // Inference is needed while the operand still has the generic signature, or when explicit type
    // arguments were held back above. A function already instantiated by func_instance() has a
    // null func and skips this block.
    if (gf && !gf->type_params().empty() && (x.type == gf->type() || has_explicit)) {
        const auto& tps = gf->type_params();
        std::vector<const Type*> targs = explicit_targs;
        if (targs.size() > tps.size()) {
            error(syn::start_pos(fun), "got " + std::to_string(targs.size()) + " type arguments but " +
                                           expr_str(syn::as<syn::IndexExpr>(fun) ? syn::as<syn::IndexExpr>(fun)->x : fun) +
                                           " has " + std::to_string(tps.size()) + " type parameters");
            x.mode = Mode::Invalid;
            x.expr = c;
            return;
        }
        targs.resize(tps.size(), nullptr);
        const Signature* gsig = gf->signature();
        // The flag reaches param_at through the checker instead of a parameter. It is cleared
        // directly after the call, so that an inference without ... does not inherit it.
        m_infer_dots = c->has_dots;
        bool inferred = infer(c->pos, tps, targs, gsig->params(), gsig->variadic(), args, false);
        m_infer_dots = false;
        if (!inferred) {
            // Inference ran silently, and the cause is read from what it left in targs. For f[K, V
            // any](k K) called as f(1), K is int and V is null, so V is named in the error. If no
            // slot is null, the arguments conflicted, and the concrete signature lets arguments()
            // report which one.
            std::size_t missing = 0;
            while (missing < targs.size() && targs[missing]) missing++;
            if (missing < tps.size()) {
                const syn::Expr* base = fun;
                if (auto* ix = syn::as<syn::IndexExpr>(fun)) base = ix->x;
                error(c->rparen, "in call to " + expr_str(base) + ", cannot infer " +
                                     std::string(tps[missing]->obj()->name()));
            } else {
                // A mismatch: report it through the argument check below.
                for (auto& t : targs)
                    if (!t) t = m_ctx.invalid();
            }
            if (missing < tps.size()) {
                x.mode = Mode::Invalid;
                x.expr = c;
                return;
            }
        }
        if (!verify_type_args(c->pos, tps, targs)) {
            x.mode = Mode::Invalid;
            x.expr = c;
            return;
        }
        // From here sig has no type parameters of gf left to resolve, and the argument check and
        // result handling are the same as for an ordinary function.
        sig = m_ctx.subst(gsig, tps, targs)->as<Signature>();
        const syn::Expr* base = fun;
        if (auto* ix = syn::as<syn::IndexExpr>(fun)) base = ix->x;
        const syn::Name* nm = syn::as<syn::Name>(base);
        if (!nm)
            if (auto* sel = syn::as<syn::SelectorExpr>(base)) nm = sel->sel;
        if (nm) m_info->instances[nm] = Instance{targs, sig};
        // The callee expression was evaluated as the generic function, so its recorded type is
        // replaced by the instantiated signature.
        TypeAndValue& tv = m_info->types[fun];
        tv.mode = Mode::Value;
        tv.type = sig;
    }
    // An error in the arguments does not invalidate the call. The result type is still known from
    // the signature, so checking goes on with it and avoids follow-up errors.
    arguments(c, sig, args, fname, nullptr, nullptr);
    x.expr = c;
    x.func = nullptr;
    const Tuple* res = sig->results();
    // A function without results gives NoValue, so its call cannot serve as an operand. One result
    // gives its own type, and several give the whole tuple, which a context such as f(g()) spreads
    // over its parameters.
    if (res->size() == 0) {
        x.mode = Mode::NoValue;
        x.type = res;
    } else if (res->size() == 1) {
        x.mode = Mode::Value;
        x.type = res->at(0);
    } else {
        x.mode = Mode::Value;
        x.type = res;
    }
}

}  // namespace goi::types
