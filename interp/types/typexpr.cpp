// Type expressions (Go spec: Types): names, literals of composite types,
// function signatures, struct and interface types, constraints and type
// parameter lists, and instantiation of generic types.
#include <functional>

#include "interp/types/checker_impl.h"
#include "interp/types/sizes.h"

namespace goi::types {

namespace {

// The name an embedded field takes: the type name without package, pointer
// or type arguments.
std::string_view embedded_name(const syn::Expr* e) {
    // The wrappers may come in any mix, so they are peeled until none is left: *pkg.List[int]
    // loses the star, then the index, and the selector yields List.
    for (;;) {
        if (auto* s = syn::as<syn::StarExpr>(e)) e = s->x;
        else if (auto* p = syn::as<syn::ParenExpr>(e)) e = p->x;
        else if (auto* i = syn::as<syn::IndexExpr>(e)) e = i->x;
        else break;
    }
    if (auto* n = syn::as<syn::Name>(e)) return n->value;
    if (auto* s = syn::as<syn::SelectorExpr>(e)) return s->sel->value;
    // Anything else counts as blank, which struct_type leaves out of its duplicate check.
    return "_";
}

}  // namespace

// t starts out invalid, so a case that reports an error simply breaks. The result is recorded for
// each non-null expression, including the invalid ones. def is handed on through parentheses and
// to interface types; the other cases do not use it.
const Type* PackageChecker::type_expr(const syn::Expr* e, const Named* def) {
    if (!e) return m_ctx.invalid();
    const Type* t = m_ctx.invalid();
    switch (e->kind) {
        case syn::NodeKind::Name:
        case syn::NodeKind::SelectorExpr: {
            Operand x;
            if (e->kind == syn::NodeKind::Name) {
                ident(x, static_cast<const syn::Name*>(e), true);
            } else {
                selector(x, static_cast<const syn::SelectorExpr*>(e));
            }
            if (x.invalid()) break;
            if (x.mode != Mode::TypeExpr) {
                error(syn::start_pos(e), operand_string(x) + " is not a type");
                break;
            }
            // A bare generic name is refused here. That is why the IndexExpr case resolves its
            // base with expr_or_type: going through type_expr would reject List in List[int].
            if (const Named* n = x.type->as<Named>(); n && n->is_generic()) {
                error(syn::start_pos(e), "cannot use generic type " + type_string(n) + " without instantiation");
                break;
            }
            t = x.type;
            break;
        }
        case syn::NodeKind::ParenExpr:
            t = type_expr(static_cast<const syn::ParenExpr*>(e)->x, def);
            break;
        case syn::NodeKind::StarExpr: {
            const Type* el = type_expr(static_cast<const syn::StarExpr*>(e)->x);
            t = is_invalid(el) ? el : m_ctx.pointer(el);
            break;
        }
        case syn::NodeKind::ArrayType: {
            auto* a = static_cast<const syn::ArrayType*>(e);
            if (!a->len) {
                error(syn::start_pos(e), "invalid use of [...] array (outside a composite literal)");
                // The element is still resolved, for the sake of errors inside it and the types
                // recorded for it.
                type_expr(a->elem);
                break;
            }
            // A negative result means the length was rejected, and the test below then leaves t
            // invalid.
            std::int64_t n = array_length(a->len);
            const Type* el = var_type(a->elem);
            if (n >= 0 && !is_invalid(el)) {
                t = m_ctx.array(n, el);
                // The product is taken in 128 bits because n * es can overflow int64. With 8-byte
                // elements, a length of 1<<47 reaches 1<<50 and is rejected, while 1<<46 passes.
                // Elements of size zero may have any length.
                std::int64_t es = size_of(el);
                // Go's limit on the size of a value: under 1<<50 bytes on amd64.
                if (es > 0 && static_cast<__int128>(n) * es >= (static_cast<__int128>(1) << 50)) {
                    error(syn::start_pos(e), "type " + type_string(t) + " larger than address space");
                    t = m_ctx.invalid();
                }
            }
            break;
        }
        case syn::NodeKind::SliceType: {
            const Type* el = var_type(static_cast<const syn::SliceType*>(e)->elem);
            t = is_invalid(el) ? el : m_ctx.slice(el);
            break;
        }
        case syn::NodeKind::MapType: {
            auto* m = static_cast<const syn::MapType*>(e);
            const Type* k = var_type(m->key);
            const Type* v = var_type(m->value);
            if (is_invalid(k) || is_invalid(v)) break;
            // The key's comparability is known only once its type is complete:
            // a key type still being declared is checked at the end.
            if (k->kind() == TypeKind::Named && !k->underlying()) m_delayed_keys.push_back({k, m_file, syn::start_pos(m->key)});
            // The null test on the underlying type skips keys that were just put on the delayed
            // list. Type parameters are left to the next check, which has its own message.
            if (k->underlying() && !is_type_param(k) && !comparable(k) && k->kind() != TypeKind::Interface) {
                error(syn::start_pos(m->key), "invalid map key type " + type_string(k));
                break;
            }
            // Inside a type parameter list the constraints are still the empty-interface
            // placeholders set by declare_type_params, so K in [K comparable, M map[K]int] would
            // be refused without the m_in_tparams test.
            if (const TypeParam* tp = k->as<TypeParam>(); tp && !m_in_tparams && !comparable(tp)) {
                error(syn::start_pos(m->key), "invalid map key type " + type_string(k) + " (missing comparable constraint)");
                break;
            }
            t = m_ctx.map(k, v);
            break;
        }
        case syn::NodeKind::ChanType: {
            auto* c = static_cast<const syn::ChanType*>(e);
            const Type* el = var_type(c->elem);
            if (is_invalid(el)) break;
            // The limit is 65536 bytes: an element of 65535 bytes is accepted, one of 65536 is
            // not.
            if (std::int64_t sz = size_of(el); sz >= (std::int64_t(1) << 16)) {
                error(syn::start_pos(c->elem), "channel element type too large (>64kB)");
                break;
            }
            // The syntax tree and the type package each have their own ChanDir, so the value is
            // mapped by name rather than cast; a change in either enum's order then does no harm.
            ChanDir dir = c->dir == syn::ChanDir::Send ? ChanDir::Send
                          : c->dir == syn::ChanDir::Recv ? ChanDir::Recv
                                                         : ChanDir::Both;
            t = m_ctx.chan(dir, el);
            break;
        }
        case syn::NodeKind::FuncType: {
            // Parameter names get a scope of their own, and m_scope is put back afterwards so that
            // they do not leak into the surrounding declarations.
            Scope* s = m_ctx.new_scope(m_scope, Scope::Kind::Func);
            Scope* saved = m_scope;
            m_scope = s;
            t = func_type(static_cast<const syn::FuncType*>(e), s, nullptr, nullptr);
            m_scope = saved;
            break;
        }
        case syn::NodeKind::StructType:
            t = struct_type(static_cast<const syn::StructType*>(e));
            break;
        case syn::NodeKind::InterfaceType:
            t = interface_type(static_cast<const syn::InterfaceType*>(e), def);
            break;
        case syn::NodeKind::IndexExpr: {
            auto* ix = static_cast<const syn::IndexExpr*>(e);
            Operand x;
            expr_or_type(x, ix->x);
            if (x.invalid()) break;
            if (x.mode != Mode::TypeExpr) {
                error(syn::start_pos(ix->x), operand_string(x) + " is not a type");
                break;
            }
            t = instantiate_type(e, x.type, ix->indices);
            break;
        }
        // Yields the invalid type without adding a message.
        case syn::NodeKind::BadExpr:
            break;
        default: {
            Operand x;
            expr_or_type(x, e);
            // An invalid operand is passed over silently so that one mistake does not produce a
            // second message here.
            if (!x.invalid()) error(syn::start_pos(e), operand_string(x) + " is not a type");
            break;
        }
    }
    record_type(e, t);
    return t;
}

// Resolves a type that values will have, such as an element, field, parameter or type argument,
// and turns away interfaces usable only as constraints. Type parameters are let through before
// their underlying type is examined, so a constrained T stays usable. A type with no underlying
// type yet also passes.
const Type* PackageChecker::var_type(const syn::Expr* e) {
    const Type* t = type_expr(e);
    if (const Interface* it = t && t->kind() != TypeKind::TypeParam && t->underlying()
                                  ? t->underlying()->as<Interface>()
                                  : nullptr) {
        if (!it->is_method_set()) {
            // An interface{ comparable } gets the first wording; one with a type set, such as
            // interface{ ~int }, gets the second.
            std::string why = it->comparable_only() && it->all_types() ? "interface is (or embeds) comparable"
                                                                       : "interface contains type constraints";
            error(syn::start_pos(e), "cannot use type " + type_string(t) + " outside a type constraint: " + why);
            return m_ctx.invalid();
        }
    }
    return t;
}

// Returns the length, or -1 when the expression does not give a usable one. Zero is a valid
// length, so callers must test for negative values and not for zero.
std::int64_t PackageChecker::array_length(const syn::Expr* e) {
    Operand x;
    expr(x, e);
    if (x.invalid()) return -1;
    if (x.mode != Mode::Constant) {
        if (x.mode == Mode::TypeExpr) error(syn::start_pos(e), "invalid array length " + expr_str(e));
        else error(syn::start_pos(e), "array length " + operand_string(x) + " must be constant");
        return -1;
    }
    // An untyped constant counts when its value is whole: 4.0 gives 4, while 2.5 fails the Int
    // test. A typed float constant does not enter this branch even if its value is whole.
    if (is_untyped(x.type) || is_integer(x.type)) {
        constant::Value v = constant::to_int(x.val);
        if (v.kind() == constant::Kind::Int) {
            // int64_val gives nothing for a value outside int64, so an oversized length falls
            // through to the error in the same way as a negative one.
            if (auto n = v.int64_val(); n && *n >= 0) {
                record(e, x);
                return *n;
            }
        }
    }
    // Tells a bad integer from a value that is no integer: -1 gives "invalid array length", while
    // 2.5 gives "must be integer".
    if (is_integer(x.type) || (is_untyped(x.type) && constant::to_int(x.val).kind() == constant::Kind::Int))
        error(syn::start_pos(e), "invalid array length " + expr_str(e));
    else
        error(syn::start_pos(e), "array length " + operand_string(x) + " must be integer");
    return -1;
}

// Builds the signature in a fixed order: receiver, parameters, results, and last the declaration
// of their names in scope. The output vectors are optional and receive one Var per parameter or
// result, named or not. The receiver is handled only when both recv and recv_var are given, and it
// comes back through recv_var without becoming part of the signature.
const Signature* PackageChecker::func_type(const syn::FuncType* ft, Scope* scope, std::vector<Var*>* params_out,
                                           std::vector<Var*>* results_out, const syn::Field* recv,
                                           Var** recv_var) {
    bool variadic = false;
    // Go spec: parameter and result names are scoped to the function body,
    // so every type of the signature is resolved before any name exists.
    std::vector<std::pair<const syn::Name*, Var*>> declared;
    auto collect = [&](const syn::List<syn::Field*>& fields, std::vector<Var*>* out, bool is_params) {
        std::vector<const Type*> types;
        const syn::Expr* last_expr = nullptr;
        const Type* last_type = nullptr;
        bool named = false, unnamed = false;
        for (std::size_t i = 0; i < fields.size(); i++) {
            const syn::Field* f = fields[i];
            const Type* t;
            // Names that share one type, as in (a, b T), point at the same syntax node. Comparing
            // that pointer reuses the resolved type, so an error in T is reported once and not for
            // each name.
            if (f->type == last_expr && last_expr) {
                t = last_type;
            } else if (auto* dots = syn::as<syn::DotsType>(f->type)) {
                const Type* el = var_type(dots->elem);
                // The element is resolved before this test, so its own errors surface even where
                // the dots are not allowed. Results are refused at any position, parameters at any
                // but the last.
                if (!is_params || i + 1 != fields.size()) {
                    error(f->type->pos, "can only use ... with final parameter in list");
                    t = m_ctx.invalid();
                } else {
                    variadic = true;
                    // The parameter has the slice type the function body sees; the variadic flag
                    // on the signature is what separates ...T from []T.
                    t = is_invalid(el) ? el : m_ctx.slice(el);
                }
                record_type(f->type, t);
            } else {
                t = var_type(f->type);
            }
            last_expr = f->type;
            last_type = t;
            types.push_back(t);
            (f->name ? named : unnamed) = true;
            // Unnamed parameters get a Var with an empty name, which keeps the output vectors in
            // step with the types in the tuple.
            Var* v = m_ctx.make<Var>(m_pkg, f->name ? m_ctx.intern(f->name->value) : std::string_view(), t);
            v->set_param();
            v->set_pos(file_name(), f->name ? f->name->pos : f->pos);
            // Kept aside for now; declaring the name here would let it hide a type used later in
            // the same signature.
            declared.emplace_back(f->name, v);
            if (out) out->push_back(v);
        }
        (void)named;
        (void)unnamed;
        return m_ctx.tuple(std::move(types));
    };
    if (recv && recv_var) {
        const Type* rt = nullptr;
        // T[P, Q] or *T[P, Q]: the receiver is T instantiated with its own
        // type parameters (whatever names the receiver gives them).
        const syn::Expr* re = recv->type;
        while (auto* p = syn::as<syn::ParenExpr>(re)) re = p->x;
        bool ptr = false;
        if (auto* st = syn::as<syn::StarExpr>(re)) {
            re = st->x;
            ptr = true;
        }
        // The names inside the brackets are not resolved here, since they introduce the receiver's
        // own names for the parameters and do not refer to existing types.
        if (auto* ix = syn::as<syn::IndexExpr>(re)) {
            Operand base;
            expr_or_type(base, ix->x);
            const Named* gn = base.mode == Mode::TypeExpr && base.type ? base.type->as<Named>() : nullptr;
            // If the base is not generic or the count differs, rt stays null and the receiver is
            // resolved below as an ordinary type expression.
            if (gn && gn->is_generic() && gn->type_params().size() == ix->indices.size()) {
                std::vector<const Type*> own(gn->type_params().begin(), gn->type_params().end());
                rt = m_ctx.instantiate(gn, own);
                record_type(re, rt);
                if (ptr) {
                    rt = m_ctx.pointer(rt);
                    record_type(recv->type, rt);
                }
            }
        }
        if (!rt) rt = type_expr(recv->type);
        Var* v = m_ctx.make<Var>(m_pkg, recv->name ? m_ctx.intern(recv->name->value) : std::string_view(), rt);
        v->set_param();
        v->set_pos(file_name(), recv->name ? recv->name->pos : recv->pos);
        // The receiver's name is recorded as a definition here but is not put into scope by this
        // function.
        if (recv->name) record_def(recv->name, v);
        *recv_var = v;
    }
    const Tuple* params = collect(ft->params, params_out, true);
    bool v = variadic;
    const Tuple* results = collect(ft->results, results_out, false);
    const Signature* sig = m_ctx.signature(params, results, v);
    // All types are resolved by now, so in func(int string, n int) the second int still means the
    // type and not the first parameter.
    for (auto& [name, var] : declared)
        if (name) declare(scope, name, var);
    // Recorded here as well as in type_expr, because interface methods call this function
    // directly.
    record_type(ft, sig);
    return sig;
}

// Resolves the fields in source order and hands them to the context as specs. An embedded field
// takes its name from its type and is checked against the forms Go forbids; its type is still
// added after such an error.
const Type* PackageChecker::struct_type(const syn::StructType* st) {
    std::vector<FieldSpec> fields;
    std::unordered_map<std::string_view, syn::Pos> seen;
    const syn::Expr* last_expr = nullptr;
    const Type* last_type = nullptr;
    for (std::size_t i = 0; i < st->fields.size(); i++) {
        const syn::Field* f = st->fields[i];
        // Fields declared together, as in X, Y int, share one type node, so the type is resolved
        // once for the group.
        const Type* t = f->type == last_expr ? last_type : var_type(f->type);
        last_expr = f->type;
        last_type = t;
        FieldSpec spec;
        spec.type = t;
        spec.pkg = m_pkg;
        spec.file = file_name();
        if (f->name) {
            spec.name = f->name->value;
            spec.pos = f->name->pos;
        } else {
            spec.name = embedded_name(f->type);
            spec.embedded = true;
            spec.pos = syn::start_pos(f->type);
            const Type* base = t;
            bool ptr = false;
            // One pointer is taken off first so that *T is judged by what T is.
            if (const Pointer* p = base->as<Pointer>()) {
                base = p->elem();
                ptr = true;
            }
            // A base type still being declared has no underlying type to examine, so these checks
            // pass it over.
            if (!is_invalid(base) && base->underlying()) {
                if (is_basic_kind(base, BasicKind::UnsafePointer)) {
                    error(spec.pos, "embedded field type cannot be unsafe.Pointer");
                } else if (ptr && is_interface(base)) {
                    error(spec.pos, "embedded field type cannot be a pointer to an interface");
                } else if (ptr && base->underlying()->kind() == TypeKind::Pointer) {
                    error(spec.pos, "embedded field type cannot be a pointer");
                } else if (is_type_param(base)) {
                    error(spec.pos, "embedded field type cannot be a (pointer to a) type parameter");
                }
            }
        }
        // Tags run parallel to the fields, but the list may be shorter or have null entries, so
        // both are tested.
        if (i < st->tags.size() && st->tags[i]) {
            std::string tag;
            // The unquoted text lives in a local string that ends with this block, so it is
            // interned before being stored. If unquoting fails, the field is left with no tag.
            if (unquote_string(st->tags[i]->value, &tag)) spec.tag = m_ctx.intern(tag);
        }
        // Blank fields may repeat, so they stay out of the duplicate check.
        if (spec.name != "_") {
            // emplace leaves an existing entry alone, so a third X is still reported against the
            // position of the first.
            auto [it, fresh] = seen.emplace(spec.name, spec.pos);
            if (!fresh) {
                error(spec.pos, std::string(spec.name) + " redeclared\n\t" + std::string(spec.file) + ":" +
                                    std::to_string(it->second.line) + ":" + std::to_string(it->second.col) +
                                    ": other declaration of " + std::string(spec.name));
                // The duplicate is dropped, so after an error the struct can have fewer fields
                // than its syntax, and the indices of later fields shift.
                continue;
            }
        }
        fields.push_back(spec);
    }
    return m_ctx.struct_type(fields);
}

// Resolves one constraint element: a plain type, a ~T term, or a union of them. Invalid terms are
// left out after their error, so a union with one bad member is still built from the others; if
// none remain, the result is the invalid type.
const Type* PackageChecker::constraint_elem(const syn::Expr* e) {
    std::vector<Term> terms;
    std::function<void(const syn::Expr*)> walk = [&](const syn::Expr* x) {
        // The parser nests a | b | c as binary expressions. Visiting the left side before the
        // right flattens them into terms in source order.
        if (auto* b = syn::as<syn::BinaryExpr>(x); b && b->op == syn::Token::Or) {
            walk(b->x);
            walk(b->y);
            return;
        }
        if (auto* u = syn::as<syn::UnaryExpr>(x); u && u->op == syn::Token::Tilde) {
            const Type* t = type_expr(u->x);
            if (is_invalid(t)) return;
            // Go allows ~T only when T is its own underlying type: ~int is accepted, ~MyInt is
            // not.
            if (t->underlying() != t) {
                error(syn::start_pos(x), "invalid use of ~ (underlying type of " + type_string(t) + " is " +
                                             type_string(t->underlying()) + ")");
                return;
            }
            terms.push_back({true, t});
            return;
        }
        const Type* t = type_expr(x);
        if (is_invalid(t)) return;
        if (const Interface* it = t->underlying() ? t->underlying()->as<Interface>() : nullptr) {
            // This tests e, the whole element, and not x. An interface with methods may be
            // embedded alone, but not as one member of a union such as int | Stringer.
            if (syn::as<syn::BinaryExpr>(e) && !it->methods().empty()) {
                error(syn::start_pos(x), "cannot use " + type_string(t) + " in union (" + type_string(t) +
                                             " contains methods)");
                return;
            }
            if (syn::as<syn::BinaryExpr>(e) && it->comparable_only()) {
                error(syn::start_pos(x), "cannot use comparable in union");
                return;
            }
        }
        terms.push_back({false, t});
    };
    walk(e);
    if (terms.empty()) return m_ctx.invalid();
    // A lone type is returned as itself, so embedding an interface is not wrapped in a union. A
    // lone ~int still needs a one-term union to carry its tilde.
    if (terms.size() == 1 && !terms[0].tilde) return terms[0].type;
    return m_ctx.union_type(std::move(terms));
}

// Named entries become methods and unnamed ones embedded elements. The interface is then built at
// once, or parked as pending when an embedded type has no underlying type yet.
const Type* PackageChecker::interface_type(const syn::InterfaceType* it, const Named* def) {
    (void)def;
    std::vector<Func*> methods;
    std::vector<const Type*> embeddeds;
    for (const syn::Field* f : it->methods) {
        if (f->name) {
            auto* ft = syn::as<syn::FuncType>(f->type);
            if (!ft) continue;
            // Each method has its own scope, so parameter names in one method do not clash with
            // those in the next.
            Scope* s = m_ctx.new_scope(m_scope, Scope::Kind::Func);
            Scope* saved = m_scope;
            m_scope = s;
            const Signature* sig = func_type(ft, s, nullptr, nullptr);
            m_scope = saved;
            // The signature is resolved before this test, so errors inside it are reported for a
            // blank method too.
            if (f->name->value == "_") {
                error(f->name->pos, "methods must have a unique non-blank name");
                continue;
            }
            Func* m = m_ctx.new_method(m_pkg, f->name->value, sig);
            m->set_pos(file_name(), f->name->pos);
            record_def(f->name, m);
            methods.push_back(m);
            continue;
        }
        const Type* t = constraint_elem(f->type);
        if (is_invalid(t)) continue;
        if (t->kind() == TypeKind::TypeParam) {
            error(syn::start_pos(f->type), "term cannot be a type parameter");
            continue;
        }
        // Embedding an interface that itself waits on this one is a cycle.
        if (const Interface* ei = t->underlying() ? t->underlying()->as<Interface>() : nullptr) {
            bool cyclic = false;
            // A pending interface is matched by its address, which stays the same from the time it
            // is handed out until it is finished.
            for (const PendingIface& p : m_pending_ifaces)
                if (p.iface == ei) cyclic = true;
            if (cyclic) {
                // Reported at the type being declared, as Go does.
                if (!m_type_path.empty() && m_type_path.back()->obj())
                    error(m_type_path.back()->obj()->pos(),
                          "invalid recursive type " + std::string(m_type_path.back()->obj()->name()));
                else
                    error(syn::start_pos(f->type), "invalid recursive type " + type_string(t));
                continue;
            }
        }
        embeddeds.push_back(t);
    }
    bool incomplete = false;
    for (const Type* e : embeddeds)
        if (e->kind() == TypeKind::Named && !e->underlying()) incomplete = true;
    if (incomplete) {
        // An embedded interface is still being declared (a cycle through
        // method signatures): finish this one when it is complete.
        Interface* p = m_ctx.new_pending_interface();
        // The record takes over the collected elements together with the file and position, so the
        // work can be finished outside this call. The caller may already use p, but its method set
        // is not filled in at this point.
        m_pending_ifaces.push_back({p, std::move(methods), std::move(embeddeds), m_file, it->pos});
        return p;
    }
    std::string err;
    // A clash between methods, such as M() embedded next to M(int), is returned in err and
    // reported at the interface itself, while the result is still passed on.
    const Interface* result = m_ctx.interface_type(std::move(methods), std::move(embeddeds), &err);
    if (!err.empty()) error(it->pos, err);
    return result;
}

// Works in two passes: the first creates and declares all parameters, the second resolves their
// constraints. That lets a constraint mention a later parameter, as in [S ~[]E, E any].
std::vector<TypeParam*> PackageChecker::declare_type_params(const syn::List<syn::Field*>& fields, Scope* scope) {
    std::vector<TypeParam*> tps;
    for (std::size_t i = 0; i < fields.size(); i++) {
        const syn::Field* f = fields[i];
        std::string_view name = f->name ? f->name->value : std::string_view("_");
        TypeName* tn = m_ctx.make<TypeName>(m_pkg, m_ctx.intern(name), nullptr);
        TypeParam* tp = m_ctx.new_type_param(tn, i);
        // A placeholder, so that code asking for a constraint during the second pass finds an
        // interface and not null.
        tp->set_constraint(m_ctx.empty_interface());
        if (f->name) declare(scope, f->name, tn);
        tps.push_back(tp);
    }
    Scope* saved = m_scope;
    m_scope = scope;
    bool saved_in = m_in_tparams;
    // Read by the map case of type_expr, which cannot judge keys while the placeholders are in
    // place.
    m_in_tparams = true;
    const syn::Expr* last = nullptr;
    const Interface* last_c = nullptr;
    for (std::size_t i = 0; i < fields.size(); i++) {
        const syn::Expr* ce = fields[i]->type;
        const Interface* c = nullptr;
        // c is the interface that type arguments are tested against, while bound is the type as
        // written. With a named constraint Number, error messages can then say Number instead of
        // spelling out its contents.
        const Type* bound = nullptr;
        // In [K, V any] both names share one constraint node. Reusing the interface and the bound
        // keeps them equal, and the type printer relies on equal bounds to print such a group
        // together.
        if (ce == last && last) {
            c = last_c;
            bound = tps[i - 1]->bound();
        } else {
            const Type* t = constraint_elem(ce);
            if (!is_invalid(t) && t->kind() == TypeKind::Named) bound = t;
            if (is_invalid(t)) {
                // After an error the parameter accepts any type, which avoids further complaints
                // at each use.
                c = m_ctx.empty_interface();
            } else if (t->kind() != TypeKind::TypeParam && t->underlying() && t->underlying()->kind() == TypeKind::Interface) {
                c = t->underlying()->as<Interface>();
            } else if (t->kind() == TypeKind::TypeParam) {
                error(syn::start_pos(ce), "cannot use a type parameter as constraint");
                c = m_ctx.empty_interface();
            } else {
                // A constraint that is not an interface, such as ~int | ~string, is wrapped in one
                // so that later code deals with a single form.
                c = m_ctx.implicit_interface(t);
            }
        }
        last = ce;
        last_c = c;
        tps[i]->set_constraint(c);
        if (bound) tps[i]->set_bound(bound);
    }
    // Puts back the earlier value instead of false, so an enclosing parameter list keeps its
    // setting.
    m_in_tparams = saved_in;
    m_scope = saved;
    return tps;
}

// Checks the arguments in order and stops at the first that fails, so one instantiation yields at
// most one message. Surplus entries in either list are ignored; the caller compares the counts
// beforehand.
bool PackageChecker::verify_type_args(syn::Pos pos, const std::vector<TypeParam*>& tparams,
                                      const std::vector<const Type*>& targs) {
    for (std::size_t i = 0; i < tparams.size() && i < targs.size(); i++) {
        const Interface* c = tparams[i]->constraint();
        if (!c) continue;
        // The constraint may mention the type parameters themselves.
        const Type* cs = m_ctx.subst(c, tparams, targs);
        const Interface* ci = cs && cs->underlying() ? cs->underlying()->as<Interface>() : c;
        bool ok = true;
        std::string cause = satisfies_cause(m_ctx, targs[i], ci, m_pkg, &ok);
        // The verdict is ok and not an empty cause, since a failure may come without an
        // explanation.
        if (!ok) {
            // The bound is substituted too, so the message shows the constraint as written with
            // the actual arguments filled in.
            std::string cname = type_string(m_ctx.subst(tparams[i]->bound(), tparams, targs));
            std::string msg = type_string(targs[i]) + " does not satisfy " + cname;
            if (!cause.empty()) msg += " " + cause;
            error(pos, msg);
            return false;
        }
    }
    return true;
}

// Turns a generic type and its argument expressions into an instance. It gives up at the first
// invalid argument or on a wrong count, before anything is instantiated. A failed constraint is
// reported, but the instance is still returned, so later code can go on with a usable type.
const Type* PackageChecker::instantiate_type(const syn::Expr* e, const Type* generic,
                                             const syn::List<syn::Expr*>& args) {
    const Named* n = generic->as<Named>();
    if (!n || !n->is_generic()) {
        error(syn::start_pos(e), type_string(generic) + " is not a generic type");
        return m_ctx.invalid();
    }
    std::vector<const Type*> targs;
    for (const syn::Expr* a : args) {
        // var_type also refuses constraint-only interfaces as type arguments.
        const Type* t = var_type(a);
        if (is_invalid(t)) return m_ctx.invalid();
        targs.push_back(t);
    }
    const auto& tps = n->type_params();
    if (targs.size() != tps.size()) {
        error(syn::start_pos(e), std::string(targs.size() < tps.size() ? "not enough" : "too many") +
                                     " type arguments for type " + std::string(n->obj()->name()) + ": have " +
                                     std::to_string(targs.size()) + ", want " + std::to_string(tps.size()));
        return m_ctx.invalid();
    }
    // Instances are shared, so repeated uses of List[int] give the same object and can be compared
    // by pointer.
    const Named* inst = m_ctx.instantiate(n, targs);
    // Constraints are verified once the generic type is complete (a use
    // inside its own declaration sees the type parameters themselves).
    if (n->resolved_underlying()) verify_type_args(args.empty() ? e->pos : syn::start_pos(args[0]), tps, targs);
    if (auto* ix = syn::as<syn::IndexExpr>(e)) {
        const syn::Expr* base = ix->x;
        const syn::Name* nm = syn::as<syn::Name>(base);
        // For pkg.List[int] the instance is filed under the node for List and not under the
        // package qualifier.
        if (auto* sel = syn::as<syn::SelectorExpr>(base)) nm = sel->sel;
        if (nm) m_info->instances[nm] = Instance{targs, inst};
    }
    return inst;
}


}  // namespace goi::types
