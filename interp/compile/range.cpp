// for ... range over integers, slices, arrays (and pointers to them),
// strings by rune, maps through the runtime's iterator, and channels. The
// range expression is evaluated once; iteration variables declared with :=
// are new in each iteration.
#include "interp/compile/natives.h"
#include "interp/compile/rangefunc.h"
#include "interp/compile/unit.h"
#include "interp/types/predicates.h"

namespace goi::compile {

namespace {
using types::TypeKind;
// Looks through any depth of parentheses, so that `(_)` and `((x))` are still recognised as names.
const syn::Expr* unparen(const syn::Expr* e) {
    while (auto* p = syn::as<syn::ParenExpr>(e)) e = p->x;
    return e;
}
}  // namespace

// The built-in forms share one layout: a test at top, the body, the step at cont, a jump back to
// top, then end. `continue` goes to cont and `break` to end. Registers taken before the loop hold
// its state and stay reserved while the body is compiled; m_top returns to save on the way out.
void FnCompiler::range_stmt(const syn::RangeStmt* s, const syn::Name* label) {
    std::uint32_t save = m_top;
    const Type* xt = type_of(s->x);
    const Type* xu = xt->underlying();
    const types::Basic* ib = nullptr;
    if (types::is_integer(xt)) ib = xu->as<types::Basic>();
    // Assigns an iteration value of type t in src to the key or value target.
    auto set = [&](const syn::Expr* target, const Type* t, std::uint32_t src) {
        // A clause without a key or value has a null target, and nothing is stored for it.
        if (!target) return;
        auto* n = syn::as<syn::Name>(unparen(target));
        if (n && n->value == "_") return;
        if (s->tok == syn::Token::Define && n) {
            if (const types::Var* v = var_of(n)) {
                const Type* vt = sub(v->type());
                if (types::is_interface(vt) && !types::is_interface(t)) {
                    // An interface takes two words, so a plain iteration value is boxed into a
                    // fresh pair first.
                    std::uint32_t c = tmp(2);
                    convert_value(t, vt, src, c);
                    define_var(v, c);
                } else {
                    define_var(v, src);
                }
            }
            return;
        }
        // This code sits inside the loop, so a target such as x[f()] is evaluated again in each
        // iteration.
        Place p = place(target);
        if (types::is_interface(p.type) && !types::is_interface(t)) {
            std::uint32_t c = tmp(2);
            convert_value(t, p.type, src, c);
            store(p, c);
        } else {
            store(p, src);
        }
    };
    // Key and value together: with = both places are evaluated before
    // either is assigned (for i, x[i] = range ...).
    auto set2 = [&](const Type* kt, std::uint32_t k, const Type* vt, std::uint32_t v) {
        auto is_blank = [&](const syn::Expr* x) {
            auto* n = x ? syn::as<syn::Name>(unparen(x)) : nullptr;
            return !x || (n && n->value == "_");
        };
        // With := or with at most one real target, neither assignment can change where the other
        // one goes, so the simple path is enough.
        if (s->tok == syn::Token::Define || is_blank(s->key) || is_blank(s->value)) {
            set(s->key, kt, k);
            set(s->value, vt, v);
            return;
        }
        // In `for i, x[i] = range s`, the second iteration resolves x[i] while i is still 0 and
        // only then sets i to 1, so the second element lands in x[0].
        Place pk = place(s->key);
        Place pv = place(s->value);
        auto put = [&](const Place& p, const Type* t, std::uint32_t src) {
            if (types::is_interface(p.type) && !types::is_interface(t)) {
                std::uint32_t c = tmp(2);
                convert_value(t, p.type, src, c);
                store(p, c);
            } else {
                store(p, src);
            }
        };
        put(pk, kt, k);
        put(pv, vt, v);
    };
    vm::Label top = m_b.new_label(), cont = m_b.new_label(), end = m_b.new_label();
    auto body = [&]() {
        // The target is on the stack just while the body is compiled, so a `break` or `continue`
        // there finds this loop. An unlabelled loop is pushed with an empty label.
        m_targets.push_back(Target{label ? label->value : std::string_view{}, end, cont, true});
        block(s->body);
        m_targets.pop_back();
    };
    const Type* int_t = m_unit.ctx().basic(types::BasicKind::Int);
    if (ib || types::is_untyped(xt)) {
        // An untyped constant, as in `range 10`, counts as int; otherwise the counter has the type
        // of the operand.
        const Type* it = ib && !types::is_untyped(xt) ? xt : int_t;
        std::uint32_t n = tmp(1);
        expr_as(s->x, it, n);
        std::uint32_t i = tmp(1);
        m_b.load_int(i, 0);
        m_b.bind(top);
        // Leaves when n <= i. With n = 3 the body sees 0, 1 and 2 and the loop ends at i = 3; with
        // n = 0 the body does not run.
        m_b.jump_cmp(Op::JumpLeS, n, i, end);
        std::uint32_t s2 = m_top;
        set(s->key, it, i);
        body();
        m_top = s2;
        m_b.bind(cont);
        // The step works on the hidden counter i, not on the variable named in the clause.
        m_b.abc(Op::AddImm, i, i, 1);
        m_b.jump(top);
        m_b.bind(end);
        m_top = save;
        return;
    }
    if (types::is_string(xt)) {
        // The five registers are the string's two words, the byte offset to decode at (a+2), the
        // decoded rune (a+3) and the offset of the next rune (a+4).
        std::uint32_t a = tmp(5);
        expr_to(s->x, a);
        std::uint32_t i = tmp(1);
        m_b.load_int(i, 0);
        m_b.bind(top);
        std::uint32_t len = a + 1;
        m_b.jump_cmp(Op::JumpLeS, len, i, end);
        m_b.ab(Op::Move, a + 2, i);
        native(native::str_decode, a);
        std::uint32_t s2 = m_top;
        // The key is a byte offset, not a rune count: for "é!" the keys are 0 and 2, and the loop
        // ends at length 3.
        set2(int_t, i, m_unit.ctx().basic(types::BasicKind::Int32), a + 3);
        body();
        m_top = s2;
        m_b.bind(cont);
        // a+4 was set before the body ran and lies below s2, so the body's temporaries do not
        // overwrite it.
        m_b.ab(Op::Move, i, a + 4);
        m_b.jump(top);
        m_b.bind(end);
        m_top = save;
        return;
    }
    if (auto* mt = xu->as<types::Map>()) {
        std::uint32_t kw = words(mt->key()), vw = words(mt->elem());
        // Seven words of iterator state, then the key, then the value. With a string key and an
        // int value that makes ten words: the key at it+7 and it+8, the value at it+9. Word it+6
        // is the flag that map_iter_next leaves to say whether there was an entry.
        std::uint32_t it = tmp(7 + kw + vw);
        expr_to(s->x, it);
        native(native::map_iter_init, it);
        m_b.bind(top);
        native(native::map_iter_next, it);
        m_b.jump_if(Op::JumpIfNot, it + 6, end);
        std::uint32_t s2 = m_top;
        set2(mt->key(), it + 7, mt->elem(), it + 7 + kw);
        body();
        m_top = s2;
        // There is no step here, because map_iter_next at the top does the advancing.
        m_b.bind(cont);
        m_b.jump(top);
        m_b.bind(end);
        m_top = save;
        return;
    }
    if (auto* ct = xu->as<types::Chan>()) {
        const Type* et = ct->elem();
        std::uint32_t c = tmp(1);
        expr_to(s->x, c);
        // An element type of zero words still gets a register, since Recv needs a destination.
        std::uint32_t v = tmp(words(et) ? words(et) : 1);
        std::uint32_t ok = tmp(1);
        m_b.bind(top);
        m_b.abcx(Op::Recv, v, c, ok, reinterpret_cast<vm::Word>(rt(et)));
        if (is_signed_scalar(et)) narrow(v, et);
        // ok is false once the channel is closed and drained, and this is the loop's normal exit.
        // The received value goes to the key target, as a channel range has a single iteration
        // variable.
        m_b.jump_if(Op::JumpIfNot, ok, end);
        std::uint32_t s2 = m_top;
        set(s->key, et, v);
        body();
        m_top = s2;
        m_b.bind(cont);
        m_b.jump(top);
        m_b.bind(end);
        m_top = save;
        return;
    }
    // A type parameter is sent there whatever its constraint; range_func works from its core type
    // and reports an error if that is not a function.
    if (xu->kind() == TypeKind::Signature || xt->kind() == TypeKind::TypeParam) {
        m_unit.range_func(*this, s, label);
        m_top = save;
        return;
    }
    // Slices, arrays, pointers to arrays.
    const Type* et = nullptr;
    std::uint32_t len = tmp(1);
    enum { SliceSrc, ArraySlots, ArrayPtr } src_kind = SliceSrc;
    std::uint32_t src = 0;
    std::int64_t alen = 0;
    if (auto* sl = xu->as<types::Slice>()) {
        et = sl->elem();
        src = tmp(3);
        expr_to(s->x, src);
        // The length is copied once, so a body that appends to the slice does not lengthen the
        // loop.
        m_b.ab(Op::Move, len, src + 1);
    } else if (auto* at = xu->as<types::Array>()) {
        et = at->elem();
        alen = at->len();
        m_b.load_int(len, alen);
        src_kind = ArraySlots;
        const types::TypeAndValue* xv = tv(s->x);
        bool plain = syn::as<syn::Name>(unparen(s->x)) != nullptr;
        // With a value clause the array is copied, and changes the body makes to the original are
        // not seen by the loop. Without one just the length matters: a plain name or a constant is
        // not evaluated, while an operand such as a call still is, for its effects.
        if (s->value || (!plain && !(xv && xv->mode == types::Mode::Constant))) {
            src = tmp(words(xt));
            expr_to(s->x, src);
            // A big array's copy is an image: walk it through memory.
            if (is_big(xt)) src_kind = ArrayPtr;
        }
    } else if (auto* pt = xu->as<types::Pointer>()) {
        auto* at = pt->elem()->underlying()->as<types::Array>();
        et = at->elem();
        alen = at->len();
        m_b.load_int(len, alen);
        src_kind = ArrayPtr;
        src = tmp(1);
        expr_to(s->x, src);
        auto* vn = s->value ? syn::as<syn::Name>(unparen(s->value)) : nullptr;
        // Elements are read through the pointer, so nil has to panic. With no value, or with _,
        // the pointer is not followed, and a nil *[3]int still gives three iterations.
        if (s->value && !(vn && vn->value == "_")) m_b.a(Op::NilCheck, src);
    } else {
        m_unit.error("unsupported range expression");
        m_top = save;
        return;
    }
    std::uint32_t i = tmp(1);
    m_b.load_int(i, 0);
    m_b.bind(top);
    m_b.jump_cmp(Op::JumpLeS, len, i, end);
    std::uint32_t s2 = m_top;
    // With no value wanted, the element is not loaded at all.
    if (!s->value || (syn::as<syn::Name>(unparen(s->value)) && syn::as<syn::Name>(unparen(s->value))->value == "_"))
        set(s->key, int_t, i);
    else {
        std::uint32_t v = tmp(words(et) ? words(et) : 1);
        std::int64_t es = size_bytes(et);
        if (src_kind == SliceSrc) {
            std::uint32_t p = tmp(1);
            // The element's address is worked out and read in each iteration, so writes the body
            // makes to later elements of a slice are seen.
            m_b.abcx(Op::IndexAddr, p, src, i, static_cast<vm::Word>(es));
            load_mem(et, p, 0, v);
        } else if (src_kind == ArrayPtr) {
            std::uint32_t p = tmp(1);
            m_b.abcxy(Op::ArrayIndexAddr, p, src, i, static_cast<vm::Word>(alen), static_cast<vm::Word>(es));
            load_mem(et, p, 0, v);
        } else {
            // The low half of y is the element size and bit 32 marks a signed scalar: an int32
            // element gives 4 | 1<<32.
            vm::Word y = static_cast<vm::Word>(es) | (is_signed_scalar(et) ? (vm::Word{1} << 32) : 0);
            m_b.abcxy(Op::LocalIndex, v, src, i, static_cast<vm::Word>(alen), y);
        }
        set2(int_t, i, et, v);
    }
    body();
    m_top = s2;
    m_b.bind(cont);
    m_b.abc(Op::AddImm, i, i, 1);
    m_b.jump(top);
    m_b.bind(end);
    m_top = save;
}

}  // namespace goi::compile
