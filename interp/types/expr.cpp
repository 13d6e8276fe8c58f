// Expressions (Go spec: Expressions): operands, names, literals, selectors,
// index and slice expressions, type assertions, unary and binary operators
// with constant folding, comparisons and shifts. Calls are in call.cpp,
// implicit conversions and assignability in assign.cpp.
#include <algorithm>
#include <functional>

#include "interp/types/checker_impl.h"

namespace goi::types {

namespace {

// The limit is on bit length: 1<<511 has 512 bits and is accepted, while 1<<512 has 513 and is
// rejected. basic_lit applies it to literals and overflow to computed untyped constants.
constexpr std::size_t kConstPrecision = 512;  // bits of an untyped integer constant

// Callers pass a token only after sorting out its operator class, so the fallback at the end is
// not a meaningful result. Quo maps to the general quotient; binary replaces it with QuoInt when
// the operands are integers.
constant::Op const_op(syn::Token t) {
    switch (t) {
        case syn::Token::Add: return constant::Op::Add;
        case syn::Token::Sub: return constant::Op::Sub;
        case syn::Token::Mul: return constant::Op::Mul;
        case syn::Token::Quo: return constant::Op::Quo;
        case syn::Token::Rem: return constant::Op::Rem;
        case syn::Token::And: return constant::Op::And;
        case syn::Token::Or: return constant::Op::Or;
        case syn::Token::Xor: return constant::Op::Xor;
        case syn::Token::AndNot: return constant::Op::AndNot;
        case syn::Token::AndAnd: return constant::Op::LogicalAnd;
        case syn::Token::OrOr: return constant::Op::LogicalOr;
        case syn::Token::Eql: return constant::Op::Eql;
        case syn::Token::Neq: return constant::Op::Neq;
        case syn::Token::Lss: return constant::Op::Lss;
        case syn::Token::Leq: return constant::Op::Leq;
        case syn::Token::Gtr: return constant::Op::Gtr;
        case syn::Token::Geq: return constant::Op::Geq;
        case syn::Token::Shl: return constant::Op::Shl;
        case syn::Token::Shr: return constant::Op::Shr;
        default: return constant::Op::Add;
    }
}

bool is_comparison(syn::Token t) {
    return t == syn::Token::Eql || t == syn::Token::Neq || t == syn::Token::Lss || t == syn::Token::Leq ||
           t == syn::Token::Gtr || t == syn::Token::Geq;
}

// The rank of untyped numeric kinds: int < rune < float < complex.
int untyped_rank(const Type* t) {
    // Zero means "not an untyped numeric type", which includes null, typed operands and untyped
    // bool, string and nil. match_types promotes only when both ranks are nonzero, so untyped bool
    // against untyped int keeps two types and is reported as a mismatch.
    const Basic* b = t ? t->as<Basic>() : nullptr;
    if (!b) return 0;
    switch (b->basic_kind()) {
        case BasicKind::UntypedInt: return 1;
        case BasicKind::UntypedRune: return 2;
        case BasicKind::UntypedFloat: return 3;
        case BasicKind::UntypedComplex: return 4;
        default: return 0;
    }
}

// All types of t's type set satisfy pred (t itself when not a type parameter).
bool all_of(const Type* t, const std::function<bool(const Type*)>& pred) {
    // A type parameter passes only if each term of its constraint passes. With no constraint, an
    // unrestricted one or one without terms, nothing is known about the operand, so the answer is
    // false and operators are refused on it.
    if (const TypeParam* tp = t ? t->as<TypeParam>() : nullptr) {
        const Interface* c = tp->constraint();
        if (!c || c->all_types() || c->terms().empty()) return false;
        for (const Term& term : c->terms())
            if (!pred(term.type)) return false;
        return true;
    }
    return pred(t);
}

// For a type parameter constrained by ~int | ~float64, all_numeric holds and all_integer does not,
// so + is allowed on its values and % is not.
bool all_numeric(const Type* t) { return all_of(t, [](const Type* x) { return is_numeric(x); }); }
bool all_integer(const Type* t) { return all_of(t, [](const Type* x) { return is_integer(x); }); }
bool all_boolean(const Type* t) { return all_of(t, [](const Type* x) { return is_boolean(x); }); }
bool all_string(const Type* t) { return all_of(t, [](const Type* x) { return is_string(x); }); }
bool all_ordered(const Type* t) { return all_of(t, [](const Type* x) { return is_ordered(x); }); }
bool all_numeric_or_string(const Type* t) {
    return all_of(t, [](const Type* x) { return is_numeric(x) || is_string(x); });
}

}  // namespace

// ---- address-taken variables ------------------------------------------------

// The variable whose storage an addressable expression lives in gets its
// address taken: &x, &x.f, &x[i] on an array, x[:] on an array, a pointer
// method called on x.f. Paths through pointers or slices end elsewhere.
void PackageChecker::mark_address_taken(const syn::Expr* e) {
    // Walks from the outside in. For &a.b[2], with a a struct variable and b an array field, it
    // goes from the index to the selector to the name a, and marks a. It reads the selections,
    // types and uses already recorded for e, so e must have been checked before this is called.
    for (;;) {
        if (auto* p = syn::as<syn::ParenExpr>(e)) {
            e = p->x;
        } else if (auto* sel = syn::as<syn::SelectorExpr>(e)) {
            auto it = m_info->selections.find(sel);
            if (it == m_info->selections.end() || it->second.kind != SelectionInfo::Kind::FieldVal) return;
            // When the selector goes through a pointer, written or implicit, the field lives in
            // the pointee. The variable holding the pointer does not have its own address taken,
            // so the walk stops without marking it.
            if (it->second.sel.indirect || !it->second.recv || it->second.recv->kind() == TypeKind::Pointer) return;
            e = sel->x;
        } else if (auto* ix = syn::as<syn::IndexExpr>(e)) {
            const Type* t = m_info->type_of(ix->x);
            // Elements are part of the variable's storage only for an array. Indexing a slice or a
            // pointer to an array reaches memory elsewhere.
            if (!t || !t->underlying() || t->underlying()->kind() != TypeKind::Array) return;
            e = ix->x;
        } else {
            break;
        }
    }
    if (auto* n = syn::as<syn::Name>(e)) {
        // The base may be something other than a variable, for instance a call or a constant name;
        // then there is nothing to mark.
        auto it = m_info->uses.find(n);
        if (it != m_info->uses.end() && it->second)
            if (Var* v = it->second->as<Var>()) v->set_address_taken();
    }
}

// ---- recording ------------------------------------------------------------

void PackageChecker::record(const syn::Expr* e, const Operand& x) {
    if (!e) return;
    // A second call for the same expression overwrites the entry. match_types and shift rely on
    // this to store an operand again after changing its untyped type.
    TypeAndValue& tv = m_info->types[e];
    tv.mode = x.mode;
    // A failed operand is stored with the invalid type, and the value is cleared unless the
    // operand is constant, so no stale value stays in the entry.
    tv.type = x.invalid() ? m_ctx.invalid() : x.type;
    tv.value = x.mode == Mode::Constant ? x.val : constant::Value();
}

void PackageChecker::record_type(const syn::Expr* e, const Type* t) {
    if (!e) return;
    // Besides raw_expr, composite_lit calls this for [...]T, so that the type node carries the
    // array type with its computed length.
    TypeAndValue& tv = m_info->types[e];
    tv.mode = Mode::TypeExpr;
    tv.type = t;
}

// Gives an untyped expression (and its untyped operands) their final type.
void PackageChecker::update_untyped(const syn::Expr* e, const Type* t, const constant::Value* v) {
    if (!e) return;
    auto it = m_info->types.find(e);
    if (it == m_info->types.end()) return;
    TypeAndValue& tv = it->second;
    // An entry that already has a typed type ends the walk, so an expression settled earlier is
    // not retyped by a later context.
    if (!tv.type || !is_untyped(tv.type)) return;
    bool was_const = tv.mode == Mode::Constant;
    tv.type = t;
    // The converted value belongs to this expression alone. The recursive calls pass null, so a
    // constant operand further down takes the new type and keeps its recorded value.
    if (v && tv.mode == Mode::Constant) tv.value = *v;
    if (was_const) return;  // operands of a constant keep their own values
    // Non-constant untyped expressions: comparisons' operands stay, but
    // shifts and logical/arithmetic operators pass the type down.
    if (auto* p = syn::as<syn::ParenExpr>(e)) {
        update_untyped(p->x, t, nullptr);
    } else if (auto* u = syn::as<syn::UnaryExpr>(e)) {
        update_untyped(u->x, t, nullptr);
    } else if (auto* b = syn::as<syn::BinaryExpr>(e)) {
        // The result of a comparison is an untyped bool that may become some named bool type. Its
        // operands have types of their own, and passing a bool type down to them would be wrong.
        if (is_comparison(b->op)) return;
        if (b->op == syn::Token::Shl || b->op == syn::Token::Shr) {
            // The left operand of a non-constant shift takes the context's type.
            if (!is_invalid(t) && !all_integer(t) && !is_interface(t)) {
                error(syn::start_pos(b->x), "invalid operation: shifted operand " + expr_str(b->x) + " (type " +
                                                type_string(t) + ") must be integer");
                return;
            }
            // An interface gives no integer type to shift in, so the left operand takes its
            // default type: in "var i any = 1 << s" the 1 becomes an int.
            const Type* lt = is_interface(t) ? m_ctx.default_type(m_info->types[b->x].type) : t;
            auto lit = m_info->types.find(b->x);
            if (lit != m_info->types.end() && lit->second.mode == Mode::Constant && lit->second.type &&
                is_untyped(lit->second.type)) {
                // The constant left operand must fit the type it takes.
                Operand lx;
                lx.mode = Mode::Constant;
                lx.type = lit->second.type;
                lx.val = lit->second.value;
                lx.expr = b->x;
                if (const Basic* bt = lt->underlying() ? lt->underlying()->as<Basic>() : nullptr) {
                    constant::Value r;
                    int code = 0;
                    // In "var b uint8 = 300 << s" the 300 does not fit uint8 and is reported,
                    // whatever s is at run time. The entry is changed only after this test, so a
                    // failing operand keeps its untyped type.
                    if (!representable(lx, bt, &r, &code)) {
                        error(syn::start_pos(b->x), operand_string(lx) + " overflows " + type_string(lt));
                        return;
                    }
                    lit->second.value = r;
                }
                lit->second.type = lt;
            } else {
                // The left operand can itself be a non-constant shift, as in (1 << s) << t; the
                // recursion takes the type down to the innermost constant.
                update_untyped(b->x, lt, nullptr);
            }
            return;
        }
        // In "1<<s + 1" both sides take the context's type, so the shift on the left is settled
        // along with the constant on the right.
        update_untyped(b->x, t, nullptr);
        update_untyped(b->y, t, nullptr);
    }
}

// ---- entry points -----------------------------------------------------------

void PackageChecker::single_value(Operand& x) {
    // Filters out operands that stand for something other than one value. Each failure is reported
    // once and turns the operand Invalid, so callers that test invalid() afterwards add no second
    // error. Nil passes through, and callers that cannot use it test is_nil themselves.
    switch (x.mode) {
        case Mode::NoValue:
            error(syn::start_pos(x.expr), expr_str(x.expr) + " (no value) used as value");
            x.mode = Mode::Invalid;
            return;
        case Mode::Builtin:
            error(syn::start_pos(x.expr), expr_str(x.expr) + " (built-in) must be called");
            x.mode = Mode::Invalid;
            return;
        case Mode::TypeExpr:
            error(syn::start_pos(x.expr), expr_str(x.expr) + " (type) is not an expression");
            x.mode = Mode::Invalid;
            return;
        default:
            break;
    }
    // A call with several results arrives as one operand of tuple type. multi_expr is the entry
    // point that accepts such a call and splits it.
    if (x.type && x.type->kind() == TypeKind::Tuple && !x.invalid()) {
        error(syn::start_pos(x.expr), "multiple-value " + expr_str(x.expr) + " (value of type " +
                                          type_string(x.type) + ") in single-value context");
        x.mode = Mode::Invalid;
    }
}

void PackageChecker::expr(Operand& x, const syn::Expr* e, const Type* hint) {
    // The usual entry point for a single value. raw_expr does the work and records the expression;
    // the steps after it reject what cannot stand alone as a value.
    raw_expr(x, e, hint);
    single_value(x);
    // ident leaves the declared function in x.func. If the operand still has that function's own
    // generic type, no type arguments were applied. An instantiated function has a different type
    // and passes this test.
    if (!x.invalid() && x.func && !x.func->type_params().empty() && x.type == x.func->type()) {
        error(syn::start_pos(e), "cannot use generic function " + expr_str(e) + " without instantiation");
        x.mode = Mode::Invalid;
    }
}

void PackageChecker::multi_expr(std::vector<Operand>& out, const syn::Expr* e) {
    // For a call to a function with results (int, error), out receives two operands of mode Value
    // that share the same expression. Anything else gives exactly one operand, including a failed
    // one, so callers still have to test it with invalid().
    Operand x;
    raw_expr(x, e, nullptr);
    out.clear();
    if (x.mode == Mode::NoValue || x.mode == Mode::TypeExpr || x.mode == Mode::Builtin) {
        single_value(x);
    }
    if (!x.invalid() && x.type && x.type->kind() == TypeKind::Tuple) {
        const Tuple* t = x.type->as<Tuple>();
        for (const Type* el : t->types()) {
            Operand o;
            o.mode = Mode::Value;
            o.type = el;
            o.expr = e;
            out.push_back(o);
        }
        return;
    }
    out.push_back(x);
}

void PackageChecker::expr_or_type(Operand& x, const syn::Expr* e) {
    // Types and built-ins pass as they are, because selector and index_expr must see a type
    // operand to handle T.M and T[int]. Only an operand without a value is rejected here.
    raw_expr(x, e, nullptr, true);
    if (x.mode == Mode::NoValue) {
        error(syn::start_pos(e), expr_str(e) + " (no value) used as value or type");
        x.mode = Mode::Invalid;
    }
}

void PackageChecker::use_exprs(const syn::List<syn::Expr*>& es) {
    // Used when the surrounding construct has already failed. The operands are thrown away, but
    // checking them still marks their variables as used and reports the errors inside them, which
    // would otherwise be lost or turn into misleading follow-on errors.
    for (const syn::Expr* e : es) {
        Operand x;
        raw_expr(x, e, nullptr);
    }
}

void PackageChecker::raw_expr(Operand& x, const syn::Expr* e, const Type* hint, bool allow_generic) {
    (void)allow_generic;
    // Handlers such as ident return after an error without setting a mode, so a fresh Operand has
    // to count as failed. Resetting here also keeps func, val or builtin of an earlier use of x
    // from leaking into the new result.
    x = Operand{};
    x.expr = e;
    if (!e) return;
    switch (e->kind) {
        case syn::NodeKind::BadExpr:
            break;
        case syn::NodeKind::Name:
            ident(x, static_cast<const syn::Name*>(e), false);
            break;
        case syn::NodeKind::BasicLit:
            basic_lit(x, static_cast<const syn::BasicLit*>(e));
            break;
        case syn::NodeKind::CompositeLit:
            composite_lit(x, static_cast<const syn::CompositeLit*>(e), hint);
            break;
        case syn::NodeKind::FuncLit:
            func_lit(x, static_cast<const syn::FuncLit*>(e));
            break;
        case syn::NodeKind::ParenExpr: {
            // The inner expression is recorded by the recursive call, and the parenthesised one
            // again at the end of this function. That is why update_untyped must step through
            // parentheses to reach both entries. The hint passes through unchanged.
            raw_expr(x, static_cast<const syn::ParenExpr*>(e)->x, hint, allow_generic);
            x.expr = e;
            break;
        }
        case syn::NodeKind::SelectorExpr:
            selector(x, static_cast<const syn::SelectorExpr*>(e));
            break;
        case syn::NodeKind::IndexExpr:
            index_expr(x, static_cast<const syn::IndexExpr*>(e), hint);
            break;
        case syn::NodeKind::SliceExpr:
            slice_expr(x, static_cast<const syn::SliceExpr*>(e));
            break;
        case syn::NodeKind::AssertExpr:
            assert_expr(x, static_cast<const syn::AssertExpr*>(e));
            break;
        case syn::NodeKind::CallExpr:
            call(x, static_cast<const syn::CallExpr*>(e), hint);
            break;
        case syn::NodeKind::StarExpr: {
            auto* s = static_cast<const syn::StarExpr*>(e);
            // The star means a pointer type before a type and an indirection before a value, so
            // the operand is checked first without deciding between the two.
            expr_or_type(x, s->x);
            x.expr = e;
            if (x.invalid()) break;
            if (x.mode == Mode::TypeExpr) {
                x.type = m_ctx.pointer(x.type);
                break;
            }
            // Untyped nil has no pointer type to take an element from, so it gets its own message
            // ahead of the general pointer test.
            if (x.is_nil()) {
                error(syn::start_pos(e), "invalid operation: cannot indirect nil");
                x.mode = Mode::Invalid;
                break;
            }
            single_value(x);
            if (x.invalid()) break;
            const Type* ct = core_type(x.type);
            const Pointer* p = ct ? ct->as<Pointer>() : nullptr;
            if (!p) {
                // The copy names the operand instead of the whole starred expression, since x.expr
                // already points at the latter. The same pattern is used in unary and assert_expr.
                Operand y = x;
                y.expr = s->x;
                error(syn::start_pos(e), "invalid operation: cannot indirect " + operand_string(y));
                x.mode = Mode::Invalid;
                break;
            }
            // What a pointer points to is addressable even if the pointer is a temporary, such as
            // the result of a call.
            x.mode = Mode::Variable;
            x.type = p->elem();
            x.func = nullptr;
            break;
        }
        case syn::NodeKind::UnaryExpr:
            unary(x, static_cast<const syn::UnaryExpr*>(e), hint);
            break;
        case syn::NodeKind::BinaryExpr: {
            auto* b = static_cast<const syn::BinaryExpr*>(e);
            binary(x, e, b->x, b->y, b->op, b->pos, hint);
            break;
        }
        case syn::NodeKind::KeyValueExpr:
            error(syn::start_pos(e), "unexpected key:value expression");
            break;
        case syn::NodeKind::TypeSwitchGuard:
            error(syn::start_pos(e), "use of .(type) outside type switch");
            break;
        case syn::NodeKind::ArrayType:
        case syn::NodeKind::SliceType:
        case syn::NodeKind::StructType:
        case syn::NodeKind::FuncType:
        case syn::NodeKind::InterfaceType:
        case syn::NodeKind::MapType:
        case syn::NodeKind::ChanType:
        case syn::NodeKind::DotsType: {
            // Type syntax shares the expression grammar. If the type is invalid, x keeps its
            // initial failed state.
            const Type* t = type_expr(e);
            if (!is_invalid(t)) {
                x.mode = Mode::TypeExpr;
                x.type = t;
            }
            x.expr = e;
            return;  // recorded by type_expr
        }
        default:
            break;
    }
    x.expr = e;
    // Recording comes after the handler, so the entry shows the operand before any context
    // converts it. Untyped entries are completed later by update_untyped.
    if (x.mode == Mode::TypeExpr) record_type(e, x.type);
    else record(e, x);
}

// ---- names and literals -------------------------------------------------

void PackageChecker::ident(Operand& x, const syn::Name* n, bool want_type) {
    (void)want_type;
    x.expr = n;
    // The blank identifier can only be assigned to, so reading it fails before any scope is
    // searched.
    if (n->value == "_") {
        error(n->pos, "cannot use _ as value");
        return;
    }
    Scope* found = nullptr;
    // Without a current scope, as for package-level declarations, the search starts at the package
    // scope. found receives the scope holding the object, which tells names from a dot-import
    // apart from the package's own.
    Object* obj = m_scope ? m_scope->lookup(n->value, &found) : m_pkg->scope()->lookup(n->value, &found);
    if (!obj) {
        error(n->pos, "undefined: " + std::string(n->value));
        return;
    }
    // Recorded before the declaration is looked at, so the use is kept even if the object later
    // proves to have an invalid type. mark_address_taken depends on this entry to get from a name
    // to its variable.
    record_use(n, obj);
    if (found && found->kind() == Scope::Kind::File && obj->kind() != ObjKind::PkgName) {
        // A name from a dot-import uses that import.
        auto it = m_dot_imports.find({found, obj->pkg()});
        if (it != m_dot_imports.end()) it->second->set_used();
    }
    switch (obj->kind()) {
        case ObjKind::PkgName:
            // The legal form pkg.Name is resolved in selector before it would get here, so a
            // package name that arrives is used by itself.
            error(n->pos, "use of package " + std::string(obj->name()) + " without selector");
            return;
        case ObjKind::Const: {
            // Package-level objects are declared on demand. This must come before the type and
            // value are read, since the constant may be declared further down in the source.
            obj_decl(obj);
            add_dep(obj);
            // Testing the parent scope separates the predeclared iota from a user constant with
            // the same name, which takes the ordinary path. A negative m_iota means that no
            // constant declaration is being evaluated. Inside one, iota gives the current index as
            // an untyped int.
            if (obj->parent() == m_ctx.universe() && obj->name() == "iota") {
                if (m_iota < 0) {
                    error(n->pos, "cannot use iota outside constant declaration");
                    return;
                }
                x.mode = Mode::Constant;
                x.type = m_ctx.basic(BasicKind::UntypedInt);
                x.val = constant::Value::make_int64(m_iota);
                return;
            }
            if (is_invalid(obj->type())) return;
            x.mode = Mode::Constant;
            x.type = obj->type();
            x.val = static_cast<Const*>(obj)->value();
            return;
        }
        case ObjKind::TypeName:
            if (m_alias_depth > 0 && obj->type() && obj->type()->kind() == TypeKind::Named &&
                !obj->type()->as<Named>()->is_generic() && m_decls.count(obj)) {
                // Inside an alias's right side: the defined type's identity is enough.
                x.mode = Mode::TypeExpr;
                x.type = obj->type();
                return;
            }
            obj_decl(obj);
            // type T = T, or T = []T: an alias that needs itself to be known.
            if (std::find(m_aliases_declaring.begin(), m_aliases_declaring.end(), obj) != m_aliases_declaring.end()) {
                error(n->pos, "invalid recursive type " + std::string(obj->name()));
                return;
            }
            // A null type after obj_decl means the alias is still being worked out, which is
            // reported as recursion. An invalid type fails without a message from this function.
            if (!obj->type() || is_invalid(obj->type())) {
                if (!obj->type()) error(n->pos, "invalid use of type alias " + std::string(obj->name()) + " in recursive type");
                return;
            }
            x.mode = Mode::TypeExpr;
            x.type = obj->type();
            return;
        case ObjKind::Var: {
            Var* v = static_cast<Var*>(obj);
            // Only globals may need their declaration checked first. A local variable is not
            // declared on demand.
            if (v->is_global()) obj_decl(v);
            add_dep(v);
            // Being assigned does not count as use: in "x = 1" the name is checked with m_in_lhs
            // set and x is not marked.
            if (!m_in_lhs) v->set_used();
            // If the variable belongs to a function other than the one being checked, a function
            // literal is reaching out to it, so it is marked captured. Variables without an entry
            // in m_var_func are left alone.
            auto owner = m_var_func.find(v);
            if (owner != m_var_func.end() && owner->second != m_func) v->set_captured();
            if (!v->type() || is_invalid(v->type())) return;
            x.mode = Mode::Variable;
            x.type = v->type();
            return;
        }
        case ObjKind::Func: {
            Func* f = static_cast<Func*>(obj);
            obj_decl(f);
            add_dep(f);
            if (!f->type()) return;
            x.mode = Mode::Value;
            x.type = f->type();
            // Keeping the function object lets index_expr recognise f[int] as an instantiation,
            // and lets expr reject a generic function used without type arguments.
            x.func = f;
            return;
        }
        case ObjKind::Builtin:
            x.mode = Mode::Builtin;
            x.builtin = static_cast<Builtin*>(obj)->id();
            // A built-in has no ordinary function type. Its id identifies it for the call, and
            // single_value rejects it wherever it is used without one.
            x.type = m_ctx.invalid();
            return;
        case ObjKind::Nil:
            x.mode = Mode::NilValue;
            x.type = m_ctx.basic(BasicKind::UntypedNil);
            return;
        default:
            return;
    }
}

void PackageChecker::basic_lit(Operand& x, const syn::BasicLit* lit) {
    // A literal flagged as bad leaves x failed and produces no message at this point.
    if (lit->bad) return;
    switch (lit->lit_kind) {
        case syn::LitKind::Int:
        case syn::LitKind::Float:
        case syn::LitKind::Imag: {
            constant::LiteralKind k = lit->lit_kind == syn::LitKind::Int     ? constant::LiteralKind::Int
                                      : lit->lit_kind == syn::LitKind::Float ? constant::LiteralKind::Float
                                                                             : constant::LiteralKind::Imag;
            x.val = constant::Value::from_literal(lit->value, k);
            if (x.val.is_unknown()) {
                error(lit->pos, "malformed constant: " + std::string(lit->value));
                return;
            }
            x.mode = Mode::Constant;
            x.type = m_ctx.basic(k == constant::LiteralKind::Int     ? BasicKind::UntypedInt
                                 : k == constant::LiteralKind::Float ? BasicKind::UntypedFloat
                                                                     : BasicKind::UntypedComplex);
            // The value's kind decides, not the form of the literal, because only integer
            // constants are limited by bit length. The mode is taken back to Invalid since it was
            // set before the test.
            if (x.val.kind() == constant::Kind::Int && x.val.bit_len() > kConstPrecision) {
                error(lit->pos, "constant overflow");
                x.mode = Mode::Invalid;
            }
            return;
        }
        case syn::LitKind::Rune: {
            std::int64_t r = 0;
            if (!unquote_rune(lit->value, &r)) return;
            x.mode = Mode::Constant;
            x.type = m_ctx.basic(BasicKind::UntypedRune);
            x.val = constant::Value::make_int64(r);
            return;
        }
        case syn::LitKind::String: {
            std::string s;
            if (!unquote_string(lit->value, &s)) return;
            x.mode = Mode::Constant;
            x.type = m_ctx.basic(BasicKind::UntypedString);
            x.val = constant::Value::make_string(std::move(s));
            return;
        }
    }
}

void PackageChecker::func_lit(Operand& x, const syn::FuncLit* lit) {
    // The new scope has the current one as its parent, which is how the body finds variables of
    // the enclosing function. func_type receives this scope along with the lists for parameters
    // and results, and it has to run before func_body, which takes all of them.
    Scope* s = m_ctx.new_scope(m_scope, Scope::Kind::Func);
    m_info->scopes[lit->type] = s;
    Scope* saved = m_scope;
    m_scope = s;
    std::vector<Var*> params, results;
    const Signature* sig = func_type(lit->type, s, &params, &results);
    if (lit->body) func_body(nullptr, lit->type, sig, params, results, lit->body, s);
    // Code after the literal must again resolve names in the enclosing scope, so m_scope is put
    // back before returning.
    m_scope = saved;
    x.mode = Mode::Value;
    x.type = sig;
}

// ---- composite literals ---------------------------------------------------

void PackageChecker::composite_lit(Operand& x, const syn::CompositeLit* lit, const Type* hint) {
    // t is the type the literal has as an expression, and base is the type whose shape its
    // elements are checked against. They differ for an elided pointer: in []*P{{1, 2}} the inner
    // literal has hint *P, so t is *P and base is P.
    const Type* t = nullptr;
    const Type* base = nullptr;
    if (lit->type) {
        if (auto* at = syn::as<syn::ArrayType>(lit->type); at && !at->len) {
            // [...]T{...}: the length is the largest index plus one.
            const Type* el = var_type(at->elem);
            // Traced for [...]int{5: 1, 2}: the key sets idx to 5, counting the element makes it
            // 6, and the next element makes it 7, so the length is 7. The maximum is kept
            // separately because a later key may go back to a smaller index.
            std::int64_t max = 0, idx = 0;
            for (const syn::Expr* el_e : lit->elems) {
                if (auto* kv = syn::as<syn::KeyValueExpr>(el_e)) {
                    std::int64_t k = 0;
                    // The bound of -1 says that no length is known yet. The keys are checked a
                    // second time below, against the finished length.
                    if (index_value(kv->key, -1, &k)) idx = k;
                }
                idx++;
                if (idx > max) max = idx;
            }
            if (is_invalid(el)) {
                use_exprs(lit->elems);
                return;
            }
            t = m_ctx.array(max, el);
            record_type(lit->type, t);
        } else {
            t = type_expr(lit->type);
        }
        base = t;
    } else if (hint) {
        t = hint;
        base = hint;
        // &T elided in an element of pointer type: {…} means &T{…}.
        if (const Pointer* p = core_type(hint) ? core_type(hint)->as<Pointer>() : nullptr) base = p->elem();
    } else {
        error(lit->pos, "missing type in composite literal");
        for (const syn::Expr* el : lit->elems) {
            Operand v;
            // Only the value of a keyed element is visited. Without a type the key could be a
            // field name, and checking it as an expression could report an undefined name.
            if (auto* kv = syn::as<syn::KeyValueExpr>(el)) el = kv->value;
            raw_expr(v, el, nullptr);
        }
        return;
    }
    if (is_invalid(t)) {
        use_exprs(lit->elems);
        return;
    }
    const Type* u = core_type(base);
    if (!u) {
        error(lit->pos, "invalid composite literal type " + type_string(base));
        use_exprs(lit->elems);
        return;
    }
    switch (u->kind()) {
        case TypeKind::Struct: {
            const Struct* st = u->as<Struct>();
            // T{} is the zero value and is valid for any number of fields, so the "too few values"
            // test must not be reached for it.
            if (lit->elems.empty()) break;
            // The first element decides whether the literal is keyed or positional. Elements of
            // the other form are then reported one by one, and their values are still checked.
            if (syn::as<syn::KeyValueExpr>(lit->elems[0])) {
                std::vector<bool> seen(st->num_fields(), false);
                for (const syn::Expr* el : lit->elems) {
                    auto* kv = syn::as<syn::KeyValueExpr>(el);
                    if (!kv) {
                        error(syn::start_pos(el), "mixture of field:value and value elements in struct literal");
                        Operand v;
                        expr(v, el);
                        continue;
                    }
                    auto* key = syn::as<syn::Name>(kv->key);
                    if (!key) {
                        error(syn::start_pos(kv->key), "invalid field name " + expr_str(kv->key) + " in struct literal");
                        Operand v;
                        expr(v, kv->value);
                        continue;
                    }
                    int idx = -1;
                    // The blank name matches no field, since a blank field cannot be set. m_pkg
                    // takes part in the comparison because an unexported name is tied to its
                    // package.
                    for (std::size_t i = 0; i < st->num_fields(); i++)
                        if (key->value != "_" && st->field(i)->same_id(key->value, m_pkg)) idx = static_cast<int>(i);
                    if (idx < 0) {
                        error(key->pos, "unknown field " + std::string(key->value) + " in struct literal of type " +
                                            type_string(base));
                        Operand v;
                        expr(v, kv->value);
                        continue;
                    }
                    Var* f = st->field(idx);
                    // Recording the key as a use of the field is what connects the name in the
                    // literal with the field's declaration. It happens before the duplicate test,
                    // so a repeated key is recorded too.
                    record_use(key, f);
                    if (seen[idx]) {
                        error(key->pos, "duplicate field name " + std::string(key->value) + " in struct literal");
                        continue;
                    }
                    seen[idx] = true;
                    Operand v;
                    expr(v, kv->value);  // no type elision for struct fields
                    assignment(v, f->type(), "struct literal");
                }
            } else {
                std::size_t i = 0;
                for (const syn::Expr* el : lit->elems) {
                    if (auto* kv = syn::as<syn::KeyValueExpr>(el)) {
                        error(syn::start_pos(kv), "mixture of field:value and value elements in struct literal");
                        Operand v;
                        expr(v, kv->value);
                        // The misplaced element still uses up a position, so the values after it
                        // stay lined up with their fields and the count at the end remains
                        // correct.
                        i++;
                        continue;
                    }
                    Operand v;
                    const Type* ft = i < st->num_fields() ? st->field(i)->type() : nullptr;
                    // The value is checked before the position, so that names in a surplus value
                    // are still marked as used. The first surplus value ends the loop; i is then
                    // smaller than the element count or not below the field count, which keeps
                    // "too few values" from being reported as well.
                    expr(v, el);  // no type elision for struct fields
                    if (i >= st->num_fields()) {
                        error(syn::start_pos(el), "too many values in struct literal of type " + type_string(base));
                        break;
                    }
                    Var* f = st->field(i);
                    // A positional literal would set fields that the other package keeps
                    // unexported. The value is still checked against the field's type after this
                    // error.
                    if (!f->exported() && f->pkg() != m_pkg) {
                        error(syn::start_pos(el), "implicit assignment to unexported field " + std::string(f->name()) +
                                                      " in struct literal of type " + type_string(base));
                    }
                    assignment(v, ft, "struct literal");
                    i++;
                }
                if (i < st->num_fields() && i == lit->elems.size())
                    error(lit->rbrace, "too few values in struct literal of type " + type_string(base));
            }
            break;
        }
        case TypeKind::Array:
        case TypeKind::Slice: {
            const Type* el = u->kind() == TypeKind::Array ? u->as<Array>()->elem() : u->as<Slice>()->elem();
            std::int64_t len = u->kind() == TypeKind::Array ? u->as<Array>()->len() : -1;
            // idx is the index of the next element without a key. For [3]int{2: 1, 5} the key sets
            // it to 2, the 5 then lands on index 3, and the error says that 3 is out of bounds (>=
            // 3). A slice has len -1, so this test does not apply to it.
            std::int64_t idx = 0;
            std::set<std::int64_t> seen;
            for (const syn::Expr* e : lit->elems) {
                const syn::Expr* ve = e;
                bool valid_index = true;
                if (auto* kv = syn::as<syn::KeyValueExpr>(e)) {
                    std::int64_t k = 0;
                    // Here the key must be constant, because the position of each element has to
                    // be known while checking. A bad key only switches off the duplicate test for
                    // its element; the value is checked in any case.
                    if (index_value(kv->key, len, &k, true)) {
                        idx = k;
                    } else {
                        valid_index = false;
                    }
                    ve = kv->value;
                } else if (len >= 0 && idx >= len) {
                    error(syn::start_pos(e), "index " + std::to_string(idx) + " is out of bounds (>= " +
                                                 std::to_string(len) + ")");
                    valid_index = false;
                }
                // Positions can collide without two equal keys: in []int{1, 0: 2} the first
                // element takes index 0 and the key then names it again.
                if (valid_index && !seen.insert(idx).second)
                    error(syn::start_pos(e), "duplicate index " + std::to_string(idx) + " in array or slice literal");
                Operand v;
                // Passing the element type as hint is what permits {…} without a type inside the
                // literal.
                expr(v, ve, el);
                assignment(v, el, "array or slice literal");
                idx++;
            }
            break;
        }
        case TypeKind::Map: {
            const Map* m = u->as<Map>();
            // Only constant keys are collected, since other keys are not known until run time.
            // Type, constant kind and value must all agree for a duplicate. Every new constant key
            // is compared with those before it until a match is found, so the work grows
            // quadratically for large literals with distinct keys.
            std::vector<std::pair<constant::Value, const Type*>> keys;
            for (const syn::Expr* e : lit->elems) {
                auto* kv = syn::as<syn::KeyValueExpr>(e);
                if (!kv) {
                    error(syn::start_pos(e), "missing key in map literal");
                    Operand v;
                    expr(v, e);
                    continue;
                }
                Operand k;
                // The hint allows an elided composite literal as a key, in the same way as for the
                // value. The duplicate test comes after assignment, so it works on the key as
                // converted for the map.
                expr(k, kv->key, m->key());
                assignment(k, m->key(), "map literal");
                if (k.mode == Mode::Constant) {
                    for (const auto& [seen, seen_type] : keys)
                        if (seen_type == k.type && seen.kind() == k.val.kind() &&
                            constant::compare(seen, constant::Op::Eql, k.val)) {
                            error(syn::start_pos(kv->key), "duplicate key " + expr_str(kv->key) + " in map literal");
                            break;
                        }
                    keys.emplace_back(k.val, k.type);
                }
                Operand v;
                expr(v, kv->value, m->elem());
                assignment(v, m->elem(), "map literal");
            }
            break;
        }
        default:
            error(lit->pos, "invalid composite literal type " + type_string(base));
            use_exprs(lit->elems);
            return;
    }
    // A composite literal is a plain value and not addressable. Taking its address with & is a
    // special case that unary handles itself.
    x.mode = Mode::Value;
    x.type = t;
}

// ---- selectors --------------------------------------------------------------

void PackageChecker::selector(Operand& x, const syn::SelectorExpr* e) {
    std::string_view sel = e->sel->value;
    // A qualified identifier pkg.Name.
    if (auto* n = syn::as<syn::Name>(e->x)) {
        // This has to come before the operand is checked as an expression, because ident rejects a
        // bare package name. The scope lookup respects shadowing: if a local variable has the
        // package's name, the lookup finds the variable and the ordinary path below is taken.
        Object* obj = m_scope ? m_scope->lookup(n->value) : nullptr;
        if (PkgName* pn = obj ? obj->as<PkgName>() : nullptr) {
            pn->set_used();
            record_use(n, pn);
            Package* imp = pn->imported();
            if (imp && imp->is_host() && !imp->complete()) {
                // A host package named without an import declaration is
                // filled on its first use.
                syn::Diagnostics ignored;
                if (Package* p = m_owner.import_package(imp->path(), ignored)) imp = p;
            }
            Object* m = imp ? imp->scope()->lookup_local(sel) : nullptr;
            x.expr = e;
            if (!m || (!m->exported() && imp != m_pkg)) {
                if (m && !m->exported()) {
                    error(e->sel->pos, "name " + std::string(sel) + " not exported by package " + imp->name());
                } else if (imp && imp->complete()) {
                    // (A package that failed to import is incomplete: its
                    // uses are follow-on errors and not reported.)
                    error(e->sel->pos, "undefined: " + std::string(n->value) + "." + std::string(sel));
                }
                return;
            }
            record_use(e->sel, m);
            // A qualified name has no receiver. The entry still lets users of the selections map
            // tell pkg.Name from a field or method access.
            SelectionInfo si;
            si.kind = SelectionInfo::Kind::Qualified;
            si.sel.obj = m;
            m_info->selections[e] = si;
            switch (m->kind()) {
                case ObjKind::Const:
                    // A constant with an invalid type leaves x failed without another message at
                    // the place of use.
                    if (is_invalid(m->type())) return;
                    x.mode = Mode::Constant;
                    x.type = m->type();
                    x.val = static_cast<Const*>(m)->value();
                    return;
                case ObjKind::TypeName:
                    if (!m->type() || is_invalid(m->type())) return;
                    x.mode = Mode::TypeExpr;
                    x.type = m->type();
                    return;
                case ObjKind::Var:
                    x.mode = Mode::Variable;
                    x.type = m->type();
                    return;
                case ObjKind::Func:
                    x.mode = Mode::Value;
                    x.type = m->type();
                    x.func = static_cast<Func*>(m);
                    return;
                case ObjKind::Builtin:
                    x.mode = Mode::Builtin;
                    x.builtin = static_cast<Builtin*>(m)->id();
                    x.type = m_ctx.invalid();
                    return;
                default:
                    return;
            }
        }
    }
    // The left side can be a value or a type, so both are accepted here, and the mode afterwards
    // separates x.f from the method expression T.M.
    expr_or_type(x, e->x);
    if (x.invalid()) {
        x.expr = e;
        return;
    }
    if (x.mode == Mode::TypeExpr) {
        // A method expression T.M: a function taking the receiver first.
        const Type* t = x.type;
        Selection s = lookup_field_or_method(m_ctx, t, sel, m_pkg);
        x.expr = e;
        // A field cannot be selected from a type, so anything other than a method is an error,
        // including an ambiguous match.
        if (s.kind != Selection::Kind::Method) {
            error(e->sel->pos, expr_str(e) + " undefined (type " + type_string(t) + " has no method " + std::string(sel) + ")");
            x.mode = Mode::Invalid;
            return;
        }
        Func* m = static_cast<Func*>(s.obj);
        // The method's type may be missing until its declaration has been checked. The declaration
        // belongs to the origin, which is also the object the dependency is recorded on.
        if (!m->type()) obj_decl(const_cast<Func*>(m->origin()));
        add_dep(const_cast<Func*>(m->origin()));
        // The method set of T does not include methods with pointer receivers, so T.M fails here
        // while (*T).M works. Interfaces are exempt because their methods have no such receiver
        // distinction.
        if (s.needs_pointer && t->kind() != TypeKind::Pointer && !is_interface(t)) {
            error(e->sel->pos, "invalid method expression " + expr_str(e) + " (needs pointer receiver (*" +
                                   type_string(t) + ")." + std::string(sel) + ")");
            x.mode = Mode::Invalid;
            return;
        }
        const Signature* ms = m->signature();
        if (!ms) {
            x.mode = Mode::Invalid;
            return;
        }
        // For a method Add(n int) int on T, the expression T.Add has the type func(T, int) int.
        // The receiver type is the one written, so (*T).Add takes a *T. The variadic flag carries
        // over because the last parameter stays last.
        std::vector<const Type*> params{t};
        for (const Type* p : ms->params()->types()) params.push_back(p);
        x.mode = Mode::Value;
        x.type = m_ctx.signature(m_ctx.tuple(params), ms->results(), ms->variadic());
        // The result is a newly built signature and no longer the declared function, so x.func is
        // cleared.
        x.func = nullptr;
        record_use(e->sel, m);
        SelectionInfo si;
        si.kind = SelectionInfo::Kind::MethodExpr;
        si.sel = s;
        si.recv = t;
        m_info->selections[e] = si;
        return;
    }
    single_value(x);
    if (x.invalid()) {
        x.expr = e;
        return;
    }
    if (x.is_nil()) {
        error(syn::start_pos(e), "use of untyped nil in selector expression");
        x.mode = Mode::Invalid;
        x.expr = e;
        return;
    }
    const Type* t = x.type;
    Selection s = lookup_field_or_method(m_ctx, t, sel, m_pkg);
    if (s.kind == Selection::Kind::NotFound || s.kind == Selection::Kind::Ambiguous) {
        std::string why;
        if (s.kind == Selection::Kind::Ambiguous) {
            error(e->sel->pos, "ambiguous selector " + expr_str(e));
        } else {
            const Type* pt = t->as<Pointer>() ? t->as<Pointer>()->elem() : nullptr;
            // Methods cannot be reached through a pointer to an interface. This is a common
            // mistake, so it gets its own explanation instead of "no field or method".
            if (pt && is_interface(pt) && !is_type_param(pt)) {
                why = "type " + type_string(t) + " is pointer to interface, not interface";
            } else if (Selection hidden = [&] {
                           // An unexported member of another package's type.
                           const Type* b = t->as<Pointer>() ? t->as<Pointer>()->elem() : t;
                           // The lookup is repeated as if from the package that defines the type.
                           // If it succeeds there, the member exists and is merely not visible,
                           // which makes a better message. Exported names are skipped, since
                           // visibility cannot be the reason they were not found.
                           const Named* bn = b->as<Named>();
                           if (!bn || !bn->obj() || !bn->obj()->pkg() || bn->obj()->pkg() == m_pkg || is_exported(sel))
                               return Selection{};
                           return lookup_field_or_method(m_ctx, t, sel, bn->obj()->pkg());
                       }();
                       hidden.kind == Selection::Kind::Field || hidden.kind == Selection::Kind::Method) {
                why = std::string("cannot refer to unexported ") +
                      (hidden.kind == Selection::Kind::Field ? "field " : "method ") + std::string(sel);
            } else {
                why = "type " + type_string(t) + " has no field or method " + std::string(sel);
                // A differently capitalised member hints at a typo.
                std::string alt(sel);
                // Only the first letter is flipped: for x.len a member Len is suggested, but for
                // x.readall a member ReadAll is not found.
                if (!alt.empty()) alt[0] = std::isupper(static_cast<unsigned char>(alt[0]))
                                               ? static_cast<char>(std::tolower(static_cast<unsigned char>(alt[0])))
                                               : static_cast<char>(std::toupper(static_cast<unsigned char>(alt[0])));
                Selection s2 = lookup_field_or_method(m_ctx, t, alt, m_pkg);
                if (s2.kind == Selection::Kind::Field) why += ", but does have field " + alt;
                else if (s2.kind == Selection::Kind::Method) why += ", but does have method " + alt;
            }
            error(e->sel->pos, expr_str(e) + " undefined (" + why + ")");
        }
        x.mode = Mode::Invalid;
        x.expr = e;
        return;
    }
    // From here on the lookup has succeeded, with either a field or a method. The selection itself
    // is stored at the end, so an operand rejected below leaves no entry in the map.
    record_use(e->sel, s.obj);
    SelectionInfo si;
    si.sel = s;
    si.recv = t;
    if (s.kind == Selection::Kind::Field) {
        si.kind = SelectionInfo::Kind::FieldVal;
        // A field is addressable if its struct is, or if a pointer lies on the way to it. With f
        // returning a struct, f().x is only a value; with f returning a pointer to one, f().x is a
        // variable.
        if (x.mode == Mode::Variable || s.indirect || t->kind() == TypeKind::Pointer) x.mode = Mode::Variable;
        else x.mode = Mode::Value;
        x.type = s.obj->type();
    } else {
        si.kind = SelectionInfo::Kind::MethodVal;
        Func* m = static_cast<Func*>(s.obj);
        if (!m->type()) obj_decl(const_cast<Func*>(m->origin()));
        add_dep(const_cast<Func*>(m->origin()));
        // Calling a pointer method on a non-pointer takes the operand's address implicitly, which
        // needs a variable. A composite literal T{} or a map element m[k] therefore cannot be used
        // this way.
        if (s.needs_pointer && t->kind() != TypeKind::Pointer) {
            if (x.mode != Mode::Variable) {
                error(e->sel->pos, "cannot call pointer method " + std::string(sel) + " on " + type_string(t));
                x.mode = Mode::Invalid;
                x.expr = e;
                return;
            }
            // The method takes the operand's address.
            mark_address_taken(e->x);
        }
        x.mode = Mode::Value;
        x.type = m->type() ? m->type() : m_ctx.invalid();
        // A method value has its receiver bound, so expr and index_expr must not treat it as a
        // declared function that may still need type arguments.
        x.func = nullptr;
    }
    m_info->selections[e] = si;
    x.expr = e;
}

// ---- index, slice, assertion ---------------------------------------------

bool PackageChecker::index_value(const syn::Expr* e, std::int64_t max, std::int64_t* out, bool require_const) {
    // max is an exclusive upper bound, and a negative one means that no bound is known. On success
    // *out holds the constant index, or -1 if the index is not constant. Most errors are reported
    // here, so callers need the result only when they use the value.
    Operand x;
    expr(x, e);
    if (x.invalid()) return false;
    // An untyped constant is accepted if it is representable as an int: 2.0 works as the index 2,
    // and 1.5 does not. Typed indices of other integer types are allowed by the test that follows.
    convert_untyped(x, m_ctx.basic(BasicKind::Int));
    if (x.invalid()) return false;
    if (!all_integer(x.type)) {
        error(syn::start_pos(e), "invalid argument: index " + operand_string(x) + " must be integer");
        return false;
    }
    if (x.mode != Mode::Constant) {
        if (require_const) {
            error(syn::start_pos(e), "index " + expr_str(e) + " must be integer constant");
            return false;
        }
        *out = -1;
        // False is returned here without any error when a bound exists. A caller must therefore
        // read false as "no usable constant", not as "an error was reported"; slice_expr then
        // leaves the bound out of its order check.
        return max < 0;  // non-constant indices are fine where no bound is known at compile time
    }
    auto v = x.val.int64_val();
    // The value is absent when it does not fit 64 bits. Its sign then tells a huge negative index
    // from a huge positive one, so that the right message is chosen.
    if (!v || *v < 0) {
        if (x.val.sign() < 0)
            error(syn::start_pos(e), "invalid argument: index " + operand_string(x) + " must not be negative");
        else
            error(syn::start_pos(e), "invalid argument: index " + operand_string(x) + " overflows int");
        return false;
    }
    // With max 3 the valid indices are 0, 1 and 2. slice_expr passes the length plus one because a
    // slice bound may equal the length.
    if (max >= 0 && *v >= max) {
        error(syn::start_pos(e), "invalid argument: index " + expr_str(e) + " out of bounds [0:" + std::to_string(max) + "]");
        return false;
    }
    *out = *v;
    return true;
}

void PackageChecker::index_expr(Operand& x, const syn::IndexExpr* e, const Type* hint) {
    (void)hint;
    // The bracket syntax covers generic types, generic functions and indexing, and the kind of the
    // operand decides between them in that order. Both generic cases must come before the test for
    // a single index, since T[int, string] has two arguments.
    expr_or_type(x, e->x);
    if (x.invalid()) {
        // The indices are still visited, so that variables appearing only there count as used.
        use_exprs(e->indices);
        x.expr = e;
        return;
    }
    if (x.mode == Mode::TypeExpr) {
        const Type* t = instantiate_type(e, x.type, e->indices);
        x.expr = e;
        if (is_invalid(t)) {
            x.mode = Mode::Invalid;
            return;
        }
        x.type = t;
        return;
    }
    if (x.func && !x.func->type_params().empty()) {
        // func_instance gets the whole index expression and its type arguments, and updates x
        // itself. Only the expression pointer is set again here.
        func_instance(x, e, e->indices);
        x.expr = e;
        return;
    }
    single_value(x);
    if (x.invalid()) {
        use_exprs(e->indices);
        x.expr = e;
        return;
    }
    if (e->indices.size() != 1) {
        // The error points at the first surplus index, or at the whole expression if there is no
        // index at all.
        error(syn::start_pos(e->indices.empty() ? static_cast<const syn::Expr*>(e) : e->indices[1]),
              "invalid operation: more than one index");
        x.mode = Mode::Invalid;
        x.expr = e;
        return;
    }
    const syn::Expr* index = e->indices[0];
    const Type* ct = shape_type(x.type);
    if (!ct && is_type_param(x.type)) {
        // All types of the set must be indexable alike; take the first term.
        const Interface* c = x.type->as<TypeParam>()->constraint();
        if (c && !c->terms().empty()) ct = c->terms()[0].type->underlying();
    }
    // Only the checks and errors of index_value matter in this function, so the index value it
    // stores goes unread.
    std::int64_t dummy = 0;
    if (ct && is_string(ct)) {
        std::int64_t len = -1;
        // The length is known only for a constant string, and it counts bytes. "abc"[5] is checked
        // against 3 and reported, while for a string variable the check is left to run time.
        if (x.mode == Mode::Constant) len = static_cast<std::int64_t>(x.val.string_val().size());
        index_value(index, len, &dummy);
        // Even for a constant string the result is a non-constant byte. It is not a variable
        // either, since strings are immutable, so s[0] can neither be assigned nor have its
        // address taken.
        x.mode = Mode::Value;
        x.type = m_ctx.basic(BasicKind::Uint8);
        x.expr = e;
        return;
    }
    if (ct) {
        switch (ct->kind()) {
            case TypeKind::Array:
                index_value(index, ct->as<Array>()->len(), &dummy);
                // An array element is addressable only if the array is. Any other mode becomes
                // Value, so the array obtained from a map element or a call gives elements that
                // cannot be assigned.
                if (x.mode != Mode::Variable) x.mode = Mode::Value;
                x.type = ct->as<Array>()->elem();
                x.expr = e;
                return;
            case TypeKind::Pointer:
                // A pointer to an array is dereferenced implicitly. The element lies behind the
                // pointer and is a variable however the pointer was obtained.
                if (const Array* a = ct->as<Pointer>()->elem()->underlying()
                                         ? ct->as<Pointer>()->elem()->underlying()->as<Array>()
                                         : nullptr) {
                    index_value(index, a->len(), &dummy);
                    x.mode = Mode::Variable;
                    x.type = a->elem();
                    x.expr = e;
                    return;
                }
                break;
            case TypeKind::Slice:
                index_value(index, -1, &dummy);
                // Slice elements live in the backing array, so they are variables even when the
                // slice itself is a temporary.
                x.mode = Mode::Variable;
                x.type = ct->as<Slice>()->elem();
                x.expr = e;
                return;
            case TypeKind::Map: {
                Operand k;
                expr(k, index, ct->as<Map>()->key());
                assignment(k, ct->as<Map>()->key(), "map index");
                // A map element has a mode of its own because it is not an ordinary variable: the
                // tests in unary and selector require Variable, so &m[k] and a pointer method on
                // m[k] are refused.
                x.mode = Mode::MapIndex;
                x.type = ct->as<Map>()->elem();
                x.expr = e;
                return;
            }
            default:
                break;
        }
    }
    Operand y = x;
    error(syn::start_pos(e->x), "invalid operation: cannot index " + operand_string(y));
    use_exprs(e->indices);
    x.mode = Mode::Invalid;
    x.expr = e;
}

void PackageChecker::slice_expr(Operand& x, const syn::SliceExpr* e) {
    expr(x, e->x);
    if (x.invalid()) {
        // With the operand failed, the bounds are checked only for their own errors and to mark
        // their variables as used. Omitted bounds are null.
        for (const syn::Expr* i : e->index)
            if (i) {
                Operand y;
                expr(y, i);
            }
        x.expr = e;
        return;
    }
    const Type* ct = core_type(x.type);
    // -1 means the length is not known while checking, which is the case for slices and for
    // strings that are not constant.
    std::int64_t length = -1;
    const Type* result = nullptr;
    if (ct && is_string(ct)) {
        // The third index sets the capacity of the result, and a string has none.
        if (e->full) {
            error(syn::start_pos(e), "invalid operation: 3-index slice of string");
            x.mode = Mode::Invalid;
            x.expr = e;
            return;
        }
        if (x.mode == Mode::Constant) length = static_cast<std::int64_t>(x.val.string_val().size());
        // Slicing an untyped constant string gives a value of type string, since the result is no
        // longer constant. A named string type is kept.
        result = is_untyped(x.type) ? m_ctx.basic(BasicKind::String) : x.type;
    } else if (ct && ct->kind() == TypeKind::Array) {
        // The result shares the array's storage, so the array must be a variable; an array
        // returned by a call cannot be sliced directly.
        if (x.mode != Mode::Variable) {
            error(syn::start_pos(e), "invalid operation: " + expr_str(e->x) + " (slice of unaddressable value)");
            x.mode = Mode::Invalid;
            x.expr = e;
            return;
        }
        length = ct->as<Array>()->len();
        result = m_ctx.slice(ct->as<Array>()->elem());
        mark_address_taken(e->x);  // the slice points into the array
    } else if (ct && ct->kind() == TypeKind::Pointer && ct->as<Pointer>()->elem()->underlying() &&
               ct->as<Pointer>()->elem()->underlying()->kind() == TypeKind::Array) {
        // The array lies behind a pointer here, so the operand need not be addressable and no
        // variable is marked as having its address taken.
        const Array* a = ct->as<Pointer>()->elem()->underlying()->as<Array>();
        length = a->len();
        result = m_ctx.slice(a->elem());
    } else if (ct && ct->kind() == TypeKind::Slice) {
        result = x.type;
    } else {
        error(syn::start_pos(e), "cannot slice " + operand_string(x));
        x.mode = Mode::Invalid;
        x.expr = e;
        return;
    }
    if (e->full && (!e->index[1] || !e->index[2])) {
        error(syn::start_pos(e), "middle index required in 3-index slice");
    }
    // An entry stays -1 if the bound is omitted, not constant or faulty, and the order check below
    // skips it.
    std::int64_t vals[3] = {-1, -1, -1};
    for (int i = 0; i < 3; i++) {
        if (!e->index[i]) continue;
        // For a [4]int the limit passed is 5, so a[4:] is accepted and a[5:] is reported.
        std::int64_t v = -1;
        // Slice bounds may equal the length.
        if (index_value(e->index[i], length >= 0 ? length + 1 : -1, &v)) vals[i] = v;
    }
    // All pairs are compared, not just neighbours: in s[3:n:2] the middle bound is unknown, yet 3
    // and 2 already contradict each other. The first bad pair ends both loops, so one expression
    // gives at most one such error.
    for (int i = 0; i < 3; i++)
        for (int j = i + 1; j < 3; j++)
            if (vals[i] >= 0 && vals[j] >= 0 && vals[i] > vals[j]) {
                error(syn::start_pos(e->index[j]), "invalid slice indices: " + std::to_string(vals[j]) + " < " +
                                                       std::to_string(vals[i]));
                i = j = 3;
            }
    x.mode = Mode::Value;
    x.type = result;
    x.expr = e;
}

void PackageChecker::assert_expr(Operand& x, const syn::AssertExpr* e) {
    expr(x, e->x);
    // The type is checked even if the operand failed, so that errors on both sides are reported in
    // one run.
    const Type* t = type_expr(e->type);
    x.expr = e;
    if (x.invalid() || is_invalid(t)) {
        x.mode = Mode::Invalid;
        return;
    }
    // This comes before the interface test because a type parameter may also satisfy is_interface,
    // which is why match_types pairs the two tests as well.
    if (is_type_param(x.type)) {
        error(syn::start_pos(e->x), "invalid operation: cannot use type assertion on type parameter value " +
                                        operand_string(x));
        x.mode = Mode::Invalid;
        return;
    }
    if (!is_interface(x.type)) {
        Operand y = x;
        y.expr = e->x;
        error(syn::start_pos(e->x), "invalid operation: " + operand_string(y) + " is not an interface");
        x.mode = Mode::Invalid;
        return;
    }
    // A concrete type must implement the operand's interface, or the assertion could never
    // succeed. For an interface target no such conclusion is drawn, since the dynamic type may
    // implement both.
    if (!is_interface(t) && !is_type_param(t)) {
        std::string cause = missing_method_cause(m_ctx, t, x.type->underlying()->as<Interface>(), m_pkg);
        if (!cause.empty()) {
            error(syn::start_pos(e->type), "impossible type assertion: " + expr_str(e) + "\n\t" + type_string(t) +
                                               " does not implement " + type_string(x.type) + " " + cause);
            x.mode = Mode::Invalid;
            return;
        }
    }
    // This mode marks an expression that yields one value but may also supply a second, boolean
    // result. Receiving from a channel in unary uses it too.
    x.mode = Mode::CommaOk;
    x.type = t;
}

// ---- operators --------------------------------------------------------------

bool PackageChecker::overflow(Operand& x, syn::Pos pos) {
    // Returns false only after reporting an error and making x Invalid. Operands that are not
    // constant pass untouched.
    if (x.mode != Mode::Constant) return true;
    if (x.val.is_unknown()) {
        error(pos, "constant result is not representable");
        x.mode = Mode::Invalid;
        return false;
    }
    if (!is_untyped(x.type)) {
        const Basic* b = x.type->underlying() ? x.type->underlying()->as<Basic>() : nullptr;
        if (!b) return true;
        constant::Value r;
        int code = 0;
        // A typed constant must fit its type after every operation: uint8(200) + 100 gives 300 and
        // is reported. The code separates a lost fraction (1) from a value out of range (2) for
        // the message. On success x takes the value that representable produced.
        if (!representable(x, b, &r, &code)) {
            std::string msg = operand_string(x) + (code == 1 ? " truncated to " : code == 2 ? " overflows " : " cannot convert to type ") +
                              type_string(x.type);
            if (code != 1 && code != 2) msg = "cannot convert " + operand_string(x) + " to type " + type_string(x.type);
            error(pos, msg);
            x.mode = Mode::Invalid;
            return false;
        }
        x.val = r;
        return true;
    }
    // Untyped integers have no type to overflow, so their size is limited instead: 1 << 512 needs
    // 513 bits and gives "constant shift overflow".
    if (x.val.kind() == constant::Kind::Int && x.val.bit_len() > kConstPrecision) {
        std::string op;
        // The operation is named from x.expr, so callers must point x.expr at the whole expression
        // before calling. shift, binary and unary all do this.
        if (auto* b = syn::as<syn::BinaryExpr>(x.expr)) {
            switch (b->op) {
                case syn::Token::Add: op = "addition "; break;
                case syn::Token::Sub: op = "subtraction "; break;
                case syn::Token::Mul: op = "multiplication "; break;
                case syn::Token::Shl: op = "shift "; break;
                default: break;
            }
        }
        error(pos, "constant " + op + "overflow");
        x.mode = Mode::Invalid;
        return false;
    }
    return true;
}

void PackageChecker::unary(Operand& x, const syn::UnaryExpr* e, const Type* hint) {
    // Address-of comes first because &T{} is allowed although a composite literal is not a
    // variable. Parentheses are skipped, so &(T{}) takes the same path.
    if (e->op == syn::Token::And) {
        const syn::Expr* inner = e->x;
        while (auto* p = syn::as<syn::ParenExpr>(inner)) inner = p->x;
        if (auto* cl = syn::as<syn::CompositeLit>(inner)) {
            const Type* h = nullptr;
            if (hint) {
                const Type* ch = core_type(hint);
                if (const Pointer* p = ch ? ch->as<Pointer>() : nullptr) h = p->elem();
            }
            composite_lit(x, cl, h);
            // composite_lit is called directly here to pass on the pointee of the hint. That
            // bypasses raw_expr, so the literal's entry has to be written by hand, before x turns
            // into the pointer.
            record(inner, x);
            x.expr = e;
            if (!x.invalid()) {
                x.mode = Mode::Value;
                x.type = m_ctx.pointer(x.type);
            }
            return;
        }
        expr(x, e->x);
        x.expr = e;
        if (x.invalid()) return;
        // Map elements, constants, call results and other plain values all fail this test.
        if (x.mode != Mode::Variable) {
            Operand y = x;
            y.expr = e->x;
            error(syn::start_pos(e->x), "invalid operation: cannot take address of " + operand_string(y));
            x.mode = Mode::Invalid;
            return;
        }
        // This depends on the selections and uses stored while the operand was checked, so it must
        // follow the call to expr.
        mark_address_taken(inner);
        x.mode = Mode::Value;
        x.type = m_ctx.pointer(x.type);
        return;
    }
    if (e->op == syn::Token::Arrow) {
        expr(x, e->x);
        x.expr = e;
        if (x.invalid()) return;
        const Type* ct = core_type(x.type);
        const Chan* c = ct ? ct->as<Chan>() : nullptr;
        Operand y = x;
        y.expr = e->x;
        if (!c) {
            error(syn::start_pos(e->x), "invalid operation: cannot receive from non-channel " + operand_string(y));
            x.mode = Mode::Invalid;
            return;
        }
        // Receiving needs a channel that is bidirectional or receive-only. The direction belongs
        // to the type, so this is known without running the program.
        if (c->dir() == ChanDir::Send) {
            error(syn::start_pos(e->x), "invalid operation: cannot receive from send-only channel " + operand_string(y));
            x.mode = Mode::Invalid;
            return;
        }
        x.mode = Mode::CommaOk;
        x.type = c->elem();
        return;
    }
    if (e->op == syn::Token::Tilde) {
        error(syn::start_pos(e), "cannot use ~ outside of interface or type constraint");
        // The operand is still checked for its own errors before the whole expression is made
        // Invalid.
        expr(x, e->x);
        x.mode = Mode::Invalid;
        return;
    }
    expr(x, e->x);
    x.expr = e;
    if (x.invalid()) return;
    // Each operator names the class of types it accepts, and an operator that is not listed keeps
    // ok false. For a type parameter the predicates demand that every term of its constraint
    // qualifies.
    bool ok = false;
    switch (e->op) {
        case syn::Token::Add:
        case syn::Token::Sub:
            ok = all_numeric(x.type);
            break;
        case syn::Token::Xor:
            ok = all_integer(x.type);
            break;
        case syn::Token::Not:
            ok = all_boolean(x.type);
            break;
        default:
            break;
    }
    if (!ok) {
        Operand y = x;
        y.expr = e->x;
        error(syn::start_pos(e->x), "invalid operation: operator " + std::string(syn::token_text(e->op)) +
                                        " not defined on " + operand_string(y));
        x.mode = Mode::Invalid;
        return;
    }
    if (x.mode == Mode::Constant) {
        // Complementing an unsigned constant needs the width of its type. ^uint8(1) with 8 bits
        // gives 254; without a width it would give -2, which no unsigned type can hold. Signed and
        // untyped operands keep 0, so ^1 is -2.
        unsigned prec = 0;
        if (e->op == syn::Token::Xor && is_unsigned(x.type) && !is_untyped(x.type)) {
            std::int64_t sz = 8;
            switch (x.type->underlying()->as<Basic>()->basic_kind()) {
                case BasicKind::Uint8: sz = 1; break;
                case BasicKind::Uint16: sz = 2; break;
                case BasicKind::Uint32: sz = 4; break;
                // The remaining unsigned types are all treated as 64 bits wide.
                default: sz = 8; break;
            }
            prec = static_cast<unsigned>(sz * 8);
        }
        // Not stands for both ^ and !. The operand was checked against the operator above, so it
        // is an integer for the one and a boolean for the other.
        constant::Op op = e->op == syn::Token::Add ? constant::Op::Add
                          : e->op == syn::Token::Sub ? constant::Op::Sub
                                                     : constant::Op::Not;
        x.val = constant::unary_op(op, x.val, prec);
        // A negation can leave the range of its type: -int8(-128) gives 128, which int8 cannot
        // hold.
        overflow(x, syn::start_pos(e));
        return;
    }
    x.mode = Mode::Value;
}

void PackageChecker::match_types(Operand& x, Operand& y) {
    // Decides whether converting an untyped operand makes sense at all. When it does not, both
    // operands stay as they are, and the caller reports a mismatch that names the two original
    // types instead of a failed conversion.
    auto may_convert = [&](const Operand& a, const Operand& b) {
        if (is_untyped(a.type) && is_untyped(b.type)) return true;
        if (is_interface(a.type) && !is_type_param(a.type)) return true;
        if (is_interface(b.type) && !is_type_param(b.type)) return true;
        if (all_boolean(a.type) != all_boolean(b.type)) return false;
        if (all_string(a.type) != all_string(b.type)) return false;
        // Nil has to be settled before the pointer test that follows, because p == nil is valid
        // while p == 0 is not. has_nil also covers the other types that nil can stand for.
        if (a.is_nil()) return has_nil(b.type);
        if (b.is_nil()) return has_nil(a.type);
        if ((a.type && a.type->underlying() && a.type->underlying()->kind() == TypeKind::Pointer) ||
            (b.type && b.type->underlying() && b.type->underlying()->kind() == TypeKind::Pointer))
            return false;
        return true;
    };
    if (!may_convert(x, y)) return;
    if (is_untyped(x.type) && is_untyped(y.type)) {
        // Both untyped: the larger numeric kind wins.
        int rx = untyped_rank(x.type), ry = untyped_rank(y.type);
        // In 1 + 2.5 the ranks are 1 and 3, so the 1 becomes an untyped float; 'a' + 1 becomes an
        // untyped rune. The entry is recorded again to show the new type. If either side is not
        // numeric, the types stay different and the caller deals with it.
        if (rx && ry) {
            if (rx < ry) {
                x.type = y.type;
                record(x.expr, x);
            } else if (ry < rx) {
                y.type = x.type;
                record(y.expr, y);
            }
        }
        return;
    }
    // At most one operand is still untyped at this point, and it takes the type of the other. A
    // failed conversion makes that operand Invalid, so callers must test both after this function
    // returns.
    if (is_untyped(x.type)) convert_untyped(x, y.type);
    if (x.invalid()) return;
    if (is_untyped(y.type)) convert_untyped(y, x.type);
}

void PackageChecker::comparison(Operand& x, Operand& y, syn::Token op, const syn::Expr* e) {
    // Both sides need a common type before they can be judged, since the rules in comparison_cause
    // work on the converted operands.
    match_types(x, y);
    if (x.invalid() || y.invalid()) {
        x.mode = Mode::Invalid;
        return;
    }
    std::string cause = comparison_cause(x, y, op);
    if (!cause.empty()) {
        error(syn::start_pos(e), "invalid operation: " + expr_str(e) + " (" + cause + ")");
        x.mode = Mode::Invalid;
        return;
    }
    if (x.mode == Mode::Constant && y.mode == Mode::Constant) {
        // Two constants are compared right away and give a constant result, so 1 < 2 can be used
        // where a constant is required.
        x.val = constant::Value::make_bool(constant::compare(x.val, const_op(op), y.val));
        x.mode = Mode::Constant;
    } else {
        x.mode = Mode::Value;
        // Untyped operands of a non-constant comparison take default types.
        if (is_untyped(x.type) && !x.is_nil()) convert_untyped(x, m_ctx.default_type(x.type));
        if (is_untyped(y.type) && !y.is_nil()) convert_untyped(y, m_ctx.default_type(y.type));
    }
    // The operand type is replaced only now, because the conversions above still needed it. The
    // untyped result can take on any boolean type its context asks for.
    x.type = m_ctx.basic(BasicKind::UntypedBool);
}

std::string PackageChecker::comparison_cause(Operand& x, Operand& y, syn::Token op) {
    std::string cause;
    bool ok = true;
    // One direction is enough: a concrete value can be compared with an interface it implements,
    // although the interface value is not assignable to the concrete type.
    bool xa = assignable_to(x, y.type, nullptr), ya = assignable_to(y, x.type, nullptr);
    if (!xa && !ya) {
        ok = false;
        cause = "mismatched types " + type_string(x.type) + " and " + type_string(y.type);
    } else if (op == syn::Token::Eql || op == syn::Token::Neq) {
        // Looks for the most specific reason why a type cannot be compared. An empty answer means
        // none was found, and the general mismatch text at the end takes its place. Type
        // parameters are tested first, as their underlying type would say little about the set.
        auto incomparable = [&](const Operand& a) -> std::string {
            const Type* u = a.type->underlying();
            if (!u) return "";
            if (is_type_param(a.type)) return "incomparable types in type set";
            switch (u->kind()) {
                case TypeKind::Slice: return "slice can only be compared to nil";
                case TypeKind::Map: return "map can only be compared to nil";
                case TypeKind::Signature: return "func can only be compared to nil";
                case TypeKind::Struct:
                    // The message names the type of the first field that cannot be compared.
                    for (Var* f : u->as<Struct>()->fields())
                        if (!comparable(f->type())) return "struct containing " + type_string(f->type()) + " cannot be compared";
                    return "";
                case TypeKind::Array:
                    return type_string(a.type) + " cannot be compared";
                default:
                    return "";
            }
        };
        // Nil comes before the comparable tests because slices, maps and functions may be compared
        // with nil and with nothing else. Comparing nil with itself is an error, since neither
        // side supplies a type.
        if (x.is_nil() || y.is_nil()) {
            const Operand& other = x.is_nil() ? y : x;
            if (!other.is_nil() && !has_nil(other.type)) {
                ok = false;
                cause = "mismatched types " + type_string(x.type) + " and " + type_string(y.type);
            }
            if (x.is_nil() && y.is_nil()) {
                ok = false;
                cause = "operator " + std::string(syn::token_text(op)) + " not defined on nil";
            }
        } else if (!comparable(x.type)) {
            ok = false;
            cause = incomparable(x);
        } else if (!comparable(y.type)) {
            ok = false;
            cause = incomparable(y);
        }
    } else if (!all_ordered(x.type) || !all_ordered(y.type)) {
        ok = false;
        // If only the right operand lacks an order, that one is described; otherwise the left one
        // is. Kinds not listed below are called "interface".
        const Operand& bad = all_ordered(x.type) ? y : x;
        const Type* u = bad.type->underlying();
        std::string what = "interface";
        if (u) {
            switch (u->kind()) {
                case TypeKind::Basic: what = type_string(bad.type); break;
                case TypeKind::Pointer: what = "pointer"; break;
                case TypeKind::Struct: what = "struct"; break;
                case TypeKind::Slice: what = "slice"; break;
                case TypeKind::Map: what = "map"; break;
                case TypeKind::Chan: what = "chan"; break;
                case TypeKind::Signature: what = "func"; break;
                case TypeKind::Array: what = "array"; break;
                default: break;
            }
        }
        cause = "operator " + std::string(syn::token_text(op)) + " not defined on " + what;
    }
    // Makes sure a failed comparison has a non-empty text, because comparison takes an empty
    // string to mean success.
    if (!ok && cause.empty()) cause = "mismatched types " + type_string(x.type) + " and " + type_string(y.type);
    return ok ? std::string() : cause;
}

void PackageChecker::shift(Operand& x, Operand& y, const syn::Expr* e, syn::Token op) {
    // The count: an integer, or an untyped constant representable as uint.
    if (y.mode == Mode::Constant) {
        // The value is brought to integer form first, so 1 << 2.0 shifts by 2 and 1 << 1.5 fails.
        // A typed count must also have an integer type: float64(2) is refused even though its
        // value is whole.
        constant::Value yv = constant::to_int(y.val);
        if (yv.kind() != constant::Kind::Int || (!is_untyped(y.type) && !all_integer(y.type))) {
            error(syn::start_pos(y.expr), "invalid operation: shift count " + operand_string(y) + " must be integer");
            x.mode = Mode::Invalid;
            return;
        }
        if (yv.sign() < 0) {
            error(syn::start_pos(y.expr), "invalid operation: negative shift count " + operand_string(y));
            x.mode = Mode::Invalid;
            return;
        }
        // The integer form is kept, because the shift below reads the count as a 64-bit unsigned
        // number. An untyped count is recorded again as uint, since no later context will give it
        // a type.
        y.val = yv;
        if (is_untyped(y.type)) {
            y.type = m_ctx.basic(BasicKind::Uint);
            record(y.expr, y);
        }
    } else if (is_untyped(y.type)) {
        // A non-constant untyped count (itself a shift) becomes uint.
        convert_untyped(y, m_ctx.basic(BasicKind::Uint));
        if (y.invalid()) {
            x.mode = Mode::Invalid;
            return;
        }
    } else if (!all_integer(y.type)) {
        error(syn::start_pos(y.expr), "invalid operation: shift count " + operand_string(y) + " must be integer");
        x.mode = Mode::Invalid;
        return;
    }
    if (x.mode == Mode::Constant) {
        // 1.0 << 3 is valid because 1.0 is a whole number: the value becomes the integer 1, the
        // type untyped int, and the result 8. An untyped 1.5 has no integer form, so it falls to
        // the type test below and is rejected, as is a typed float.
        constant::Value xv = constant::to_int(x.val);
        if (is_untyped(x.type) && xv.kind() == constant::Kind::Int) {
            x.val = xv;
            // A constant shift gives an integer constant; a non-constant one
            // keeps the untyped kind until the context gives the type.
            if (!is_integer(x.type) && y.mode == Mode::Constant) x.type = m_ctx.basic(BasicKind::UntypedInt);
        } else if (!all_integer(x.type)) {
            error(syn::start_pos(x.expr), "invalid operation: shifted operand " + operand_string(x) + " must be integer");
            x.mode = Mode::Invalid;
            return;
        }
        if (y.mode == Mode::Constant) {
            auto s = y.val.uint64_val();
            constexpr std::uint64_t kShiftBound = 1023 - 1 + 52;
            // The bound works out to 1074. It stops a huge count before the shift is computed. A
            // count such as 600 passes here, and for 1 << 600 overflow then reports that the
            // result is too large.
            if (!s || *s > kShiftBound) {
                error(syn::start_pos(y.expr), "invalid shift count " + operand_string(y));
                x.mode = Mode::Invalid;
                return;
            }
            x.val = constant::shift(x.val, const_op(op), *s);
            // overflow takes the expression for its message from x.expr, so it is set before the
            // call. For a typed operand the range of the type applies: int8(1) << 7 gives 128 and
            // is reported.
            x.expr = e;
            overflow(x, syn::start_pos(e));
            return;
        }
        if (is_untyped(x.type)) {
            // 1 << s: the left operand's type comes from the context; keep it
            // untyped (non-constant) until then.
            x.mode = Mode::Value;
            return;
        }
    } else if (is_untyped(x.type)) {
        // A non-constant untyped operand (itself a shift): its type comes
        // from the context, checked when it is converted.
        x.mode = Mode::Value;
        return;
    } else if (!all_integer(x.type)) {
        error(syn::start_pos(x.expr), "invalid operation: shifted operand " + operand_string(x) + " must be integer");
        x.mode = Mode::Invalid;
        return;
    }
    // What remains is a typed integer on the left with at least one side not constant. The result
    // has the type of the left operand; the type of the count has no influence on it.
    x.mode = Mode::Value;
}

void PackageChecker::binary(Operand& x, const syn::Expr* e, const syn::Expr* lhs, const syn::Expr* rhs,
                            syn::Token op, syn::Pos op_pos, const Type* hint) {
    (void)op_pos;
    (void)hint;
    Operand y;
    // Both operands are checked before either is tested, so that errors on both sides are reported
    // together.
    expr(x, lhs);
    expr(y, rhs);
    if (x.invalid() || y.invalid()) {
        x.mode = Mode::Invalid;
        x.expr = e;
        return;
    }
    // Shifts leave before match_types because their operands need no common type: int64(1) <<
    // uint8(3) is valid. Comparisons leave as well, since their result is a boolean whatever the
    // operands are.
    if (op == syn::Token::Shl || op == syn::Token::Shr) {
        shift(x, y, e, op);
        x.expr = e;
        return;
    }
    if (is_comparison(op)) {
        comparison(x, y, op, e);
        x.expr = e;
        return;
    }
    match_types(x, y);
    if (x.invalid() || y.invalid()) {
        x.mode = Mode::Invalid;
        x.expr = e;
        return;
    }
    // Types are compared by pointer, so identical types must be represented by the same object for
    // an operation on them to be accepted.
    if (x.type != y.type && !is_invalid(x.type) && !is_invalid(y.type)) {
        // Untyped operands of different kinds (e.g. untyped bool and untyped int).
        error(syn::start_pos(lhs), "invalid operation: " + expr_str(e) + " (mismatched types " + type_string(x.type) +
                                       " and " + type_string(y.type) + ")");
        x.mode = Mode::Invalid;
        x.expr = e;
        return;
    }
    bool ok = false;
    // Both operands have the same type here, so testing the left one covers both. A token outside
    // the list keeps ok false and is rejected, so const_op below sees only tokens it maps.
    switch (op) {
        case syn::Token::Add: ok = all_numeric_or_string(x.type); break;
        case syn::Token::Sub:
        case syn::Token::Mul:
        case syn::Token::Quo: ok = all_numeric(x.type); break;
        case syn::Token::Rem:
        case syn::Token::And:
        case syn::Token::Or:
        case syn::Token::Xor:
        case syn::Token::AndNot: ok = all_integer(x.type); break;
        case syn::Token::AndAnd:
        case syn::Token::OrOr: ok = all_boolean(x.type); break;
        default: break;
    }
    if (!ok) {
        Operand z = x;
        error(syn::start_pos(lhs), "invalid operation: operator " + std::string(syn::token_text(op)) +
                                       " not defined on " + operand_string(z));
        x.mode = Mode::Invalid;
        x.expr = e;
        return;
    }
    // Dividing by a constant zero is an error for integers and for constants of any kind. A
    // floating-point variable divided by zero is allowed, because that has a defined result at run
    // time.
    if ((op == syn::Token::Quo || op == syn::Token::Rem) && (x.mode == Mode::Constant || all_integer(x.type)) &&
        y.mode == Mode::Constant && constant::is_zero(y.val)) {
        error(syn::start_pos(rhs), "invalid operation: division by zero");
        x.mode = Mode::Invalid;
        x.expr = e;
        return;
    }
    if (x.mode == Mode::Constant && y.mode == Mode::Constant) {
        constant::Op cop = const_op(op);
        // 7 / 2 on integers has to truncate to 3. In 7 / 2.0 match_types has already made both
        // sides untyped floats, so the general quotient is used and gives 3.5.
        if (op == syn::Token::Quo && is_integer(x.type)) cop = constant::Op::QuoInt;
        x.val = constant::binary_op(x.val, cop, y.val);
        // The whole expression must be in place before overflow runs, since its message names the
        // operation from it.
        x.expr = e;
        overflow(x, syn::start_pos(e));
        return;
    }
    // The type may still be untyped, as in 1<<s + 1; update_untyped then passes the type of the
    // context down to both operands.
    x.mode = Mode::Value;
    x.expr = e;
}

}  // namespace goi::types
