// Implicit conversion of untyped operands (Go spec: Constants,
// Representability), assignability of operands (Go spec: Assignability) and
// the assignment forms: =, :=, variable initialisation, and their count
// mismatches.
#include "interp/types/checker_impl.h"

namespace goi::types {

namespace {

// Decides whether an operand may take a target type, and gives untyped operands that type. The
// three statement forms, assign_vars, init_vars and define_vars, pair right-hand operands with
// left-hand targets and hand each pair to assignment. That method converts an untyped operand
// through implicit_type_and_value, then asks assignable_to about the result. A reported failure
// leaves the operand in Mode::Invalid, which the later steps let pass in silence, so that one
// mistake does not set off further messages. Conversions also update the types kept in m_info, so
// they change more than the operand itself.
int untyped_rank(const Type* t) {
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

// Codes for failed conversions, as messages distinguish them.
constexpr int kTruncated = 1;
constexpr int kOverflow = 2;
constexpr int kInvalid = 3;

}  // namespace

// Tests the constant in x.val against the basic type t and leaves x unchanged. On success the
// value in t's form goes to rounded, which may be null. On failure the reason goes to code, which
// must not be null; on success code is not written.
bool PackageChecker::representable(Operand& x, const Basic* t, constant::Value* rounded, int* code) {
    const constant::Value& v = x.val;
    bool ok = false;
    constant::Value r = v;
    using constant::NumKind;
    // r is passed by address so that the caller gets the value constant::representable leaves
    // there instead of the original v. Non-numeric constants fail here before that call.
    auto num = [&](NumKind k) {
        if (!v.is_numeric()) return false;
        return constant::representable(v, k, &r) == constant::Fit::Ok;
    };
    switch (t->basic_kind()) {
        case BasicKind::Bool:
        case BasicKind::UntypedBool:
            ok = v.kind() == constant::Kind::Bool;
            break;
        case BasicKind::String:
        case BasicKind::UntypedString:
            ok = v.kind() == constant::Kind::String;
            break;
        // int is checked as a 64-bit type, as are uint and uintptr below, so 1<<40 fits an int on
        // this checker.
        case BasicKind::Int:
        case BasicKind::Int64: ok = num(NumKind::Int64); break;
        case BasicKind::Int8: ok = num(NumKind::Int8); break;
        case BasicKind::Int16: ok = num(NumKind::Int16); break;
        case BasicKind::Int32: ok = num(NumKind::Int32); break;
        case BasicKind::Uint:
        case BasicKind::Uint64:
        case BasicKind::Uintptr: ok = num(NumKind::Uint64); break;
        case BasicKind::Uint8: ok = num(NumKind::Uint8); break;
        case BasicKind::Uint16: ok = num(NumKind::Uint16); break;
        case BasicKind::Uint32: ok = num(NumKind::Uint32); break;
        case BasicKind::Float32: ok = num(NumKind::Float32); break;
        case BasicKind::Float64: ok = num(NumKind::Float64); break;
        case BasicKind::Complex64: ok = num(NumKind::Complex64); break;
        case BasicKind::Complex128: ok = num(NumKind::Complex128); break;
        // What counts is whether the value is an integer, not how it is held at present: ok
        // depends on the kind to_int gives back, and r keeps that integer form.
        case BasicKind::UntypedInt:
        case BasicKind::UntypedRune:
            r = constant::to_int(v);
            ok = r.kind() == constant::Kind::Int;
            break;
        case BasicKind::UntypedFloat:
            ok = num(NumKind::UntypedFloat);
            break;
        case BasicKind::UntypedComplex:
            ok = num(NumKind::UntypedComplex);
            break;
        default:
            ok = false;
    }
    if (ok) {
        if (rounded) *rounded = r;
        return true;
    }
    // The code is chosen from the types alone. 1.5 going to int is kTruncated, because untyped
    // float is no integer type; 300 going to uint8 is kOverflow, because both sides are integers;
    // a string going to int is kInvalid.
    if (is_numeric(x.type) && (t->info() & kIsNumeric)) {
        *code = !is_integer(x.type) && (t->info() & kIsInteger) ? kTruncated : kOverflow;
    } else {
        *code = kInvalid;
    }
    return false;
}

// The type (and rounded value) x takes when converted to target; false with
// a code when it cannot. On success x is updated and recorded.
bool PackageChecker::implicit_type_and_value(Operand& x, const Type* target, std::string* cause_code) {
    int code = 0;
    const Type* nt = nullptr;
    constant::Value nv;
    bool has_val = false;
    // The code travels as decimal text. convert_untyped and assignment compare it with
    // std::to_string of the constants above to choose their wording.
    auto fail = [&](int c) {
        if (cause_code) *cause_code = std::to_string(c);
        return false;
    };
    // Operands that already have a type return true unchanged, so true does not mean that x now
    // has type target. For typed operands the real test is assignable_to.
    if (x.invalid() || !is_untyped(x.type) || is_invalid(target)) return true;
    if (is_untyped(target)) {
        // Between two untyped numeric types the higher rank wins: an untyped int (1) meeting
        // untyped float (3) becomes untyped float, while an untyped float meeting untyped int
        // keeps its type. Untyped bool, string and nil have rank 0 and match only their own type.
        int rx = untyped_rank(x.type), rt = untyped_rank(target);
        if (rx && rt) {
            nt = rx >= rt ? x.type : target;
        } else if (x.type == target) {
            nt = target;
        } else {
            return fail(kInvalid);
        }
    } else if (x.is_nil()) {
        // nil is handled before type parameters, so for a type parameter has_nil decides and the
        // terms below are not consulted.
        if (!has_nil(target)) return fail(kInvalid);
        nt = target;
    } else if (is_type_param(target)) {
        const Interface* c = target->as<TypeParam>()->constraint();
        // Without a list of terms there is no set of types to test the operand against, so the
        // conversion is refused.
        if (!c || c->all_types() || c->terms().empty()) return fail(kInvalid);
        for (const Term& term : c->terms()) {
            // The operand has to convert to each term: 300 fails for a constraint of uint8 | int
            // because uint8 cannot hold it. Working on a copy keeps x's own value from being
            // rounded to one term's type.
            Operand y = x;
            std::string cc;
            if (!implicit_type_and_value(y, term.type->underlying(), &cc)) return fail(kInvalid);
        }
        nt = target;
    } else {
        const Type* u = target->underlying();
        if (!u) return fail(kInvalid);
        switch (u->kind()) {
            case TypeKind::Basic: {
                const Basic* b = u->as<Basic>();
                if (x.mode == Mode::Constant) {
                    constant::Value r;
                    if (!representable(x, b, &r, &code)) return fail(code);
                    nv = r;
                    has_val = true;
                    // The underlying type decides whether the value fits, but nt is the target
                    // itself, so a defined type over int stays on the operand.
                    nt = target;
                    break;
                }
                // There is no value to test for a non-constant operand, such as the untyped bool
                // of a comparison, so only the class of type has to agree: boolean, numeric or
                // string.
                BasicKind k = x.type->as<Basic>()->basic_kind();
                if (k == BasicKind::UntypedBool && !is_boolean(target)) return fail(kInvalid);
                if ((k == BasicKind::UntypedInt || k == BasicKind::UntypedRune || k == BasicKind::UntypedFloat ||
                     k == BasicKind::UntypedComplex) &&
                    !is_numeric(target))
                    return fail(kInvalid);
                if (k == BasicKind::UntypedString && !is_string(target)) return fail(kInvalid);
                nt = target;
                break;
            }
            case TypeKind::Interface: {
                if (!u->as<Interface>()->empty() && !u->as<Interface>()->is_method_set()) return fail(kInvalid);
                if (!u->as<Interface>()->empty()) return fail(kInvalid);
                // The operand takes its default type and not the interface type: 1 passed where an
                // empty interface is wanted becomes an int.
                nt = m_ctx.default_type(x.type);
                if (x.mode == Mode::Constant) {
                    Operand y = x;
                    constant::Value r;
                    // The constant must also fit that default type. 1<<70 passed to an empty
                    // interface fails with kOverflow, because it would have to be an int.
                    if (const Basic* db = nt->as<Basic>(); db && representable(y, db, &r, &code)) {
                        nv = r;
                        has_val = true;
                    } else {
                        return fail(code ? code : kInvalid);
                    }
                }
                break;
            }
            default:
                return fail(kInvalid);
        }
    }
    // x is first written here, after the failing returns above, so a caller can still describe the
    // unconverted operand in its message.
    if (has_val) x.val = nv;
    if (nt && nt != x.type) {
        x.type = nt;
        update_untyped(x.expr, nt, has_val ? &nv : nullptr);
    } else if (has_val) {
        // The type stays the same but the value may have been rounded, so just the recorded
        // constant is replaced, and only where an entry for a constant exists.
        auto it = m_info->types.find(x.expr);
        if (it != m_info->types.end() && it->second.mode == Mode::Constant) it->second.value = nv;
    }
    return true;
}

// Converts x in place and reports a failure itself, after which x is Mode::Invalid; callers test
// x.invalid() afterwards. A null target stands for the default type. An operand that already has a
// type is left alone, without a check against target.
void PackageChecker::convert_untyped(Operand& x, const Type* target) {
    if (x.invalid() || !is_untyped(x.type)) return;
    if (!target) target = m_ctx.default_type(x.type);
    Operand orig = x;
    std::string code;
    if (!implicit_type_and_value(x, target, &code)) {
        // Messages name the underlying type, so a value too large for a defined type over uint8 is
        // said to overflow uint8. A type parameter is named as it is.
        const Type* t = is_type_param(target) ? target : (target->underlying() ? target->underlying() : target);
        std::string msg;
        if (code == std::to_string(kTruncated)) {
            msg = operand_string(orig) + " truncated to " + type_string(t);
        } else if (code == std::to_string(kOverflow)) {
            msg = operand_string(orig) + " overflows " + type_string(t);
        } else {
            msg = "cannot convert " + operand_string(orig) + " to type " + type_string(t);
        }
        error(syn::start_pos(x.expr), msg);
        x.mode = Mode::Invalid;
    }
}

// Answers without reporting an error. An invalid operand, or an invalid or null type, counts as
// assignable so that an earlier error has no echo. cause is filled just for typed operands, and
// only when assignable_type supplied a reason.
bool PackageChecker::assignable_to(Operand& x, const Type* t, std::string* cause) {
    if (x.invalid() || is_invalid(t) || !t) return true;
    const Type* v = x.type;
    if (v == t) return true;
    if (is_untyped(v)) {
        if (x.is_nil()) return has_nil(t);
        Operand y = x;
        std::string code;
        // Probe without recording: copy and undo any recording side effects.
        const syn::Expr* saved = y.expr;
        y.expr = nullptr;
        bool ok = implicit_type_and_value(y, t, &code);
        y.expr = saved;
        return ok;
    }
    std::string c;
    bool ok = assignable_type(m_ctx, v, t, m_pkg, &c);
    if (!ok && cause && !c.empty()) *cause = type_string(v) + " does not implement " + type_string(t) + " " + c;
    return ok;
}

// Checks x against a target of type t and leaves the outcome in x: converted on success,
// Mode::Invalid after an error. A null t means the target has no type of its own, as with := or
// the blank identifier; x then ends up with the type the variable should take. context completes
// the messages.
void PackageChecker::assignment(Operand& x, const Type* t, std::string_view context) {
    single_value(x);
    switch (x.mode) {
        case Mode::Invalid:
            return;
        case Mode::Constant:
        case Mode::Variable:
        case Mode::MapIndex:
        case Mode::Value:
        case Mode::CommaOk:
        case Mode::NilValue:
            break;
        // The modes not listed, Mode::TypeExpr and Mode::NoValue among them, carry no value that
        // could be stored.
        default:
            error(syn::start_pos(x.expr), "cannot assign " + operand_string(x) + " to " + type_string(t) + " in " +
                                              std::string(context));
            x.mode = Mode::Invalid;
            return;
    }
    if (is_untyped(x.type)) {
        const Type* target = t;
        // Without a target type, or with an interface, a non-nil operand goes to its default type,
        // and assignable_to below then judges that type against the interface. A type parameter
        // stays the target, since the operand has to fit its terms.
        if (!t || (is_interface(t) && !is_type_param(t))) {
            // nil has no default type, so x := nil gives the variable nothing to take its type
            // from.
            if (!t && x.is_nil()) {
                error(syn::start_pos(x.expr), "use of untyped nil in " + std::string(context));
                x.mode = Mode::Invalid;
                return;
            }
            if (!x.is_nil()) target = m_ctx.default_type(x.type);
        }
        Operand orig = x;
        std::string code;
        if (!implicit_type_and_value(x, target, &code)) {
            std::string msg = "cannot use " + operand_string(orig) + " as " + type_string(target) + " value in " +
                              std::string(context);
            if (code == std::to_string(kTruncated)) msg += " (truncated)";
            else if (code == std::to_string(kOverflow)) msg += " (overflows)";
            error(syn::start_pos(x.expr), msg);
            x.mode = Mode::Invalid;
            return;
        }
    }
    // A type equal to the declared one shows that the function has not been instantiated. This
    // comes before the return for a null t, so f := g with a generic g is refused too.
    if (x.func && !x.func->type_params().empty() && x.type == x.func->type()) {
        error(syn::start_pos(x.expr), "cannot use generic function " + expr_str(x.expr) + " without instantiation in " +
                                          std::string(context));
        x.mode = Mode::Invalid;
        return;
    }
    if (!t) return;
    std::string cause;
    if (!assignable_to(x, t, &cause)) {
        std::string msg = "cannot use " + operand_string(x) + " as " + type_string(t) + " value in " + std::string(context);
        if (!cause.empty()) msg += ": " + cause;
        error(syn::start_pos(x.expr), msg);
        x.mode = Mode::Invalid;
    }
}

// Stores an already evaluated x in one left-hand expression. l is lhs without parentheses and
// serves to recognise its form, while lhs as written is what gets evaluated.
void PackageChecker::assign_var(const syn::Expr* lhs, Operand& x, std::string_view context) {
    const syn::Expr* l = lhs;
    while (auto* p = syn::as<syn::ParenExpr>(l)) l = p->x;
    // The blank identifier has no object and no type, so x is checked against a null type: _ = 1
    // takes int, and _ = nil is an error.
    if (auto* n = syn::as<syn::Name>(l); n && n->value == "_") {
        record_def(n, nullptr);
        assignment(x, nullptr, "assignment to _ identifier");
        return;
    }
    Operand z;
    bool is_name = syn::as<syn::Name>(l) != nullptr;
    // The flag is set for a bare name only, as writing v is not a read of v, whereas a[i] = 1 does
    // read a and i. It is cleared right after expr so that later expressions do not see it.
    m_in_lhs = is_name;
    expr(z, lhs);
    m_in_lhs = false;
    if (z.invalid()) {
        Operand dummy = x;
        (void)dummy;
        return;
    }
    // A failed assignment counts as a use (no follow-on "declared and not used").
    auto mark_used = [&] {
        if (auto* n = syn::as<syn::Name>(l)) {
            auto it = m_info->uses.find(n);
            if (it != m_info->uses.end() && it->second)
                if (Var* v = it->second->as<Var>()) v->set_used();
        }
    };
    // A map element is assignable although it is not addressable, hence the second mode.
    if (z.mode != Mode::Variable && z.mode != Mode::MapIndex) {
        if (auto* sel = syn::as<syn::SelectorExpr>(l)) {
            // m[k].f gets its own message: the entry recorded for the part before the dot shows
            // that it is a map element, so its fields cannot be set in place.
            auto it = m_info->types.find(sel->x);
            if (it != m_info->types.end() && it->second.mode == Mode::MapIndex) {
                error(syn::start_pos(lhs), "cannot assign to struct field " + expr_str(lhs) + " in map");
                return;
            }
        }
        std::string what = "neither addressable nor a map index expression";
        error(syn::start_pos(lhs), "cannot assign to " + expr_str(lhs) + " (" + what + ")");
        return;
    }
    assignment(x, z.type, context);
    if (x.invalid()) mark_used();
}

// Renders a type list for a message. An untyped int, an untyped bool and a final []int with
// variadic set give "(number, bool, ...int)".
std::string PackageChecker::types_summary(const std::vector<const Type*>& ts, bool variadic) {
    std::string s = "(";
    for (std::size_t i = 0; i < ts.size(); i++) {
        if (i) s += ", ";
        const Type* t = ts[i];
        std::string n;
        if (!t || is_invalid(t)) {
            n = "unknown type";
        } else if (is_untyped(t)) {
            if (is_numeric(t)) {
                n = "number";
            } else {
                n = std::string(t->as<Basic>()->name());
                // 8 is the length of "untyped ", so "untyped string" is shown as "string".
                if (n.rfind("untyped ", 0) == 0) n = n.substr(8);
            }
        } else {
            n = type_string(t);
        }
        if (variadic && i + 1 == ts.size()) {
            if (auto* sl = t ? t->as<Slice>() : nullptr) n = "..." + type_string(sl->elem());
        }
        s += n;
    }
    return s + ")";
}

// Reports a count mismatch at the first right-hand expression, or at pos when there is none. A
// single call is named in the text, as in "assignment mismatch: 2 variables but f returns 1
// value".
void PackageChecker::assign_error(std::size_t nlhs, std::size_t nrhs, const syn::List<syn::Expr*>& rhs, syn::Pos pos,
                                  bool is_return) {
    (void)is_return;
    auto measure = [](std::size_t n, const char* unit) {
        return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
    };
    std::string vars = measure(nlhs, "variable");
    std::string vals = measure(nrhs, "value");
    syn::Pos at = rhs.empty() ? pos : syn::start_pos(rhs[0]);
    if (rhs.size() == 1) {
        const syn::Expr* r = rhs[0];
        while (auto* p = syn::as<syn::ParenExpr>(r)) r = p->x;
        if (auto* c = syn::as<syn::CallExpr>(r)) {
            error(at, "assignment mismatch: " + vars + " but " + expr_str(c->fun) + " returns " + vals);
            return;
        }
    }
    error(at, "assignment mismatch: " + vars + " but " + vals);
}

// Evaluates the right side for nlhs targets: one operand per target when
// the counts match or a single multi-valued (or comma-ok) expression.
void PackageChecker::rhs_values(std::vector<Operand>& out, const syn::List<syn::Expr*>& rhs, std::size_t nlhs) {
    out.clear();
    if (rhs.size() == 1 && nlhs > 1) {
        Operand x;
        raw_expr(x, rhs[0], nullptr);
        if (x.invalid()) return;
        // The two-value form applies to exactly two targets. The value becomes a plain
        // Mode::Value, and the second operand is an untyped bool so that it can go into a variable
        // of a defined boolean type.
        if (nlhs == 2 && (x.mode == Mode::MapIndex || x.mode == Mode::CommaOk)) {
            Operand ok;
            ok.mode = Mode::Value;
            ok.type = m_ctx.basic(BasicKind::UntypedBool);
            ok.expr = rhs[0];
            Operand v = x;
            v.mode = Mode::Value;
            out.push_back(v);
            out.push_back(ok);
            // The comma-ok form: record the pair of types for the compiler.
            TypeAndValue& tv = m_info->types[rhs[0]];
            tv.mode = Mode::CommaOk;
            tv.type = x.type;
            return;
        }
        if (x.type && x.type->kind() == TypeKind::Tuple) {
            // The operands of a multi-valued call share the call as their expr, so an error about
            // one of them is placed at the call.
            for (const Type* t : x.type->as<Tuple>()->types()) {
                Operand o;
                o.mode = Mode::Value;
                o.type = t;
                o.expr = rhs[0];
                out.push_back(o);
            }
            return;
        }
        // Another single expression yields one operand for several targets; the caller sees the
        // difference in size.
        single_value(x);
        if (!x.invalid()) out.push_back(x);
        return;
    }
    // Each expression is evaluated even if the counts differ, so errors inside them are still
    // found. The caller compares the sizes.
    for (const syn::Expr* e : rhs) {
        Operand x;
        expr(x, e);
        out.push_back(x);
    }
}

// Checks an = statement. The right side is evaluated in full before assign_var looks at the first
// target, and operands and targets are then paired by position.
void PackageChecker::assign_vars(const syn::List<syn::Expr*>& lhs, const syn::List<syn::Expr*>& rhs, syn::Pos pos) {
    std::vector<Operand> vals;
    if (lhs.size() == 1 && rhs.size() == 1) {
        Operand x;
        raw_expr(x, rhs[0], nullptr);
        // With one target, a tuple of whatever size is a mismatch, including the empty tuple of a
        // call without results, which is counted as 0 values.
        if (!x.invalid() && x.type && x.type->kind() == TypeKind::Tuple && x.mode != Mode::TypeExpr) {
            assign_error(1, x.type->as<Tuple>()->size(), rhs, pos);
            return;
        }
        single_value(x);
        assign_var(lhs[0], x, "assignment");
        return;
    }
    rhs_values(vals, rhs, lhs.size());
    if (vals.size() != lhs.size()) {
        bool any_invalid = vals.empty() && rhs.size() == 1;
        if (!any_invalid) assign_error(lhs.size(), vals.size(), rhs, pos);
        // Still resolve the left side so its names count as known.
        for (const syn::Expr* l : lhs) {
            const syn::Expr* ll = l;
            while (auto* p = syn::as<syn::ParenExpr>(ll)) ll = p->x;
            if (auto* n = syn::as<syn::Name>(ll); n && n->value == "_") continue;
            Operand z;
            expr(z, l);  // counts as a use: the assignment failed
        }
        return;
    }
    for (std::size_t i = 0; i < lhs.size(); i++) assign_var(lhs[i], vals[i], "assignment");
}

// Gives types to declared variables and checks their initial values. A Var that has a type is
// checked against it; one with a null type takes the operand's. After an error such variables get
// m_ctx.invalid(), so none is left without a type.
void PackageChecker::init_vars(const std::vector<Var*>& lhs, const syn::List<syn::Expr*>& rhs, syn::Pos pos,
                               std::string_view context) {
    std::vector<Operand> vals;
    // After an error on the right, the left side counts as used: no
    // follow-on "declared and not used".
    auto invalidate = [&] {
        for (Var* v : lhs) {
            if (!v->type()) v->set_type(m_ctx.invalid());
            v->set_used();
        }
    };
    if (rhs.size() == lhs.size() && lhs.size() == 1) {
        // x := f() with a multi-valued f is a count mismatch.
        Operand x;
        // The declared type goes along as a hint for the expression; it is null for a variable
        // whose type is still to be found.
        raw_expr(x, rhs[0], lhs[0]->type());
        if (!x.invalid() && x.type && x.type->kind() == TypeKind::Tuple && x.mode != Mode::TypeExpr) {
            assign_error(1, x.type->as<Tuple>()->size(), rhs, pos);
            invalidate();
            return;
        }
        single_value(x);
        vals.push_back(x);
    } else if (rhs.size() == lhs.size()) {
        for (std::size_t i = 0; i < rhs.size(); i++) {
            Operand x;
            expr(x, rhs[i], lhs[i]->type());
            vals.push_back(x);
        }
    } else {
        rhs_values(vals, rhs, lhs.size());
    }
    if (vals.size() != lhs.size()) {
        bool any_invalid = vals.empty() && rhs.size() == 1;
        if (!any_invalid) assign_error(lhs.size(), vals.size(), rhs, pos);
        invalidate();
        return;
    }
    for (std::size_t i = 0; i < lhs.size(); i++) {
        Var* v = lhs[i];
        Operand& x = vals[i];
        if (v->type()) {
            assignment(x, v->type(), context);
        } else {
            // assignment must run before the type is copied, because it turns an untyped operand
            // into its default type: x := 1 makes x an int and not an untyped int.
            assignment(x, nullptr, context);
            v->set_type(x.invalid() ? m_ctx.invalid() : x.type);
        }
        if (x.invalid()) v->set_used();
    }
}

// Handles := in three steps: sort the names into existing and new variables, let init_vars type
// and check them together, then put the new ones into scope. vars gets one entry for each
// left-hand expression, in order, because init_vars pairs by position.
void PackageChecker::define_vars(const syn::List<syn::Expr*>& lhs, const syn::List<syn::Expr*>& rhs, syn::Pos pos) {
    std::vector<Var*> vars;
    std::vector<Var*> fresh;
    std::vector<const syn::Name*> fresh_names;
    bool any_new = false, ok = true;
    std::set<std::string_view> seen;
    for (const syn::Expr* l : lhs) {
        auto* n = syn::as<syn::Name>(l);
        if (!n) {
            error(syn::start_pos(l), "non-name " + expr_str(l) + " on left side of :=");
            Operand z;
            expr(z, l);
            ok = false;
            vars.push_back(m_ctx.make<Var>(m_pkg, std::string_view("_"), nullptr));
            continue;
        }
        // insert reports false for a name already seen. The blank identifier is exempt and may be
        // repeated.
        if (n->value != "_" && !seen.insert(n->value).second) {
            error(n->pos, std::string(n->value) + " repeated on left side of :=");
            ok = false;
            vars.push_back(m_ctx.make<Var>(m_pkg, std::string_view("_"), nullptr));
            continue;
        }
        // Only the current scope is searched. In a, err := f() an err from the same scope is
        // reused, while one from an outer scope is shadowed by a new variable.
        Object* alt = n->value == "_" ? nullptr : m_scope->lookup_local(n->value);
        if (alt) {
            record_use(n, alt);
            if (Var* v = alt->as<Var>()) {
                vars.push_back(v);
            } else {
                error(n->pos, "cannot assign to " + std::string(n->value));
                vars.push_back(m_ctx.make<Var>(m_pkg, std::string_view("_"), nullptr));
            }
            continue;
        }
        Var* v = m_ctx.make<Var>(m_pkg, m_ctx.intern(n->value), nullptr);
        v->set_pos(file_name(), n->pos);
        record_def(n, v);
        vars.push_back(v);
        // A blank does not count as new, so _ := 1 ends in the error below.
        if (n->value != "_") any_new = true;
        fresh.push_back(v);
        fresh_names.push_back(n);
    }
    if (!any_new && ok) error(pos, "no new variables on left side of :=");
    init_vars(vars, rhs, pos, "assignment");
    for (std::size_t i = 0; i < fresh.size(); i++) {
        Var* v = fresh[i];
        if (v->name() == "_") continue;
        // Insertion waits until the right side has been checked, so that in x := x + 1 the x on
        // the right still means the outer variable.
        m_scope->insert(v);
        m_var_func[v] = m_func;
        m_locals.push_back(v);
        m_local_files[v] = m_file;
    }
}

}  // namespace goi::types
