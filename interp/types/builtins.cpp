// Calls of the built-in functions (Go spec: Built-in functions) and of
// package unsafe's functions, with their constant results.
#include "interp/types/checker_impl.h"
#include "interp/types/sizes.h"

namespace goi::types {

namespace {

// Checks one call of a built-in function and fills the operand x with the mode, type and, for
// constant results, value of the call. builtin_call takes the name and argument count from
// builtin_sig, where nargs is the exact count or, for a variadic function, the minimum. It rejects
// a misplaced ... and wrong counts, then branches on the id, and most branches evaluate their
// arguments through eval_all. For len and cap, has_call_or_recv decides whether an array length is
// constant; it reads types recorded in Info, so the argument must be evaluated before it is asked.
struct BuiltinSig {
    const char* name;
    int nargs;
    bool variadic;
};

// The names are those printed in messages, so StringOf appears as "String". For make the entry
// counts just the type argument; how many sizes may follow depends on that type and is checked in
// the Make branch.
BuiltinSig builtin_sig(BuiltinId id) {
    switch (id) {
        case BuiltinId::Append: return {"append", 1, true};
        case BuiltinId::Cap: return {"cap", 1, false};
        case BuiltinId::Clear: return {"clear", 1, false};
        case BuiltinId::Close: return {"close", 1, false};
        case BuiltinId::Complex: return {"complex", 2, false};
        case BuiltinId::Copy: return {"copy", 2, false};
        case BuiltinId::Delete: return {"delete", 2, false};
        case BuiltinId::Imag: return {"imag", 1, false};
        case BuiltinId::Len: return {"len", 1, false};
        case BuiltinId::Make: return {"make", 1, true};
        case BuiltinId::Max: return {"max", 1, true};
        case BuiltinId::Min: return {"min", 1, true};
        case BuiltinId::New: return {"new", 1, false};
        case BuiltinId::Panic: return {"panic", 1, false};
        case BuiltinId::Print: return {"print", 0, true};
        case BuiltinId::Println: return {"println", 0, true};
        case BuiltinId::Real: return {"real", 1, false};
        case BuiltinId::Recover: return {"recover", 0, false};
        case BuiltinId::Add: return {"Add", 2, false};
        case BuiltinId::Alignof: return {"Alignof", 1, false};
        case BuiltinId::Offsetof: return {"Offsetof", 1, false};
        case BuiltinId::Sizeof: return {"Sizeof", 1, false};
        case BuiltinId::SliceOf: return {"Slice", 2, false};
        case BuiltinId::SliceData: return {"SliceData", 1, false};
        case BuiltinId::StringOf: return {"String", 2, false};
        case BuiltinId::StringData: return {"StringData", 1, false};
    }
    return {"?", 0, false};
}

}  // namespace

// Whether e contains a function call or channel receive (len/cap of such
// an array expression is not constant).
bool has_call_or_recv(const syn::Node* n, const Info* info);
// Searches the expression tree recursively. A call is judged by the modes recorded in info for
// itself and its function part, so the expression must have been checked before.
bool has_call_or_recv(const syn::Node* n, const Info* info) {
    // The lambda carries info through the recursion. It calls the function by its qualified name
    // because the plain name now means the lambda.
    auto has_call_or_recv = [info](const syn::Node* m) { return goi::types::has_call_or_recv(m, info); };
    if (!n) return false;
    switch (n->kind) {
        case syn::NodeKind::CallExpr: {
            // Conversions and constant builtin calls are no function calls.
            auto* c = static_cast<const syn::CallExpr*>(n);
            auto it = info->types.find(c->fun);
            auto self = info->types.find(c);
            // A call with a constant result needs no execution, so a nested len of an array does
            // not make the outer one non-constant.
            if (self != info->types.end() && self->second.mode == Mode::Constant) return false;
            if (it != info->types.end() && it->second.mode == Mode::TypeExpr) {
                // In a conversion T(v) the function part is a type, so just the operand can
                // contain a call.
                for (auto* a : c->args)
                    if (has_call_or_recv(a)) return true;
                return false;
            }
            return true;
        }
        case syn::NodeKind::UnaryExpr: {
            auto* u = static_cast<const syn::UnaryExpr*>(n);
            // The arrow as a unary operator is a channel receive.
            return u->op == syn::Token::Arrow || has_call_or_recv(u->x);
        }
        case syn::NodeKind::ParenExpr: return has_call_or_recv(static_cast<const syn::ParenExpr*>(n)->x);
        case syn::NodeKind::SelectorExpr: return has_call_or_recv(static_cast<const syn::SelectorExpr*>(n)->x);
        case syn::NodeKind::IndexExpr: {
            auto* i = static_cast<const syn::IndexExpr*>(n);
            if (has_call_or_recv(i->x)) return true;
            for (auto* e : i->indices)
                if (has_call_or_recv(e)) return true;
            return false;
        }
        case syn::NodeKind::StarExpr: return has_call_or_recv(static_cast<const syn::StarExpr*>(n)->x);
        case syn::NodeKind::BinaryExpr:
            return has_call_or_recv(static_cast<const syn::BinaryExpr*>(n)->x) ||
                   has_call_or_recv(static_cast<const syn::BinaryExpr*>(n)->y);
        case syn::NodeKind::CompositeLit: {
            for (auto* e : static_cast<const syn::CompositeLit*>(n)->elems)
                if (has_call_or_recv(e)) return true;
            return false;
        }
        case syn::NodeKind::KeyValueExpr:
            return has_call_or_recv(static_cast<const syn::KeyValueExpr*>(n)->key) ||
                   has_call_or_recv(static_cast<const syn::KeyValueExpr*>(n)->value);
        default:
            return false;
    }
}

// x is purely a result here: its expr becomes the call, and an error that spoils the result leaves
// it in Mode::Invalid. c supplies the arguments, and id selects the rules.
void PackageChecker::builtin_call(Operand& x, const syn::CallExpr* c, BuiltinId id) {
    BuiltinSig bs = builtin_sig(id);
    std::size_t nargs = c->args.size();
    x.expr = c;
    auto invalid = [&]() { x.mode = Mode::Invalid; };
    // The source expression of argument i (a spread call stands for all).
    auto arg = [&](std::size_t i) -> const syn::Expr* {
        if (c->args.empty()) return c;
        // The index is clamped because a spread call has more operands than source expressions. In
        // copy(g()) with two results, arg(0) and arg(1) are both g(), and messages about either
        // are placed there. With no arguments at all, the call itself stands in.
        return c->args[std::min<std::size_t>(i, c->args.size() - 1)];
    };
    if (c->has_dots && id != BuiltinId::Append) {
        error(c->pos, "invalid operation: invalid use of ... with built-in " + std::string(bs.name));
        // Nothing has evaluated the arguments at this point, so use_exprs goes over them before
        // the early return.
        use_exprs(c->args);
        return invalid();
    }
    // f(g()) with a multi-valued g spreads its results over the arguments.
    std::vector<Operand> spread;
    // make, new and Offsetof are left out because their argument is a type or a selector, not a
    // value.
    if (nargs == 1 && id != BuiltinId::Make && id != BuiltinId::New && id != BuiltinId::Offsetof) {
        const syn::Expr* a0 = arg(0);
        while (auto* p = syn::as<syn::ParenExpr>(a0)) a0 = p->x;
        if (syn::as<syn::CallExpr>(a0)) {
            multi_expr(spread, arg(0));
            // A call with one result lands in spread too. Later branches take the operand from
            // there, so the argument is not evaluated a second time.
            if (spread.size() == 1) single_value(spread[0]);
            if (spread.size() == 1 && spread[0].invalid()) return invalid();
            // The count has to be replaced before the checks below: copy(g()) has one source
            // argument but passes with two results.
            nargs = spread.size();
        }
    }
    std::string msg;
    // For variadic functions nargs is just the lower bound, so "too many" cannot arise for them
    // here.
    if (static_cast<int>(nargs) < bs.nargs) msg = "not enough";
    else if (!bs.variadic && static_cast<int>(nargs) > bs.nargs) msg = "too many";
    if (!msg.empty()) {
        // len() has no argument to point at, so the message goes to the closing parenthesis. For
        // "too many", arg(bs.nargs) is the first surplus argument: b in len(a, b).
        syn::Pos at = nargs == 0 ? c->rparen : syn::start_pos(arg(nargs - 1));
        if (msg == "too many") at = syn::start_pos(arg(bs.nargs));
        error(at, "invalid operation: " + msg + " arguments for " + expr_str(c) + " (expected " +
                      std::to_string(bs.nargs) + ", found " + std::to_string(nargs) + ")");
        use_exprs(c->args);
        return invalid();
    }
    // Arguments that are values (make and new take a type first; Offsetof a selector).
    std::vector<Operand> args;
    auto eval_all = [&](std::size_t from) {
        // Spread operands were evaluated above and are just copied.
        if (!spread.empty()) {
            for (std::size_t i = from; i < spread.size(); i++) args.push_back(spread[i]);
            for (const Operand& o : args)
                if (o.invalid()) return false;
            return true;
        }
        // The arguments are evaluated in full before validity is tested, so that a call with two
        // bad arguments gets both reported.
        for (std::size_t i = from; i < nargs; i++) {
            Operand o;
            expr(o, arg(i));
            args.push_back(o);
        }
        for (const Operand& o : args)
            if (o.invalid()) return false;
        return true;
    };
    const Type* int_t = m_ctx.basic(BasicKind::Int);
    switch (id) {
        case BuiltinId::Len:
        case BuiltinId::Cap: {
            if (!eval_all(0)) return invalid();
            Operand& a = args[0];
            const Type* t = a.type;
            const Type* u = shape_type(t);
            bool ok = false;
            bool is_const = false;
            constant::Value val;
            // A pointer to an array is treated like the array: for p of type *[4]int, len(p) is 4.
            if (u && u->kind() == TypeKind::Pointer && u->as<Pointer>()->elem()->underlying() &&
                u->as<Pointer>()->elem()->underlying()->kind() == TypeKind::Array)
                u = u->as<Pointer>()->elem()->underlying();
            if (u) {
                // Strings have a length but no capacity, so cap of a string falls through to the
                // error. The same holds for maps below.
                if (is_string(u) && id == BuiltinId::Len) {
                    ok = true;
                    if (a.mode == Mode::Constant) {
                        is_const = true;
                        // The length is the number of bytes, not of characters: "é" in UTF-8
                        // counts as 2.
                        val = constant::Value::make_int64(static_cast<std::int64_t>(a.val.string_val().size()));
                    }
                } else if (u->kind() == TypeKind::Array) {
                    ok = true;
                    // The length of an array is known from its type, so len([3]int{}) is the
                    // constant 3. If the argument contains a call or a receive, it has to be
                    // executed, and the result is an ordinary int value.
                    if (!has_call_or_recv(arg(0), m_info)) {
                        is_const = true;
                        val = constant::Value::make_int64(u->as<Array>()->len());
                    }
                } else if (u->kind() == TypeKind::Slice || u->kind() == TypeKind::Chan) {
                    ok = true;
                } else if (u->kind() == TypeKind::Map && id == BuiltinId::Len) {
                    ok = true;
                }
            } else if (is_type_param(t)) {
                ok = true;  // checked per term at instantiation
            }
            if (!ok) {
                error(syn::start_pos(arg(0)), "invalid argument: " + operand_string(a) + " for built-in " + bs.name);
                return invalid();
            }
            // A string literal is still untyped here; converting it settles its recorded type as
            // string.
            if (is_untyped(a.type)) convert_untyped(a, m_ctx.basic(BasicKind::String));
            x.type = int_t;
            x.mode = is_const ? Mode::Constant : Mode::Value;
            x.val = val;
            return;
        }
        case BuiltinId::Append: {
            // append does not use eval_all: the slice comes first, since its element type serves
            // as the hint for evaluating the remaining arguments.
            Operand s;
            if (!spread.empty()) s = spread[0];
            else expr(s, arg(0));
            if (s.invalid()) {
                use_exprs(c->args);
                return invalid();
            }
            // An untyped nil has no element type to check the other arguments against, and so gets
            // a message of its own.
            if (s.is_nil()) {
                error(syn::start_pos(arg(0)), "first argument to append must be a typed slice; found untyped nil");
                use_exprs(c->args);
                return invalid();
            }
            const Type* u = shape_type(s.type);
            const Slice* sl = u ? u->as<Slice>() : nullptr;
            if (!sl) {
                error(syn::start_pos(arg(0)), "invalid argument: " + operand_string(s) + " is not a slice");
                use_exprs(c->args);
                return invalid();
            }
            if (c->has_dots) {
                // The ... form takes the slice and one more operand, so append(s, a, b...) with
                // its three arguments is refused.
                if (nargs != 2) {
                    error(c->pos, "can only use ... with final argument in list");
                    use_exprs(c->args);
                    return invalid();
                }
                Operand y;
                expr(y, arg(1));
                if (y.invalid()) return invalid();
                // append([]byte, string...) is allowed, also for a type
                // parameter whose types are all strings or byte slices.
                auto bytes_or_string = [&](const Type* t) {
                    if (is_string(t)) return true;
                    const Type* u = t->underlying();
                    const Slice* ys = u ? u->as<Slice>() : nullptr;
                    return ys && is_basic_kind(ys->elem(), BasicKind::Uint8);
                };
                bool all_bs = false;
                if (const TypeParam* tp = y.type->as<TypeParam>(); tp && tp->constraint() && !tp->constraint()->all_types()) {
                    // Starting from "has terms" keeps an empty term list from passing the loop as
                    // if its types had all qualified.
                    all_bs = !tp->constraint()->terms().empty();
                    for (const Term& term : tp->constraint()->terms()) all_bs = all_bs && bytes_or_string(term.type);
                }
                // Such a type parameter is accepted as it stands; there is nothing to convert.
                if (is_basic_kind(sl->elem(), BasicKind::Uint8) && all_bs) {
                } else if (is_basic_kind(sl->elem(), BasicKind::Uint8) && is_string(shape_type(y.type) ? shape_type(y.type) : y.type)) {
                    if (is_untyped(y.type)) convert_untyped(y, m_ctx.basic(BasicKind::String));
                } else {
                    // For a defined slice type the operand is checked against the plain slice type
                    // with the same element. Two different defined types over []int are not
                    // assignable to each other, but each is assignable to []int, so append(a,
                    // b...) works for them.
                    assignment(y, s.type->underlying() == s.type ? s.type : m_ctx.slice(sl->elem()), "argument to append");
                }
            } else {
                for (std::size_t i = 1; i < nargs; i++) {
                    Operand y;
                    if (!spread.empty()) y = spread[i];
                    else expr(y, arg(i), sl->elem());
                    // Checking against the element type also converts constants: in append(s, 1)
                    // with s a []float64, the 1 becomes a float64.
                    assignment(y, sl->elem(), "argument to append");
                }
            }
            x.mode = Mode::Value;
            // The result keeps the type of the first argument, so appending to a defined slice
            // type yields that type again.
            x.type = s.type;
            return;
        }
        case BuiltinId::Clear: {
            if (!eval_all(0)) return invalid();
            const Type* u = shape_type(args[0].type);
            // A type parameter may have no single shape, in which case u is null and the call is
            // refused.
            if (!u || (u->kind() != TypeKind::Map && u->kind() != TypeKind::Slice)) {
                error(syn::start_pos(arg(0)), "invalid argument: " + operand_string(args[0]) +
                                                      " must be a map or slice");
                return invalid();
            }
            // Mode::NoValue with the empty tuple marks a call without a result, so it cannot be
            // used as an operand. close, delete, panic, print and println end the same way.
            x.mode = Mode::NoValue;
            x.type = m_ctx.empty_tuple();
            return;
        }
        case BuiltinId::Close: {
            if (!eval_all(0)) return invalid();
            const Type* u = shape_type(args[0].type);
            const Chan* ch = u ? u->as<Chan>() : nullptr;
            if (!ch) {
                error(syn::start_pos(arg(0)), "invalid operation: non-chan argument " + operand_string(args[0]) + " to close");
                return invalid();
            }
            // Only the receive-only direction is refused; a send-only channel may be closed.
            if (ch->dir() == ChanDir::Recv) {
                error(syn::start_pos(arg(0)), "invalid operation: cannot close receive-only channel " + operand_string(args[0]));
                return invalid();
            }
            x.mode = Mode::NoValue;
            x.type = m_ctx.empty_tuple();
            return;
        }
        case BuiltinId::Complex: {
            if (!eval_all(0)) return invalid();
            Operand& a = args[0];
            Operand& b = args[1];
            // Untyped operands take each other's type, or float64 together.
            if (is_untyped(a.type) && !is_untyped(b.type)) convert_untyped(a, b.type);
            else if (is_untyped(b.type) && !is_untyped(a.type)) convert_untyped(b, a.type);
            // convert_untyped has already reported the failure, so there is no second message
            // here.
            if (a.invalid() || b.invalid()) return invalid();
            if (is_untyped(a.type) && is_untyped(b.type)) {
                // Two untyped constants stay untyped: complex(1, 2) is the untyped complex
                // constant 1+2i and can still become complex64 or complex128 later.
                if (a.mode == Mode::Constant && b.mode == Mode::Constant) {
                    constant::Value re = constant::to_float(a.val), im = constant::to_float(b.val);
                    // A constant with no float form, such as a string, comes back as unknown.
                    if (re.is_unknown() || im.is_unknown()) {
                        error(syn::start_pos(arg(0)), "invalid operation: complex(" + expr_str(arg(0)) + ", " +
                                                              expr_str(arg(1)) + ") (mismatched types)");
                        return invalid();
                    }
                    x.mode = Mode::Constant;
                    x.val = constant::Value::make_complex(re, im);
                    x.type = m_ctx.basic(BasicKind::UntypedComplex);
                    return;
                }
                // At least one operand has no constant value here, so the result needs a typed
                // form; with float64 on both sides it will be complex128.
                convert_untyped(a, m_ctx.basic(BasicKind::Float64));
                convert_untyped(b, m_ctx.basic(BasicKind::Float64));
            }
            // Types are compared by address, so equal types have to be the same object.
            if (a.type != b.type) {
                error(syn::start_pos(arg(0)), "invalid operation: " + expr_str(c) + " (mismatched types " +
                                                      type_string(a.type) + " and " + type_string(b.type) + ")");
                return invalid();
            }
            const Type* res = nullptr;
            // The result is twice as wide as its parts: two float32 make a complex64, two float64
            // a complex128.
            if (is_basic_kind(a.type, BasicKind::Float32)) res = m_ctx.basic(BasicKind::Complex64);
            else if (is_basic_kind(a.type, BasicKind::Float64)) res = m_ctx.basic(BasicKind::Complex128);
            if (!res) {
                error(syn::start_pos(arg(0)), "invalid operation: complex(" + expr_str(arg(0)) + ", " +
                                                      expr_str(arg(1)) + ") (arguments have type " +
                                                      type_string(a.type) + ", expected floating-point)");
                return invalid();
            }
            x.type = res;
            if (a.mode == Mode::Constant && b.mode == Mode::Constant) {
                x.mode = Mode::Constant;
                x.val = constant::Value::make_complex(constant::to_float(a.val), constant::to_float(b.val));
            } else {
                x.mode = Mode::Value;
            }
            return;
        }
        case BuiltinId::Real:
        case BuiltinId::Imag: {
            if (!eval_all(0)) return invalid();
            Operand& a = args[0];
            if (is_untyped(a.type)) {
                if (a.mode == Mode::Constant) {
                    // An untyped number need not be written as complex: real(5) is the untyped
                    // float 5, and imag(5) is 0.
                    constant::Value v = constant::to_complex(a.val);
                    if (v.is_unknown()) {
                        error(syn::start_pos(arg(0)), "invalid argument: " + operand_string(a) +
                                                              " must be of complex type");
                        return invalid();
                    }
                    x.mode = Mode::Constant;
                    x.val = id == BuiltinId::Real ? v.real() : v.imag();
                    x.type = m_ctx.basic(BasicKind::UntypedFloat);
                    return;
                }
                // A non-constant untyped operand becomes complex128, which leads to a float64
                // result below.
                convert_untyped(a, m_ctx.basic(BasicKind::Complex128));
            }
            const Type* res = nullptr;
            if (is_basic_kind(a.type, BasicKind::Complex64)) res = m_ctx.basic(BasicKind::Float32);
            else if (is_basic_kind(a.type, BasicKind::Complex128)) res = m_ctx.basic(BasicKind::Float64);
            if (!res) {
                error(syn::start_pos(arg(0)), "invalid argument: " + operand_string(a) + " must be of complex type");
                return invalid();
            }
            x.type = res;
            if (a.mode == Mode::Constant) {
                x.mode = Mode::Constant;
                x.val = id == BuiltinId::Real ? a.val.real() : a.val.imag();
            } else {
                x.mode = Mode::Value;
            }
            return;
        }
        case BuiltinId::Copy: {
            if (!eval_all(0)) return invalid();
            const Type* du = shape_type(args[0].type);
            const Type* su = shape_type(args[1].type);
            const Slice* ds = du ? du->as<Slice>() : nullptr;
            bool ok = ds != nullptr;
            if (ok) {
                // Copying from a string into a byte slice is the one case where the source is not
                // a slice. An untyped literal becomes a string first.
                if (su && is_string(su) && is_basic_kind(ds->elem(), BasicKind::Uint8)) {
                    if (is_untyped(args[1].type)) convert_untyped(args[1], m_ctx.basic(BasicKind::String));
                } else {
                    const Slice* ss = su ? su->as<Slice>() : nullptr;
                    // The element types must be the same object. The names of defined slice types
                    // play no part, as both sides were reduced to their shape above.
                    ok = ss && ss->elem() == ds->elem();
                }
            }
            if (!ok) {
                error(syn::start_pos(arg(0)), "invalid argument: copy expects slice arguments; found " +
                                                      operand_string(args[0]) + " and " + operand_string(args[1]));
                return invalid();
            }
            x.mode = Mode::Value;
            // The result is the number of elements copied, hence int for whatever element type.
            x.type = int_t;
            return;
        }
        case BuiltinId::Delete: {
            if (!eval_all(0)) return invalid();
            const Type* u = shape_type(args[0].type);
            const Map* m = u ? u->as<Map>() : nullptr;
            if (!m) {
                error(syn::start_pos(arg(0)), "invalid argument: " + operand_string(args[0]) + " is not a map");
                return invalid();
            }
            // A key of the wrong type is reported inside assignment. The call has no result that
            // could be spoiled, so x is filled in the same way afterwards.
            assignment(args[1], m->key(), "argument to delete");
            x.mode = Mode::NoValue;
            x.type = m_ctx.empty_tuple();
            return;
        }
        case BuiltinId::Make: {
            const Type* t = type_expr(arg(0));
            if (is_invalid(t)) {
                // The sizes are still evaluated when the type is bad, so that errors in them are
                // found and the names in them are resolved.
                for (std::size_t i = 1; i < nargs; i++) {
                    Operand o;
                    expr(o, arg(i));
                }
                return invalid();
            }
            const Type* u = shape_type(t);
            std::size_t min = 1;
            if (u && u->kind() == TypeKind::Slice) {
                // The count includes the type argument. A slice needs a length, so make([]int)
                // with one argument is refused, and two or three are expected; a map or channel
                // takes one or two.
                min = 2;
            } else if (!u || (u->kind() != TypeKind::Map && u->kind() != TypeKind::Chan)) {
                error(syn::start_pos(arg(0)), "invalid argument: cannot make " + expr_str(arg(0)) +
                                                      "; type must be slice, map, or channel");
                return invalid();
            }
            if (nargs < min || nargs > min + 1) {
                error(c->pos, "invalid operation: " + expr_str(c) + " expects " + std::to_string(min) + " or " +
                                  std::to_string(min + 1) + " arguments; found " + std::to_string(nargs));
                return invalid();
            }
            // -1 marks a size that is absent or not a usable constant. Valid constants are not
            // negative, so the two cannot be confused.
            std::int64_t sizes[2] = {-1, -1};
            for (std::size_t i = 1; i < nargs; i++) {
                Operand o;
                expr(o, arg(i));
                if (o.invalid()) continue;
                if (o.mode == Mode::Constant) {
                    constant::Value iv = constant::to_int(o.val);
                    // A typed constant must have an integer type even if its value is whole, so
                    // float64(2) is refused here while an untyped 2.0 goes on and counts as 2.
                    if (!is_untyped(o.type) && !is_integer(o.type)) {
                        error(syn::start_pos(arg(i)), "invalid argument: index " + operand_string(o) + " must be integer");
                        continue;
                    }
                    if (iv.kind() != constant::Kind::Int) {
                        convert_untyped(o, int_t);  // "0.5 (untyped float constant) truncated to int"
                        continue;
                    }
                    if (iv.sign() < 0) {
                        error(syn::start_pos(arg(i)), "invalid argument: index " + operand_string(o) +
                                                              " must not be negative");
                        continue;
                    }
                    // int64_val gives no result for a constant beyond 64 bits, such as 1<<70,
                    // which is then reported as too large for int.
                    if (auto v = iv.int64_val()) {
                        sizes[i - 1] = *v;
                    } else {
                        error(syn::start_pos(arg(i)), "invalid argument: index " + operand_string(o) + " overflows int");
                        continue;
                    }
                    if (is_untyped(o.type)) convert_untyped(o, int_t);
                } else if (is_untyped(o.type)) {
                    convert_untyped(o, int_t);  // a non-constant untyped shift
                } else if (!all_terms(o.type, [](const Type* t) { return is_integer(t); })) {
                    error(syn::start_pos(arg(i)), "cannot convert " + operand_string(o) + " to type int");
                }
            }
            // The two sizes can be compared only if both are known: make([]int, 10, 5) is an
            // error, while a size held in a variable leaves -1 and skips the test. Maps and
            // channels have one size at most, so the second stays -1.
            if (sizes[0] >= 0 && sizes[1] >= 0 && sizes[0] > sizes[1])
                error(syn::start_pos(arg(1)), "invalid argument: length and capacity swapped");
            // An error in a size has been reported by now, but the type is known all the same, so
            // the result stays usable and causes no follow-on errors.
            x.mode = Mode::Value;
            x.type = t;
            return;
        }
        case BuiltinId::New: {
            // The argument is resolved as a type and not evaluated as a value; new(int) gives a
            // *int.
            const Type* t = var_type(arg(0));
            if (is_invalid(t)) return invalid();
            x.mode = Mode::Value;
            x.type = m_ctx.pointer(t);
            return;
        }
        case BuiltinId::Panic: {
            if (!eval_all(0)) return invalid();
            // The empty interface as target gives an untyped constant its default type, so
            // panic("x") passes a string.
            assignment(args[0], m_ctx.empty_interface(), "argument to panic");
            x.mode = Mode::NoValue;
            x.type = m_ctx.empty_tuple();
            return;
        }
        case BuiltinId::Print:
        case BuiltinId::Println: {
            // The result is ignored on purpose: the loop skips invalid arguments and still checks
            // the rest, and the call has no value to invalidate.
            eval_all(0);
            for (Operand& a : args) {
                if (a.invalid()) continue;
                // With no target type, constants take their defaults: print(1) prints an int, and
                // print(nil) is an error because nil has none.
                assignment(a, nullptr, std::string("argument to built-in ") + bs.name);
            }
            x.mode = Mode::NoValue;
            x.type = m_ctx.empty_tuple();
            return;
        }
        case BuiltinId::Recover:
            x.mode = Mode::Value;
            // The type of the recovered value is not known in advance, so the result is an empty
            // interface.
            x.type = m_ctx.empty_interface();
            return;
        case BuiltinId::Max:
        case BuiltinId::Min: {
            if (!eval_all(0)) return invalid();
            // acc carries the common type and, while the arguments so far are constant, the best
            // value among them. It is a copy, so args[0] keeps its original type.
            Operand acc = args[0];
            // The loop starts at 0 so that the first argument is tested for ordering too; it is
            // not matched against itself.
            for (std::size_t i = 0; i < args.size(); i++) {
                Operand& a = args[i];
                if (!is_ordered(a.type) && !is_type_param(a.type)) {
                    error(syn::start_pos(a.expr), "invalid argument: " + operand_string(a) + " cannot be ordered");
                    return invalid();
                }
                if (i == 0) continue;
                match_types(acc, a);
                if (acc.invalid() || a.invalid()) return invalid();
                if (acc.type != a.type) {
                    error(syn::start_pos(a.expr), "invalid argument: mismatched types " + type_string(acc.type) +
                                                      " (previous argument) and " + type_string(a.type) + " (type of " +
                                                      expr_str(a.expr) + ")");
                    return invalid();
                }
                if (acc.mode == Mode::Constant && a.mode == Mode::Constant) {
                    bool less = constant::compare(a.val, constant::Op::Lss, acc.val);
                    // The new value is taken when "is smaller" agrees with "is min". After 3, a 1
                    // gives less = true, so min takes the 1 and max keeps the 3. With 1 and then
                    // 3, less is false, so max takes the 3.
                    if ((id == BuiltinId::Min) == less) acc.val = a.val;
                } else {
                    // One non-constant argument makes the result non-constant for good, since the
                    // comparison above needs acc to be constant.
                    acc.mode = Mode::Value;
                }
            }
            x.mode = acc.mode == Mode::Constant ? Mode::Constant : Mode::Value;
            x.type = acc.type;
            x.val = acc.val;
            if (x.mode != Mode::Constant) {
                // Arguments before the first typed one may still be untyped. In min(1, 2, x) with
                // x a float64, the type reaches acc only at x, and the earlier 1 and 2 are
                // converted here.
                for (Operand& a : args)
                    if (is_untyped(a.type)) convert_untyped(a, m_ctx.default_type(acc.type));
                if (is_untyped(x.type)) x.type = m_ctx.default_type(x.type);
            }
            return;
        }
        case BuiltinId::Sizeof:
        case BuiltinId::Alignof: {
            if (!eval_all(0)) return invalid();
            Operand& a = args[0];
            // An untyped constant is measured as its default type, so Sizeof(1) is the size of an
            // int.
            assignment(a, nullptr, std::string("argument to unsafe.") + bs.name);
            if (a.invalid()) return invalid();
            std::int64_t v = id == BuiltinId::Sizeof ? size_of(a.type) : align_of(a.type);
            x.type = m_ctx.basic(BasicKind::Uintptr);
            // A negative result means that no size is known. That, or a type parameter, leaves the
            // call a uintptr value computed later instead of a constant.
            if (v < 0 || is_type_param(a.type)) {
                x.mode = Mode::Value;
                return;
            }
            x.mode = Mode::Constant;
            x.val = constant::Value::make_int64(v);
            return;
        }
        case BuiltinId::Offsetof: {
            // The selector is not evaluated as a whole: the branch needs the path to the field,
            // not its value, so just the part before the dot goes through expr.
            const syn::Expr* arg = c->args[0];
            while (auto* p = syn::as<syn::ParenExpr>(arg)) arg = p->x;
            auto* sel = syn::as<syn::SelectorExpr>(arg);
            if (!sel) {
                error(syn::start_pos(arg), "invalid argument: " + expr_str(arg) + " is not a selector expression");
                use_exprs(c->args);
                return invalid();
            }
            Operand base;
            expr(base, sel->x);
            if (base.invalid()) return invalid();
            Selection s = lookup_field_or_method(m_ctx, base.type, sel->sel->value, m_pkg);
            if (s.kind != Selection::Kind::Field) {
                error(sel->sel->pos, "invalid argument: " + expr_str(arg) + " is not a field selector");
                return invalid();
            }
            // Since expr does not see the selector, the use of the field has to be recorded by
            // hand.
            record_use(sel->sel, s.obj);
            // Sum of offsets along the embedding path; an embedded pointer on
            // the way is an error (x itself may be a pointer).
            const Type* t = base.type;
            if (const Pointer* bp = t->as<Pointer>()) t = bp->elem();
            {
                const Type* w = t;
                // The last step of the path is left out, because the selected field may itself be
                // a pointer; only the embedded fields leading to it may not.
                for (std::size_t k = 0; k + 1 < s.index.size(); k++) {
                    const Type* u = w->underlying();
                    const Struct* st = u ? u->as<Struct>() : nullptr;
                    if (!st) break;
                    w = st->field(s.index[k])->type();
                    if (w->kind() == TypeKind::Pointer) {
                        error(sel->sel->pos, "invalid argument: field " + std::string(sel->sel->value) +
                                                 " is embedded via a pointer in " + expr_str(sel->x));
                        return invalid();
                    }
                }
            }
            std::int64_t off = 0;
            bool known = true;
            // Each step adds the field's offset within its own struct, then moves into that
            // field's type. With an embedded struct at offset 8 and the field at 4 inside it, the
            // result is 8 + 4 = 12.
            for (int idx : s.index) {
                const Type* u = t->underlying();
                const Struct* st = u ? u->as<Struct>() : nullptr;
                if (!st) break;
                std::vector<std::int64_t> offs = field_offsets(st);
                if (static_cast<std::size_t>(idx) >= offs.size()) {
                    known = false;  // a field of a type without a size (type parameter)
                    break;
                }
                off += offs[idx];
                t = st->field(idx)->type();
            }
            if (!known) {
                x.mode = Mode::Value;
                x.type = m_ctx.basic(BasicKind::Uintptr);
                return;
            }
            // The selector gets its entry as a variable of the field's type here, for the same
            // reason as the recorded use above.
            Operand fx;
            fx.mode = Mode::Variable;
            fx.type = s.obj->type();
            fx.expr = arg;
            record(arg, fx);
            x.mode = Mode::Constant;
            x.type = m_ctx.basic(BasicKind::Uintptr);
            x.val = constant::Value::make_int64(off);
            return;
        }
        case BuiltinId::Add: {
            if (!eval_all(0)) return invalid();
            assignment(args[0], m_ctx.basic(BasicKind::UnsafePointer), "argument to unsafe.Add");
            // An untyped offset such as 4 becomes an int. The result is an unsafe.Pointer again,
            // so calls can be chained.
            convert_untyped(args[1], int_t);
            x.mode = Mode::Value;
            x.type = m_ctx.basic(BasicKind::UnsafePointer);
            return;
        }
        case BuiltinId::SliceOf: {
            if (!eval_all(0)) return invalid();
            // Looking at the underlying type also admits defined pointer types. A type without one
            // ends in the same error as a non-pointer.
            const Pointer* p = args[0].type->underlying() ? args[0].type->underlying()->as<Pointer>() : nullptr;
            if (!p) {
                error(syn::start_pos(arg(0)), "invalid argument: " + operand_string(args[0]) + " is not a pointer");
                return invalid();
            }
            convert_untyped(args[1], int_t);
            x.mode = Mode::Value;
            // A *T gives a []T; the length argument does not enter into the type.
            x.type = m_ctx.slice(p->elem());
            return;
        }
        case BuiltinId::SliceData: {
            if (!eval_all(0)) return invalid();
            const Slice* s = args[0].type->underlying() ? args[0].type->underlying()->as<Slice>() : nullptr;
            if (!s) {
                error(syn::start_pos(arg(0)), "invalid argument: " + operand_string(args[0]) + " is not a slice");
                return invalid();
            }
            x.mode = Mode::Value;
            // This is the reverse of unsafe.Slice: a []T gives a *T, with the element type taken
            // from the underlying slice.
            x.type = m_ctx.pointer(s->elem());
            return;
        }
        case BuiltinId::StringOf: {
            if (!eval_all(0)) return invalid();
            // Uint8 is Go's byte, so the first argument has to be assignable to *byte.
            assignment(args[0], m_ctx.pointer(m_ctx.basic(BasicKind::Uint8)), "argument to unsafe.String");
            convert_untyped(args[1], int_t);
            x.mode = Mode::Value;
            x.type = m_ctx.basic(BasicKind::String);
            return;
        }
        case BuiltinId::StringData: {
            if (!eval_all(0)) return invalid();
            // The string target turns an untyped literal into a string and reports other types;
            // the result is a *byte either way.
            assignment(args[0], m_ctx.basic(BasicKind::String), "argument to unsafe.StringData");
            x.mode = Mode::Value;
            x.type = m_ctx.pointer(m_ctx.basic(BasicKind::Uint8));
            return;
        }
    }
}

}  // namespace goi::types
