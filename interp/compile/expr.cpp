// Expressions: each compiles into a run of destination slots (expr_to) or
// into whatever slots already hold it (expr: a local's own slots). Typed
// ops are chosen from the checker's types: integer arithmetic in 64 bits
// then narrowed, floats and complex by width, strings by the string ops.
#include <cstring>

#include "interp/compile/natives.h"
#include "interp/compile/unit.h"
#include "interp/types/predicates.h"
#include "interp/types/sizes.h"
#include "interp/vm/slice_mode.h"

namespace goi::compile {

namespace {

using types::BasicKind;
using types::TypeKind;

// Looks through named types. Invalid stands for a type that is not basic, and narrow emits nothing
// for it.
BasicKind bkind(const Type* t) {
    auto* b = t->underlying()->as<types::Basic>();
    return b ? b->basic_kind() : BasicKind::Invalid;
}

const syn::Expr* unparen(const syn::Expr* e) {
    while (auto* p = syn::as<syn::ParenExpr>(e)) e = p->x;
    return e;
}

}  // namespace

// Restores the rule that a small integer fills its whole 64-bit slot, sign-extended if signed and
// zero-extended if not. Arithmetic runs in 64 bits and can leave stray high bits: int8 127 + 1
// gives 128, which Sext8 turns into -128, and uint8 255 + 1 gives 256, which Zext8 turns into 0.
// The 64-bit comparisons elsewhere give right answers only because of this.
void FnCompiler::narrow(std::uint32_t r, const Type* t) {
    switch (bkind(t)) {
        case BasicKind::Int8: m_b.ab(Op::Sext8, r, r); break;
        case BasicKind::Int16: m_b.ab(Op::Sext16, r, r); break;
        case BasicKind::Int32: m_b.ab(Op::Sext32, r, r); break;
        case BasicKind::Uint8: m_b.ab(Op::Zext8, r, r); break;
        case BasicKind::Uint16: m_b.ab(Op::Zext16, r, r); break;
        case BasicKind::Uint32: m_b.ab(Op::Zext32, r, r); break;
        default: break;
    }
}

// Compiles one side of a binary operation whose other side has type t. The slot returned may be a
// variable's own, so the caller may read it but must not write to it.
std::uint32_t FnCompiler::operand(const syn::Expr* e, const Type* t) {
    const types::TypeAndValue* x = tv(unparen(e));
    // Constants meet the other operand's type (also in generic code, where
    // the recorded type may be the constant's default type).
    if (x && x->mode == types::Mode::Constant && t && sub(x->type) != t && !types::is_untyped(t) &&
        !(!m_subst.empty() && syn::as<syn::CallExpr>(unparen(e))) &&
        !types::is_interface(t) && types::is_const_type(t)) {
        // The constant is built directly in t, so that in x + 1 with x a float32 both slots have
        // the same representation. Calls in generic code are kept out of this branch because an
        // unsafe.Sizeof recorded as a constant must be worked out per instance, which expr_to
        // does.
        std::uint32_t r = tmp(words(t));
        constant_to(x->value, t, r);
        return r;
    }
    return expr(e);
}

// Returns the slots that hold the value, copying as little as possible. Temporaries taken on the
// way stay allocated; a caller that wants them back saves m_top first and restores it once the
// value is used.
std::uint32_t FnCompiler::expr(const syn::Expr* e) {
    e = unparen(e);
    if (auto* n = syn::as<syn::Name>(e)) {
        const types::TypeAndValue* t = tv(e);
        if (!t || t->mode != types::Mode::Constant) {
            if (const types::Var* v = var_of(n)) {
                Local l;
                // An unboxed local is handed out in place, without a copy. A boxed one has only
                // its cell's address in l.slot, so it falls through to expr_to, which loads the
                // value.
                if (find_local(v, &l) && !l.boxed) return l.slot;
            }
        }
    }
    if (auto* c = syn::as<syn::CallExpr>(e)) {
        const types::TypeAndValue* t = tv(e);
        // The result is used where the call left it; only a call that folds to a constant goes on
        // to the general path.
        if (t && t->mode != types::Mode::Constant) return call(c);
    }
    std::uint32_t r = tmp(words(type_of(e)));
    expr_to(e, r);
    return r;
}

// Compiles e as a value of type t, for places where the target type decides the representation,
// such as literal elements and operands compared with an interface. convert_value does the same
// step for a value already in slots.
void FnCompiler::expr_as(const syn::Expr* e, const Type* t, std::uint32_t dst) {
    const types::TypeAndValue* x = tv(unparen(e));
    if (x && x->mode == types::Mode::NilValue) {
        // The zero value is that of t, as an untyped nil cannot tell how many slots to clear.
        zero(dst, t);
        return;
    }
    const Type* from = type_of(e);
    // Inside an instance of a generic function a call recorded as a constant may depend on the
    // type arguments, so its recorded value is not used for a concrete target.
    bool generic_call = !m_subst.empty() && syn::as<syn::CallExpr>(unparen(e));
    if (x && x->mode == types::Mode::Constant && !types::is_interface(t) && !generic_call) {
        constant_to(x->value, t, dst);
        return;
    }
    if (x && x->mode == types::Mode::Constant && types::is_interface(t) && !types::is_interface(from)) {
        std::uint32_t r = tmp(words(from));
        constant_to(x->value, from, r);
        convert_value(from, t, r, dst);
        return;
    }
    if (types::is_interface(t) && !types::is_interface(from)) {
        if (is_big(from) && x && x->mode == types::Mode::Variable) {
            // Too large for frame slots: copied from its place into the
            // interface's heap cell directly.
            std::uint32_t a = tmp(2);
            load_type(a, from);
            std::uint32_t p = address(e);
            m_b.ab(Op::Move, a + 1, p);
            native(native::box_from_memory, a);
            load_type(dst, from);
            m_b.ab(Op::Move, dst + 1, a);
            return;
        }
        std::uint32_t r = expr(e);
        convert_value(from, t, r, dst);
        return;
    }
    // No interface has to be made here: the value is either concrete and stays so, or already an
    // interface, whose two words are taken over unchanged.
    expr_to(e, dst);
}

void FnCompiler::convert_value(const Type* from, const Type* to, std::uint32_t src, std::uint32_t dst) {
    if (types::is_interface(to) && !types::is_interface(from)) {
        if (types::is_basic_kind(from, BasicKind::UntypedNil)) {
            zero(dst, to);
            return;
        }
        m_b.abx(Op::MakeIface, dst, src, reinterpret_cast<vm::Word>(rt(from)));
        return;
    }
    // Counts the words of the target type, so source and target must share one representation when
    // this line is reached.
    move(dst, src, words(to));
}

// Leaves the value of e in the words(T) slots from dst on. It is the general path: expr tries to
// avoid it by finding the value in place, and expr_as uses it once no conversion is left to do.
void FnCompiler::expr_to(const syn::Expr* e, std::uint32_t dst) {
    const types::TypeAndValue* t = tv(e);
    const Type* T = type_of(e);
    line(e->pos);
    if (t && t->mode == types::Mode::Constant) {
        // unsafe.Sizeof and friends of type-parameter operands are recorded
        // as constants of the generic body; compute them per instance.
        if (!m_subst.empty())
            if (auto* c = syn::as<syn::CallExpr>(e)) {
                const syn::Expr* f = unparen(c->fun);
                types::Object* o = nullptr;
                if (auto* n = syn::as<syn::Name>(f)) o = obj_of(n);
                else if (auto* s = syn::as<syn::SelectorExpr>(f)) o = obj_of(s->sel);
                if (auto* b = o ? o->as<types::Builtin>() : nullptr) {
                    auto id = b->id();
                    if (id == types::BuiltinId::Sizeof || id == types::BuiltinId::Alignof ||
                        id == types::BuiltinId::Offsetof) {
                        std::uint32_t save = m_top;
                        std::uint32_t r = builtin_call(c, id);
                        // The builtin's result sits in a temporary above the saved mark. It must
                        // be copied before m_top goes back, since the slot may be handed out again
                        // afterwards.
                        m_b.ab(Op::Move, dst, r);
                        m_top = save;
                        return;
                    }
                }
            }
        constant_to(t->value, T, dst);
        return;
    }
    if (t && t->mode == types::Mode::NilValue) {
        zero(dst, T);
        return;
    }
    switch (e->kind) {
        case syn::NodeKind::ParenExpr: expr_to(static_cast<const syn::ParenExpr*>(e)->x, dst); return;
        case syn::NodeKind::Name: {
            auto* n = static_cast<const syn::Name*>(e);
            types::Object* o = obj_of(n);
            if (!o) {
                zero(dst, T);
                return;
            }
            if (auto* v = o->as<types::Var>()) {
                Local l;
                if (find_local(v, &l)) {
                    // A boxed variable's slot holds the address of its cell, any other variable's
                    // slots hold the value.
                    if (l.boxed) load_mem(T, l.slot, 0, dst);
                    else move(dst, l.slot, words(T));
                    return;
                }
                // The cell's address is known while compiling and goes into the instruction as an
                // immediate.
                void* cell = m_unit.global_cell(v);
                std::int64_t size = size_bytes(T);
                // A value that fills whole words is copied by one LoadGlobal, for example a
                // 24-byte slice as three words. A bool, an int32 or a 12-byte struct is not a
                // multiple of 8, and a zero-size value has no word to copy, so these go through
                // load_mem, which works by type.
                if (size % 8 == 0 && size > 0 && !is_big(T)) {
                    m_b.abx(Op::LoadGlobal, dst, words(T), reinterpret_cast<vm::Word>(cell));
                } else {
                    std::uint32_t p = tmp(1);
                    m_b.ax(Op::LoadImm, p, reinterpret_cast<vm::Word>(cell));
                    load_mem(T, p, 0, dst);
                }
                return;
            }
            if (auto* f = o->as<types::Func>()) {
                std::vector<const Type*> targs;
                if (auto it = m_info.instances.find(n); it != m_info.instances.end())
                    for (const Type* a : it->second.targs) targs.push_back(sub(a));
                m_b.ax(Op::FuncValue, dst, reinterpret_cast<vm::Word>(m_unit.function_for(f, targs)));
                return;
            }
            zero(dst, T);
            return;
        }
        case syn::NodeKind::FuncLit: func_lit(static_cast<const syn::FuncLit*>(e), dst); return;
        case syn::NodeKind::CompositeLit: composite(static_cast<const syn::CompositeLit*>(e), dst); return;
        case syn::NodeKind::SelectorExpr: selector(static_cast<const syn::SelectorExpr*>(e), dst); return;
        case syn::NodeKind::IndexExpr: index(static_cast<const syn::IndexExpr*>(e), dst); return;
        case syn::NodeKind::SliceExpr: slice_expr(static_cast<const syn::SliceExpr*>(e), dst); return;
        case syn::NodeKind::AssertExpr: assert_expr(static_cast<const syn::AssertExpr*>(e), dst, -1); return;
        case syn::NodeKind::CallExpr: {
            std::uint32_t save = m_top;
            std::uint32_t r = call(static_cast<const syn::CallExpr*>(e));
            move(dst, r, words(T));
            // The call's temporaries are released only if dst lies below the saved mark. If dst is
            // itself above it, lowering m_top would give dst's slots to the next temporary and
            // overwrite the result.
            if (dst < save) m_top = save;
            return;
        }
        case syn::NodeKind::StarExpr: {
            std::uint32_t p = expr(static_cast<const syn::StarExpr*>(e)->x);
            load_mem(T, p, 0, dst);
            return;
        }
        case syn::NodeKind::UnaryExpr: {
            auto* u = static_cast<const syn::UnaryExpr*>(e);
            switch (u->op) {
                case syn::Token::Add: expr_to(u->x, dst); return;
                case syn::Token::Sub: {
                    std::uint32_t x = expr(u->x);
                    if (types::is_integer(T)) {
                        // Negation can leave the type's range: the int8 -128 becomes 128 in 64
                        // bits, and narrow brings it back to -128, as Go's wrap-around demands.
                        m_b.ab(Op::Neg, dst, x);
                        narrow(dst, T);
                    } else if (bkind(T) == BasicKind::Float64) {
                        m_b.ab(Op::NegF64, dst, x);
                    } else if (bkind(T) == BasicKind::Float32) {
                        m_b.ab(Op::NegF32, dst, x);
                    } else if (bkind(T) == BasicKind::Complex128) {
                        // The real and imaginary parts occupy two neighbouring slots, and each is
                        // negated on its own.
                        m_b.ab(Op::NegF64, dst, x);
                        m_b.ab(Op::NegF64, dst + 1, x + 1);
                    } else if (bkind(T) == BasicKind::Complex64) {
                        m_b.ax(Op::LoadImm, dst, 0x8000000080000000ull);
                        m_b.abc(Op::Xor, dst, dst, x);
                    }
                    return;
                }
                case syn::Token::Xor: {
                    std::uint32_t x = expr(u->x);
                    // Com flips all 64 bits, so an unsigned result needs its high bits cleared:
                    // ^uint8(5) has the low byte 0xfa and ends as 250.
                    m_b.ab(Op::Com, dst, x);
                    narrow(dst, T);
                    return;
                }
                case syn::Token::Not: {
                    std::uint32_t x = expr(u->x);
                    m_b.ab(Op::Not, dst, x);
                    return;
                }
                case syn::Token::And: {
                    const syn::Expr* x = unparen(u->x);
                    if (auto* cl = syn::as<syn::CompositeLit>(x)) {
                        const Type* lt = type_of(cl);
                        if (is_big(lt)) {
                            // Large literals are built in their cell.
                            m_b.ab(Op::Move, dst, composite_heap(cl));
                            return;
                        }
                        // The literal is complete in temporaries before its cell is allocated, and
                        // the pointer reaches dst only at the end, so the element expressions
                        // still see the old value of the destination.
                        std::uint32_t v = tmp(words(lt));
                        composite(cl, v);
                        std::uint32_t p = tmp(1);
                        m_b.ax(Op::New, p, reinterpret_cast<vm::Word>(rt(lt)));
                        store_mem(lt, p, 0, v);
                        m_b.ab(Op::Move, dst, p);
                        return;
                    }
                    // A frame slot has no address to give, so this depends on escape analysis
                    // having boxed the variable that x is rooted in.
                    std::uint32_t p = address(x);
                    m_b.ab(Op::Move, dst, p);
                    return;
                }
                case syn::Token::Arrow: {
                    const Type* ct = type_of(u->x);
                    recv_expr(u->x, ct->underlying()->as<types::Chan>()->elem(), dst, -1);
                    return;
                }
                default: break;
            }
            zero(dst, T);
            return;
        }
        case syn::NodeKind::BinaryExpr: binary(static_cast<const syn::BinaryExpr*>(e), dst); return;
        default:
            // The error is recorded and compilation goes on; dst still gets a defined value, so
            // that the ops after it can be emitted.
            m_unit.error("unsupported expression " + std::string(syn::node_kind_name(e->kind)));
            zero(dst, T);
            return;
    }
}

void FnCompiler::recv_expr(const syn::Expr* chan, const Type* elem, std::uint32_t dst, int ok_slot) {
    std::uint32_t c = expr(chan);
    // 0xffff in the third operand means that no ok result is wanted. A slot number must therefore
    // stay below it.
    m_b.abcx(Op::Recv, dst, c, ok_slot < 0 ? 0xffff : static_cast<std::uint32_t>(ok_slot),
             reinterpret_cast<vm::Word>(rt(elem)));
    // A small signed element must be sign-extended again before it is used as a 64-bit value;
    // unsigned elements and full words are left as received.
    if (is_signed_scalar(elem) && size_bytes(elem) < 8) narrow(dst, elem);
}

// ---- conditions --------------------------------------------------------------

void FnCompiler::cond_jump(const syn::Expr* e, bool jump_if, vm::Label l) {
    e = unparen(e);
    const types::TypeAndValue* t = tv(e);
    if (t && t->mode == types::Mode::Constant) {
        // A constant condition needs no test at run time: it becomes a plain jump if it matches
        // jump_if, and otherwise nothing, so control falls through.
        if (t->value.bool_val() == jump_if) m_b.jump(l);
        return;
    }
    if (auto* b = syn::as<syn::BinaryExpr>(e)) {
        if (b->op == syn::Token::AndAnd) {
            // Jumping when x && y is true takes both operands, so a false x must get past the test
            // of y to the code that follows, where skip is bound. Jumping when it is false is
            // simpler: either operand alone can go straight to l.
            if (jump_if) {
                vm::Label skip = m_b.new_label();
                cond_jump(b->x, false, skip);
                cond_jump(b->y, true, l);
                m_b.bind(skip);
            } else {
                cond_jump(b->x, false, l);
                cond_jump(b->y, false, l);
            }
            return;
        }
        if (b->op == syn::Token::OrOr) {
            // The mirror image of &&: one true operand decides the result, so here it is the jump
            // on false that needs the extra label.
            if (jump_if) {
                cond_jump(b->x, true, l);
                cond_jump(b->y, true, l);
            } else {
                vm::Label skip = m_b.new_label();
                cond_jump(b->x, true, skip);
                cond_jump(b->y, false, l);
                m_b.bind(skip);
            }
            return;
        }
        // Integer comparisons fuse with the jump.
        const Type* xt = type_of(b->x);
        const types::TypeAndValue* xv = tv(unparen(b->x));
        const types::TypeAndValue* yv = tv(unparen(b->y));
        // A constant on the left may carry only a default type, so in 0 < n the type of n decides
        // between signed and unsigned comparison.
        if (xv && xv->mode == types::Mode::Constant && !(yv && yv->mode == types::Mode::Constant)) xt = type_of(b->y);
        // Comparisons with nil and with interfaces look at more than two plain words, or at one
        // particular word, and are left to binary through the general path at the end.
        bool nil_cmp = (xv && xv->mode == types::Mode::NilValue) || (yv && yv->mode == types::Mode::NilValue);
        if (!nil_cmp && !types::is_interface(type_of(b->y)) && !types::is_interface(type_of(b->x)) &&
            (types::is_integer(xt) || types::is_boolean(xt) ||
                         (xt->underlying()->kind() == TypeKind::Pointer))) {
            bool uns = types::is_unsigned(xt) || xt->underlying()->kind() == TypeKind::Pointer;
            syn::Token op = b->op;
            // To jump when the comparison fails, the opposite comparison is emitted: leaving a
            // loop on i < 10 becomes a jump on i >= 10. This holds for integers, booleans and
            // pointers. Floats do not come here, since with a NaN both x < y and x >= y are false.
            if (!jump_if) {
                switch (op) {
                    case syn::Token::Eql: op = syn::Token::Neq; break;
                    case syn::Token::Neq: op = syn::Token::Eql; break;
                    case syn::Token::Lss: op = syn::Token::Geq; break;
                    case syn::Token::Leq: op = syn::Token::Gtr; break;
                    case syn::Token::Gtr: op = syn::Token::Leq; break;
                    case syn::Token::Geq: op = syn::Token::Lss; break;
                    default: op = syn::Token::Eof; break;
                }
            }
            // x < k and x >= k against small constants need no register.
            if (op != syn::Token::Eof && !uns && yv && yv->mode == types::Mode::Constant &&
                (op == syn::Token::Lss || op == syn::Token::Geq || op == syn::Token::Leq || op == syn::Token::Gtr)) {
                auto c = constant::to_int(yv->value).int64_val();
                // The immediate has 16 signed bits and may still grow by one below, so the upper
                // bound is 32766: x <= 32766 becomes x < 32767, the largest value that fits.
                if (c && *c > -32768 && *c < 32767) {
                    std::int64_t k = *c;
                    Op jop = Op::JumpLtSImm;
                    if (op == syn::Token::Geq) jop = Op::JumpGeSImm;
                    else if (op == syn::Token::Leq) k += 1;                               // x <= k: x < k+1
                    else if (op == syn::Token::Gtr) jop = Op::JumpGeSImm, k += 1;      // x > k: x >= k+1
                    std::uint32_t save = m_top;
                    std::uint32_t x = expr(b->x);
                    // The constant travels as its 16-bit pattern in an unsigned operand, so -1 is
                    // passed as 0xffff. The casts keep the sign from spreading into the upper bits
                    // of that operand.
                    m_b.jump_cmp(jop, x, static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(k))), l);
                    m_top = save;
                    return;
                }
            }
            if (op != syn::Token::Eof) {
                std::uint32_t save = m_top;
                const Type* yt = type_of(b->y);
                // Each side is given the other's type, so a constant on either side takes the
                // representation of the value it meets.
                std::uint32_t x = operand(b->x, yt);
                std::uint32_t y = operand(b->y, xt);
                switch (op) {
                    case syn::Token::Eql: m_b.jump_cmp(Op::JumpEq, x, y, l); break;
                    case syn::Token::Neq: m_b.jump_cmp(Op::JumpNe, x, y, l); break;
                    case syn::Token::Lss: m_b.jump_cmp(uns ? Op::JumpLtU : Op::JumpLtS, x, y, l); break;
                    case syn::Token::Leq: m_b.jump_cmp(uns ? Op::JumpLeU : Op::JumpLeS, x, y, l); break;
                    // There is no greater-than jump: x > y is emitted as y < x, and x >= y as y <=
                    // x.
                    case syn::Token::Gtr: m_b.jump_cmp(uns ? Op::JumpLtU : Op::JumpLtS, y, x, l); break;
                    case syn::Token::Geq: m_b.jump_cmp(uns ? Op::JumpLeU : Op::JumpLeS, y, x, l); break;
                    default: break;
                }
                m_top = save;
                return;
            }
        }
    }
    if (auto* u = syn::as<syn::UnaryExpr>(e); u && u->op == syn::Token::Not) {
        // Negation costs no op: only the sense of the jump is turned round.
        cond_jump(u->x, !jump_if, l);
        return;
    }
    // Conditions that do not fuse, such as calls, boolean variables and float or string
    // comparisons, are computed into a slot and tested there. The slot is free again once the jump
    // is emitted.
    std::uint32_t save = m_top;
    std::uint32_t r = expr(e);
    m_b.jump_if(jump_if ? Op::JumpIf : Op::JumpIfNot, r, l);
    m_top = save;
}

// ---- binary operators ----------------------------------------------------------

void FnCompiler::compare(syn::Token op, const Type* t, std::uint32_t a, std::uint32_t b, std::uint32_t dst) {
    const Type* u = t->underlying();
    // Turns a > b into b < a and a >= b into b <= a, so that below this point only ==, !=, < and
    // <= are left to handle. This is also right for floats with a NaN, where both forms are false.
    bool swap = op == syn::Token::Gtr || op == syn::Token::Geq;
    if (swap) {
        std::swap(a, b);
        op = op == syn::Token::Gtr ? syn::Token::Lss : syn::Token::Leq;
    }
    auto eqne = [&](Op eq) {
        m_b.abc(eq, dst, a, b);
        if (op == syn::Token::Neq) m_b.ab(Op::Not, dst, dst);
    };
    if (types::is_string(t)) {
        if (op == syn::Token::Eql || op == syn::Token::Neq) {
            eqne(Op::StrEq);
            return;
        }
        // Ordering takes two steps: StrCmp leaves a signed number, which is then compared with
        // zero. Below zero means a < b, and <= also accepts zero, the result for equal strings.
        std::uint32_t c = tmp(2);
        m_b.abc(Op::StrCmp, c, a, b);
        m_b.load_int(c + 1, 0);
        m_b.abc(op == syn::Token::Lss ? Op::LtS : Op::LeS, dst, c, c + 1);
        return;
    }
    if (types::is_float(t)) {
        bool f32 = bkind(t) == BasicKind::Float32;
        switch (op) {
            case syn::Token::Eql: m_b.abc(f32 ? Op::EqF32 : Op::EqF64, dst, a, b); return;
            case syn::Token::Neq: m_b.abc(f32 ? Op::NeF32 : Op::NeF64, dst, a, b); return;
            case syn::Token::Lss: m_b.abc(f32 ? Op::LtF32 : Op::LtF64, dst, a, b); return;
            case syn::Token::Leq: m_b.abc(f32 ? Op::LeF32 : Op::LeF64, dst, a, b); return;
            default: return;
        }
    }
    // Go defines only equality for complex numbers, so no ordering can arrive here.
    if (types::is_complex(t)) {
        eqne(bkind(t) == BasicKind::Complex64 ? Op::EqC64 : Op::EqC128);
        return;
    }
    if (types::is_interface(t)) {
        // Through the interface type's equality, which panics when the
        // dynamic types are equal but uncomparable (maps, funcs, slices, or
        // arrays and structs reaching one), element by element as Go does.
        // Different dynamic types are unequal without that call.
        vm::Label differ = m_b.new_label(), end = m_b.new_label();
        // Compares the first word of each operand, the dynamic type. Two nil interfaces agree in
        // it and go on to EqualT; an int and a string part here and give 0.
        m_b.jump_cmp(Op::JumpNe, a, b, differ);
        m_b.abcx(Op::EqualT, dst, a, b, reinterpret_cast<vm::Word>(rt(t)));
        m_b.jump(end);
        m_b.bind(differ);
        m_b.load_int(dst, 0);
        m_b.bind(end);
        // Both paths have met at end, so this one Not serves the unequal types as well as the
        // result of EqualT.
        if (op == syn::Token::Neq) m_b.ab(Op::Not, dst, dst);
        return;
    }
    if (u->kind() == TypeKind::Struct || u->kind() == TypeKind::Array) {
        // Composite values cannot be compared word by word in general: a string field must be
        // compared by content and a float field by value. The descriptor guides the comparison.
        m_b.abcx(Op::EqualT, dst, a, b, reinterpret_cast<vm::Word>(rt(t)));
        if (op == syn::Token::Neq) m_b.ab(Op::Not, dst, dst);
        return;
    }
    // What remains besides integers, such as booleans, pointers and channels, is compared as plain
    // unsigned words. Small integers can use the full 64-bit ops because narrow keeps their high
    // bits consistent.
    bool uns = types::is_unsigned(t) || !types::is_integer(t);
    switch (op) {
        case syn::Token::Eql: m_b.abc(Op::Eq, dst, a, b); return;
        case syn::Token::Neq: m_b.abc(Op::Ne, dst, a, b); return;
        case syn::Token::Lss: m_b.abc(uns ? Op::LtU : Op::LtS, dst, a, b); return;
        case syn::Token::Leq: m_b.abc(uns ? Op::LeU : Op::LeS, dst, a, b); return;
        default: return;
    }
}

void FnCompiler::binary(const syn::BinaryExpr* e, std::uint32_t dst) {
    const Type* T = type_of(e);
    if (e->op == syn::Token::AndAnd || e->op == syn::Token::OrOr) {
        vm::Label end = m_b.new_label();
        // x goes straight into dst. When the jump is taken dst already holds the answer, false for
        // && or true for ||, and y is not evaluated at all; otherwise y overwrites it and is the
        // answer.
        expr_to(e->x, dst);
        m_b.jump_if(e->op == syn::Token::AndAnd ? Op::JumpIfNot : Op::JumpIf, dst, end);
        expr_to(e->y, dst);
        m_b.bind(end);
        return;
    }
    // Operands and helpers live above this mark. Each way out below puts m_top back once the
    // result is in dst.
    std::uint32_t save = m_top;
    switch (e->op) {
        case syn::Token::Eql:
        case syn::Token::Neq:
        case syn::Token::Lss:
        case syn::Token::Leq:
        case syn::Token::Gtr:
        case syn::Token::Geq: {
            const types::TypeAndValue* xv = tv(unparen(e->x));
            const types::TypeAndValue* yv = tv(unparen(e->y));
            const Type* xt = type_of(e->x);
            const Type* yt = type_of(e->y);
            bool xnil = xv && xv->mode == types::Mode::NilValue;
            bool ynil = yv && yv->mode == types::Mode::NilValue;
            if (xnil || ynil) {
                const syn::Expr* other = xnil ? e->y : e->x;
                const Type* ot = xnil ? yt : xt;
                std::uint32_t r = expr(other);
                std::uint32_t z = tmp(1);
                m_b.load_int(z, 0);
                // nil comparisons test the first word: the pointer of a slice,
                // the type of an interface.
                m_b.abc(e->op == syn::Token::Eql ? Op::Eq : Op::Ne, dst, r, z);
                (void)ot;
                m_top = save;
                return;
            }
            const Type* ct = xt;
            std::uint32_t x, y;
            if (types::is_interface(xt) && !types::is_interface(yt)) {
                x = expr(e->x);
                y = tmp(2);
                // The concrete side is turned into an interface of the other side's type, so that
                // compare meets two values of the same shape. The branches compile x before y in
                // both cases, to keep the operands in source order.
                expr_as(e->y, xt, y);
            } else if (types::is_interface(yt) && !types::is_interface(xt)) {
                ct = yt;
                x = tmp(2);
                expr_as(e->x, yt, x);
                y = expr(e->y);
            } else {
                // A constant on the left is built in the type of the right operand, so the
                // comparison must be chosen by that type too.
                if (xv && xv->mode == types::Mode::Constant) ct = yt;
                x = operand(e->x, yt);
                y = operand(e->y, xt);
            }
            compare(e->op, ct, x, y, dst);
            m_top = save;
            return;
        }
        default: break;
    }
    const types::TypeAndValue* yv = tv(unparen(e->y));
    // x ± small constant: one AddImm.
    if ((e->op == syn::Token::Add || e->op == syn::Token::Sub) && types::is_integer(T) && yv &&
        yv->mode == types::Mode::Constant) {
        auto c = constant::to_int(yv->value).int64_val();
        // -32768 is left out because a subtraction negates the constant and 32768 does not fit in
        // 16 signed bits.
        if (c && *c > -32768 && *c < 32768) {
            std::uint32_t x = operand(e->x, T);
            std::int64_t k = e->op == syn::Token::Add ? *c : -*c;
            // A subtraction is an addition of the negated constant: x - 5 passes 0xfffb. With x a
            // uint8 holding 3 the sum is -2, which narrow turns into 254.
            m_b.abc(Op::AddImm, dst, x, static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(k))));
            narrow(dst, T);
            m_top = save;
            return;
        }
    }
    std::uint32_t x = operand(e->x, T);
    if ((e->op == syn::Token::Shl || e->op == syn::Token::Shr) && yv && yv->mode == types::Mode::Constant) {
        // A count too large for 64 bits is treated as 64, which already shifts out the whole
        // value.
        arith_const_shift(e->op, T, dst, x, constant::to_int(yv->value).uint64_val().value_or(64));
    } else {
        bool shift = e->op == syn::Token::Shl || e->op == syn::Token::Shr;
        // A shift count keeps its own type, as Go does not require it to match the left operand.
        // Other operators need both sides in T.
        std::uint32_t y = shift ? expr(e->y) : operand(e->y, T);
        arith(e->op, T, dst, x, y, type_of(e->y));
    }
    m_top = save;
}

// Counts of 64 and more are settled while compiling, as the immediate forms are emitted only for
// counts below 64. A left shift or an unsigned right shift then gives 0. A signed right shift is
// held at 63, which leaves only copies of the sign: -8 >> 100 is -1.
void FnCompiler::arith_const_shift(syn::Token op, const Type* T, std::uint32_t dst, std::uint32_t x,
                                   std::uint64_t s) {
    bool sgn = types::is_integer(T) && !types::is_unsigned(T);
    if (op == syn::Token::Shl) {
        if (s >= 64) m_b.load_int(dst, 0);
        else m_b.abc(Op::ShlImm, dst, x, static_cast<std::uint32_t>(s));
    } else if (sgn) {
        m_b.abc(Op::ShrSImm, dst, x, static_cast<std::uint32_t>(s >= 64 ? 63 : s));
    } else {
        if (s >= 64) m_b.load_int(dst, 0);
        else m_b.abc(Op::ShrUImm, dst, x, static_cast<std::uint32_t>(s));
    }
    // Bits pushed past the type's width have to go: uint8 200 << 1 is 400 in 64 bits and ends as
    // 144, int8 1 << 7 ends as -128.
    narrow(dst, T);
}

void FnCompiler::arith(syn::Token op_tok, const Type* T, std::uint32_t dst, std::uint32_t x, std::uint32_t y,
                       const Type* yt) {
    BasicKind k = bkind(T);
    if (op_tok == syn::Token::Shl || op_tok == syn::Token::Shr) {
        bool sgn = types::is_integer(T) && !types::is_unsigned(T);
        // Go panics on a negative shift count, so a count of signed type is checked before the
        // shift uses it. An unsigned count cannot be negative and needs no check.
        if (!types::is_unsigned(yt)) m_b.a(Op::CheckShift, y);
        if (op_tok == syn::Token::Shl) m_b.abc(Op::Shl, dst, x, y);
        else m_b.abc(sgn ? Op::ShrS : Op::ShrU, dst, x, y);
        narrow(dst, T);
        return;
    }
    if (types::is_string(T)) {
        m_b.abc(Op::StrConcat, dst, x, y);
    } else if (types::is_float(T)) {
        // Float results are not narrowed: each width has its own ops, which yield a value of that
        // width.
        bool f32 = k == BasicKind::Float32;
        Op op = Op::Nop;
        switch (op_tok) {
            case syn::Token::Add: op = f32 ? Op::AddF32 : Op::AddF64; break;
            case syn::Token::Sub: op = f32 ? Op::SubF32 : Op::SubF64; break;
            case syn::Token::Mul: op = f32 ? Op::MulF32 : Op::MulF64; break;
            case syn::Token::Quo: op = f32 ? Op::DivF32 : Op::DivF64; break;
            default: break;
        }
        m_b.abc(op, dst, x, y);
    } else if (types::is_complex(T)) {
        bool c64 = k == BasicKind::Complex64;
        Op op = Op::Nop;
        switch (op_tok) {
            case syn::Token::Add: op = c64 ? Op::AddC64 : Op::AddC128; break;
            case syn::Token::Sub: op = c64 ? Op::SubC64 : Op::SubC128; break;
            case syn::Token::Mul: op = c64 ? Op::MulC64 : Op::MulC128; break;
            case syn::Token::Quo: op = c64 ? Op::DivC64 : Op::DivC128; break;
            default: break;
        }
        m_b.abc(op, dst, x, y);
    } else {
        // Division and remainder depend on the sign and need separate ops. Addition, subtraction
        // and multiplication give the same low bits either way, and narrow restores the extension
        // afterwards.
        bool uns = types::is_unsigned(T);
        Op op = Op::Nop;
        switch (op_tok) {
            case syn::Token::Add: op = Op::Add; break;
            case syn::Token::Sub: op = Op::Sub; break;
            case syn::Token::Mul: op = Op::Mul; break;
            case syn::Token::Quo: op = uns ? Op::DivU : Op::DivS; break;
            case syn::Token::Rem: op = uns ? Op::RemU : Op::RemS; break;
            case syn::Token::And: op = Op::And; break;
            case syn::Token::Or: op = Op::Or; break;
            case syn::Token::Xor: op = Op::Xor; break;
            case syn::Token::AndNot: op = Op::AndNot; break;
            default: break;
        }
        m_b.abc(op, dst, x, y);
        // Needed even after a division: int8 -128 / -1 is 128 in 64 bits and must wrap to -128.
        narrow(dst, T);
    }
}

// ---- literals ---------------------------------------------------------------------

void FnCompiler::func_lit(const syn::FuncLit* e, std::uint32_t dst) {
    // This order fixes which capture slot belongs to which variable. The same vector goes to
    // m_unit.literal and to the loop that fills the slots, so it must not be reordered in between.
    std::vector<const types::Var*> free = free_variables(m_info, e);
    // A captured variable that is still in slots here (a capture the
    // escape analysis could not see) gets a cell now.
    for (const types::Var* v : free) {
        Local l;
        if (find_local(v, &l) && !l.boxed) {
            const Type* t = sub(v->type());
            std::uint32_t cell = tmp(1);
            m_b.ax(Op::New, cell, reinterpret_cast<vm::Word>(rt(t)));
            store_mem(t, cell, 0, l.slot);
            // From here on this function must also use the cell; if it kept the old slots, a write
            // on one side would be invisible to the other.
            m_locals[v] = Local{cell, true};
        }
    }
    // Go's names: parent.funcN in declared functions, parent.N in literals,
    // pkg.glob..funcN in package variable initialisers.
    std::string parent = m_b.function()->name;
    // Counted per function, so the second literal in main.f is main.f.func2, and the first literal
    // inside that one is main.f.func2.1. In the initialiser main.init the five characters of
    // ".init" are cut, which gives main.glob..func1.
    std::string n = std::to_string(++m_lits);
    std::string name;
    if (m_is_literal) name = parent + "." + n;
    else if (m_is_pkg_init) name = parent.substr(0, parent.size() - 5) + ".glob..func" + n;  // minus ".init"
    else name = parent + ".func" + n;
    const vm::Function* fn = m_unit.literal(e, m_info, m_subst, m_pkg, free, std::move(name), m_b.function()->file);
    // Without captures the function is the same for each evaluation, so a plain function value
    // will do and no capture slots are filled.
    if (free.empty()) {
        m_b.ax(Op::FuncValue, dst, reinterpret_cast<vm::Word>(fn));
        return;
    }
    std::uint32_t caps = tmp(static_cast<std::uint32_t>(free.size()));
    for (std::size_t i = 0; i < free.size(); ++i) {
        Local l;
        // The slot of a captured variable holds its cell's address by now, so the closure shares
        // the variable and does not get a copy of its value.
        if (find_local(free[i], &l)) m_b.ab(Op::Move, caps + static_cast<std::uint32_t>(i), l.slot);
        else m_b.load_int(caps + static_cast<std::uint32_t>(i), 0);
    }
    m_b.abx(Op::MakeClosure, dst, caps, reinterpret_cast<vm::Word>(fn));
}

// A large array or struct literal built in a fresh heap cell (frames
// cannot hold it); returns the slot with the cell's address.
std::uint32_t FnCompiler::composite_heap(const syn::CompositeLit* e) {
    const Type* T = type_of(e);
    const Type* u = T->underlying();
    std::uint32_t p = tmp(1);
    m_b.ax(Op::New, p, reinterpret_cast<vm::Word>(rt(T)));
    auto put = [&](const syn::Expr* val, const Type* et, std::int64_t off) {
        std::uint32_t save = m_top;
        // A zero-size element has no words but still gets one slot, so that v is a valid slot
        // number.
        std::uint32_t v = tmp(words(et) ? words(et) : 1);
        expr_as(val, et, v);
        // The offset operand of store_mem is used only below 65536; a larger offset is first added
        // to the address. For 8-byte elements, index 8191 lies at 65528 and is stored directly,
        // while index 8192 lies at 65536 and takes the longer way.
        if (off < 65536) {
            store_mem(et, p, static_cast<std::uint32_t>(off), v);
        } else {
            std::uint32_t q = tmp(1);
            m_b.abx(Op::AddrOff, q, p, static_cast<vm::Word>(off));
            store_mem(et, q, 0, v);
        }
        m_top = save;
    };
    if (auto* at = u->as<types::Array>()) {
        std::int64_t es = size_bytes(at->elem()), idx = 0;
        for (const syn::Expr* el : e->elems) {
            const syn::Expr* val = el;
            if (auto* kv = syn::as<syn::KeyValueExpr>(el)) {
                const types::TypeAndValue* kt = tv(unparen(kv->key));
                // A constant key moves the position and elements without a key continue from
                // there: {5: a, b} fills the indices 5 and 6. Elements that are skipped keep the
                // zero value of the fresh cell.
                if (kt && kt->mode == types::Mode::Constant)
                    idx = constant::to_int(kt->value).int64_val().value_or(idx);
                val = kv->value;
            }
            put(val, at->elem(), idx * es);
            ++idx;
        }
    } else if (auto* st = u->as<types::Struct>()) {
        auto offs = types::field_offsets(st);
        std::size_t i = 0;
        for (const syn::Expr* el : e->elems) {
            // Without a key the field is the one at the element's position; with a key the search
            // by name below replaces it.
            std::size_t fi = i++;
            const syn::Expr* val = el;
            if (auto* kv = syn::as<syn::KeyValueExpr>(el)) {
                auto* kn = syn::as<syn::Name>(kv->key);
                for (std::size_t j = 0; j < st->num_fields(); ++j)
                    if (kn && st->field(j)->name() == kn->value) fi = j;
                val = kv->value;
            }
            if (fi >= st->num_fields()) continue;
            if (st->field(fi)->name() == "_") {
                // Evaluated, not stored: blank fields stay zero.
                std::uint32_t save = m_top;
                if (!syn::as<syn::CompositeLit>(unparen(val))) expr(val);
                m_top = save;
                continue;
            }
            put(val, st->field(fi)->type(), offs[fi]);
        }
    }
    return p;
}

void FnCompiler::composite(const syn::CompositeLit* e, std::uint32_t dst) {
    const Type* T = type_of(e);
    const Type* u = T->underlying();
    if (auto* p = u->as<types::Pointer>()) {
        // An elided &T{...} inside another literal.
        const Type* et = p->elem();
        std::uint32_t v = tmp(words(et));
        syn::CompositeLit copy = *e;
        (void)copy;
        // Compile the elements against the pointed-to type.
        const Type* eu = et->underlying();
        (void)eu;
        zero(v, et);
        std::uint32_t ptr = tmp(1);
        m_b.ax(Op::New, ptr, reinterpret_cast<vm::Word>(rt(et)));
        // Fill through a temporary value, then store it.
        std::uint32_t save = m_top;
        // Reuse the struct/array paths below by recursion on a value literal.
        m_top = save;
        // Value of the literal itself.
        // (The checker records the pointer type for elided &T forms.)
        std::uint32_t val = tmp(words(et));
        // Temporarily treat e as a literal of et.
        auto it = m_info.types.find(e);
        types::TypeAndValue saved = it->second;
        // The recursion must see the pointed-to type here: with the pointer type still recorded,
        // composite would enter this same branch again. The saved entry goes back right after the
        // call.
        it->second.type = et;
        composite(e, val);
        it->second = saved;
        store_mem(et, ptr, 0, val);
        m_b.ab(Op::Move, dst, ptr);
        return;
    }
    if ((u->kind() == TypeKind::Struct || u->kind() == TypeKind::Array) && is_big(T)) {
        // A large value is not spread over slots: dst receives the address of the cell it was
        // built in.
        m_b.ab(Op::Move, dst, composite_heap(e));
        return;
    }
    // Compiles an element as a value of type et. Where the element type is a pointer and the inner
    // literal is recorded with its value type, as in []*T{{1}}, the value is built first, then
    // given a cell, and the element becomes that cell's address.
    auto elem_value = [&](const syn::Expr* x, const Type* et, std::uint32_t at) {
        const syn::Expr* ux = unparen(x);
        if (auto* cl = syn::as<syn::CompositeLit>(ux)) {
            const Type* ct = type_of(cl);
            if (et->underlying()->kind() == TypeKind::Pointer && ct->underlying()->kind() != TypeKind::Pointer) {
                std::uint32_t v = tmp(words(ct));
                composite(cl, v);
                std::uint32_t p = tmp(1);
                m_b.ax(Op::New, p, reinterpret_cast<vm::Word>(rt(ct)));
                store_mem(ct, p, 0, v);
                m_b.ab(Op::Move, at, p);
                return;
            }
        }
        expr_as(x, et, at);
    };
    switch (u->kind()) {
        case TypeKind::Struct: {
            auto* st = u->as<types::Struct>();
            auto offs = types::field_offsets(st);
            // Fields the literal does not mention must read as zero, and the stores below write
            // only the bytes of their own field, so the whole run is cleared first.
            zero(dst, T);
            std::size_t i = 0;
            for (const syn::Expr* el : e->elems) {
                std::size_t fi = i;
                const syn::Expr* val = el;
                if (auto* kv = syn::as<syn::KeyValueExpr>(el)) {
                    auto* kn = syn::as<syn::Name>(kv->key);
                    for (std::size_t j = 0; j < st->num_fields(); ++j)
                        if (kn && st->field(j)->name() == kn->value) fi = j;
                    val = kv->value;
                }
                ++i;
                if (fi >= st->num_fields()) continue;
                const Type* ft = st->field(fi)->type();
                std::uint32_t save = m_top;
                std::uint32_t v = tmp(words(ft));
                elem_value(val, ft, v);
                // A blank field keeps its zero value; the element is still
                // evaluated.
                if (st->field(fi)->name() == "_") {
                    m_top = save;
                    continue;
                }
                Place p;
                // A struct in slots has the same byte layout as in memory, so small fields share a
                // word: with an int8 followed by an int32, the fields lie at offsets 0 and 4 of
                // one slot. The store must therefore address bytes and leave the neighbours alone.
                p.kind = Place::Kind::SlotBytes;
                p.type = ft;
                p.reg = dst;
                p.off = static_cast<std::uint32_t>(offs[fi]);
                store(p, v);
                m_top = save;
            }
            return;
        }
        case TypeKind::Array:
        case TypeKind::Slice: {
            bool is_slice = u->kind() == TypeKind::Slice;
            const Type* et = is_slice ? u->as<types::Slice>()->elem() : u->as<types::Array>()->elem();
            std::int64_t es = size_bytes(et);
            // Element indices (keys are constant).
            std::vector<std::pair<std::int64_t, const syn::Expr*>> els;
            // idx is the next position and n the length so far, one more than the highest index
            // seen. For {3: a, 0: b} n becomes 4 at the first element and stays 4 when idx falls
            // back to 1.
            std::int64_t idx = 0, n = 0;
            for (const syn::Expr* el : e->elems) {
                const syn::Expr* val = el;
                if (auto* kv = syn::as<syn::KeyValueExpr>(el)) {
                    const types::TypeAndValue* kt = tv(unparen(kv->key));
                    if (kt && kt->mode == types::Mode::Constant)
                        idx = constant::to_int(kt->value).int64_val().value_or(idx);
                    val = kv->value;
                }
                els.push_back({idx, val});
                ++idx;
                if (idx > n) n = idx;
            }
            if (!is_slice) {
                zero(dst, T);
                for (auto& [i, val] : els) {
                    std::uint32_t save = m_top;
                    std::uint32_t v = tmp(words(et));
                    elem_value(val, et, v);
                    Place p;
                    p.kind = Place::Kind::SlotBytes;
                    p.type = et;
                    p.reg = dst;
                    // Elements are packed as in memory: in a [4]int16 index 3 lies at byte 6,
                    // still within the first slot.
                    p.off = static_cast<std::uint32_t>(i * es);
                    store(p, v);
                    m_top = save;
                }
                return;
            }
            // Element type, length and capacity go in, and the three words of the slice come back
            // in the same slots. Slot a is then the data pointer, which serves as base address for
            // the stores below.
            std::uint32_t a = tmp(3);
            load_type(a, et);
            m_b.load_int(a + 1, n);
            m_b.load_int(a + 2, n);
            native(native::make_slice, a);
            for (auto& [i, val] : els) {
                std::uint32_t save = m_top;
                std::uint32_t v = tmp(words(et));
                elem_value(val, et, v);
                std::int64_t off = i * es;
                if (off < 65536) {
                    store_mem(et, a, static_cast<std::uint32_t>(off), v);
                } else {
                    std::uint32_t p = tmp(1);
                    m_b.abx(Op::AddrOff, p, a, static_cast<vm::Word>(off));
                    store_mem(et, p, 0, v);
                }
                m_top = save;
            }
            // dst is written only after the last element has been evaluated, so s = []int{s[0]}
            // still reads the old s.
            move(dst, a, 3);
            return;
        }
        case TypeKind::Map: {
            auto* mt = u->as<types::Map>();
            // The descriptor and the number of elements, as a size for the new map, go in; the map
            // comes back in slot m.
            std::uint32_t m = tmp(2);
            load_type(m, T);
            m_b.load_int(m + 1, static_cast<std::int64_t>(e->elems.size()));
            native(native::make_map, m);
            for (const syn::Expr* el : e->elems) {
                auto* kv = syn::as<syn::KeyValueExpr>(el);
                if (!kv) continue;
                std::uint32_t save = m_top;
                Place p;
                p.kind = Place::Kind::MapElem;
                p.type = mt->elem();
                p.map_type = T;
                p.reg = m;
                p.key = tmp(words(mt->key()));
                // The key is evaluated before the value, and both are in slots before the store
                // touches the map.
                elem_value(kv->key, mt->key(), p.key);
                std::uint32_t v = tmp(words(mt->elem()));
                elem_value(kv->value, mt->elem(), v);
                store(p, v);
                m_top = save;
            }
            // As with slices, the destination changes last, so the element expressions may still
            // use the map it held before.
            m_b.ab(Op::Move, dst, m);
            return;
        }
        default: zero(dst, T); return;
    }
}

}  // namespace goi::compile
