// The predeclared functions: len cap append copy delete make new panic
// recover print println complex real imag close clear min max, and the
// thunks that let go and defer statements run builtins later.
#include "interp/compile/natives.h"
#include "interp/runtime/errors.h"
#include "interp/compile/unit.h"
#include "interp/types/lookup.h"
#include "interp/types/predicates.h"
#include "interp/types/sizes.h"

namespace goi::compile {

namespace {

using types::BasicKind;
using types::BuiltinId;
using types::TypeKind;

// unsafe.Slice(ptr, len): a0 element type, a1 ptr, a2 len -> a0:3. The
// memory must not wrap around the address space; a nil ptr only with len 0
// (then the slice is nil).
void unsafe_slice(vm::Stack&, vm::Word* a) {
    // The inputs are read out before the checks because the slice's three words go back into the
    // same slots, the element type's included.
    auto* et = reinterpret_cast<const go::Type*>(a[0]);
    std::uint64_t ptr = a[1];
    auto len = static_cast<std::int64_t>(a[2]);
    if (len < 0) go::raise(go::ErrorCode::UnsafeSliceLen);
    // The product is taken in 128 bits: an element size of 2^32 with len 2^32 gives 2^64, which
    // 64-bit arithmetic would wrap to 0 and let through.
    unsigned __int128 mem = static_cast<unsigned __int128>(et->size) * static_cast<std::uint64_t>(len);
    // Unsigned -ptr is the number of bytes from ptr to the top of the address space. With ptr
    // 0xFFFFFFFFFFFFF000 it is 4096, so 512 elements of 8 bytes just fit and 513 (4104 bytes)
    // raise. For ptr 0 it is 0, so a nonzero byte count always fails there.
    if (mem > static_cast<unsigned __int128>(-ptr) && !(ptr == 0 && len == 0)) {
        if (ptr == 0) go::raise(go::ErrorCode::UnsafeSliceNilPtr);
        go::raise(go::ErrorCode::UnsafeSliceLen);
    }
    // Length and capacity are both len, so an append to the result has to grow it rather than
    // write past the given memory.
    a[0] = ptr;
    a[1] = a[2] = static_cast<vm::Word>(len);
}

// unsafe.String(ptr, len): a0 ptr, a1 len, checked as unsafe.Slice.
void unsafe_string(vm::Stack&, vm::Word* a) {
    std::uint64_t ptr = a[0];
    auto len = static_cast<std::int64_t>(a[1]);
    if (len < 0) go::raise(go::ErrorCode::UnsafeStringLen);
    // Elements are single bytes, so len is itself the byte count and no wide multiplication is
    // needed. When the checks pass, a0 and a1 already form the string's pointer and length, and
    // nothing is written back.
    if (static_cast<std::uint64_t>(len) > -ptr && !(ptr == 0 && len == 0)) {
        if (ptr == 0) {
            go::String text = go::String::from("runtime error: unsafe.String: ptr is nil and len is not zero");
            go::raise_panic(go::Interface::box(go::runtime_error_type(go::ErrorClass::Runtime), &text));
        }
        go::raise(go::ErrorCode::UnsafeStringLen);
    }
}

// defer recover(): the recover call is made by the function that deferred
// it, at its return. It stops a panic only when that function is itself a
// deferred call that the panic on top runs (Go: recover works when called
// directly by a deferred function); run by a panic's unwinding, or in a
// function that no panic called, it does nothing. The thunk's own frame is
// the top one (a native pushes none); a0:2 receives the value.
void deferred_recover(vm::Stack& st, vm::Word* a) {
    // Both result words are cleared first and not written again, so each path, the one that
    // recovers included, leaves a nil interface here.
    a[0] = a[1] = 0;
    std::uint32_t d = st.depth();
    // The test needs two frames, the thunk's own and that of the function that deferred it; this
    // also keeps d - 2 from wrapping.
    if (d < 2) return;
    const vm::Frame& self = st.frame(d - 1);
    const vm::Frame& caller = st.frame(d - 2);
    vm::Panic* p = st.panics();
    // Example: f defers g, g runs defer recover(), and f panics. The unwinding runs g with
    // kPanicDefer set and g's frame tied to p; at g's return the thunk runs without the flag, so
    // the panic is recovered. Had f itself deferred recover(), the thunk would carry the flag and
    // return here. The link to p rules out a caller run by an older panic than the top one.
    if ((self.flags & vm::kPanicDefer) || !(caller.flags & vm::kPanicDefer) || !p || caller.panic != p ||
        p->recovered || p->goexit)
        return;
    p->recovered = true;
}

// Strips nested parentheses too, so ((x.f)) yields the selector x.f; callers can then test the
// node kind directly.
const syn::Expr* unparen_expr(const syn::Expr* e) {
    while (auto* p = syn::as<syn::ParenExpr>(e)) e = p->x;
    return e;
}

// Looks through named types to the basic kind. A type that isn't basic gives Invalid, so callers
// may compare the result with a kind without testing first.
BasicKind bkind(const Type* t) {
    auto* b = t->underlying()->as<types::Basic>();
    return b ? b->basic_kind() : BasicKind::Invalid;
}

}  // namespace

// print/println of one value in r of type t (Go's runtime print forms).
void emit_print_value(FnCompiler& fc, const Type* t, std::uint32_t r) {
    auto& b = fc.b();
    using N = void (*)(vm::Stack&, vm::Word*);
    N fn = nullptr;
    const Type* u = t->underlying();
    // The order matters: Float32 and Complex64 are tested before the general float and complex
    // predicates, which would also accept them and choose the native for the wide form. What
    // matches no test is printed as a pointer.
    if (types::is_boolean(t)) fn = native::print_bool;
    else if (types::is_integer(t)) fn = types::is_unsigned(t) ? native::print_uint : native::print_int;
    else if (bkind(t) == BasicKind::Float32) fn = native::print_float32;
    else if (types::is_float(t)) fn = native::print_float;
    else if (bkind(t) == BasicKind::Complex64) fn = native::print_complex64;
    else if (types::is_complex(t)) fn = native::print_complex;
    else if (types::is_string(t)) fn = native::print_string;
    else if (types::is_interface(t)) fn = native::print_iface;
    else if (u->kind() == TypeKind::Slice) fn = native::print_slice;
    else fn = native::print_pointer;
    std::uint32_t n = words(t);
    // The native gets its argument in fresh slots, at least one even for a type of zero words, so
    // that it has a valid base. The slots aren't released here; that is left to the caller.
    std::uint32_t a = fc.tmp(n ? n : 1);
    fc.move(a, r, n);
    b.ax(Op::CallNative, a, reinterpret_cast<vm::Word>(fn));
}

// Expects the values already evaluated into registers, each paired with its type. println(1, 2)
// emits 1, a space, 2 and a newline; println() emits just the newline, and print adds nothing
// between values. z only gives the separator natives a base slot.
static void emit_print(FnCompiler& fc, bool ln, const std::vector<std::pair<const Type*, std::uint32_t>>& vals) {
    std::uint32_t z = fc.tmp(1);
    for (std::size_t i = 0; i < vals.size(); ++i) {
        if (ln && i > 0) fc.native(native::print_space, z);
        emit_print_value(fc, vals[i].first, vals[i].second);
    }
    if (ln) fc.native(native::print_nl, z);
}

// Emits the code for one call and returns the first register of its result. Registers are taken as
// a stack whose top is m_top: a case reserves its result first or builds it at the base of its
// scratch area, then lowers m_top to just past the result. Builtins without a result go back to
// save, and the register they return carries no value. Natives take their arguments in consecutive
// slots from a base and leave results at that same base.
std::uint32_t FnCompiler::builtin_call(const syn::CallExpr* e, BuiltinId id) {
    const Type* T = type_of(e);
    auto& args = e->args;
    auto arg_t = [&](std::size_t i) { return type_of(args[i]); };
    std::uint32_t save = m_top;
    // f(g()) with a multi-value g: the results become the arguments.
    if (args.size() == 1) {
        const types::TypeAndValue* av = tv(args[0]);
        if (av && av->type && av->type->kind() == TypeKind::Tuple) return builtin_spread(e, id);
    }
    switch (id) {
        case BuiltinId::Len:
        case BuiltinId::Cap: {
            const Type* xt = arg_t(0);
            const Type* u = xt->underlying();
            std::uint32_t dst = tmp(1);
            // len and cap also accept a pointer to an array. Only u is dereferenced, while xt
            // keeps the operand's own type for the string test below.
            if (auto* p = u->as<types::Pointer>()) u = p->elem()->underlying();
            if (auto* at = u->as<types::Array>()) {
                // Not a constant (else it was folded): evaluate for effects.
                std::uint32_t s2 = m_top;
                // For f returning [3]int, len(f()) emits the call, drops its registers and loads
                // 3. A pointer operand is evaluated but not followed, so a nil *[3]int gives 3 as
                // well.
                expr(args[0]);
                m_top = s2;
                m_b.load_int(dst, at->len());
                return dst;
            }
            std::uint32_t x = expr(args[0]);
            // A string is pointer and length, a slice pointer, length and capacity. The length is
            // thus word 1 in both, and the capacity word 2.
            if (types::is_string(xt)) m_b.ab(Op::Move, dst, x + 1);
            else if (u->kind() == TypeKind::Slice) m_b.ab(Op::Move, dst, x + (id == BuiltinId::Len ? 1 : 2));
            else if (u->kind() == TypeKind::Chan) m_b.ab(id == BuiltinId::Len ? Op::ChanLen : Op::ChanCap, dst, x);
            else if (u->kind() == TypeKind::Map) {
                // map_len puts the count where it found the map, so it works on a copy in dst; x
                // may be the register of a live variable.
                m_b.ab(Op::Move, dst, x);
                native(native::map_len, dst);
            }
            m_top = dst + 1;
            return dst;
        }
        case BuiltinId::Append: {
            const Type* st = T;
            const Type* et = st->underlying()->as<types::Slice>()->elem();
            std::uint32_t dst = tmp(3);
            if (e->has_dots) {
                // Seven slots: the element type, the three words of the target slice and up to
                // three of the source. A string source fills only two of its three.
                std::uint32_t a = tmp(7);
                load_type(a, et);
                expr_to(args[0], a + 1);
                expr_to(args[1], a + 4);
                native(types::is_string(arg_t(1)) ? native::append_string : native::append_slice, a);
                // The result is moved down to dst, which was reserved below the scratch area, so
                // that everything above it can be released.
                move(dst, a, 3);
                m_top = dst + 3;
                return dst;
            }
            std::size_t n = args.size() - 1;
            std::uint32_t ew = words(et);
            // Layout: element type, slice in three words, count, then the values at ew words each.
            // Appending two strings gives ew = 2 and 9 slots, with the values at a + 5 and a + 7.
            // With no values the count is 0 and the native is still called.
            std::uint32_t a = tmp(5 + static_cast<std::uint32_t>(n) * ew);
            load_type(a, et);
            expr_to(args[0], a + 1);
            m_b.load_int(a + 4, static_cast<std::int64_t>(n));
            // Each value is converted to the element type, so an int appended to a []any is boxed
            // before it is stored.
            for (std::size_t i = 0; i < n; ++i) expr_as(args[i + 1], et, a + 5 + static_cast<std::uint32_t>(i) * ew);
            native(native::append_values, a);
            move(dst, a, 3);
            m_top = dst + 3;
            return dst;
        }
        case BuiltinId::Copy: {
            const Type* et = arg_t(0)->underlying()->as<types::Slice>()->elem();
            std::uint32_t a = tmp(7);
            load_type(a, et);
            expr_to(args[0], a + 1);
            expr_to(args[1], a + 4);
            native(types::is_string(arg_t(1)) ? native::copy_string : native::copy_slice, a);
            // The count copied comes back in the first slot, over the element type, so only that
            // slot is kept.
            m_top = a + 1;
            return a;
        }
        case BuiltinId::Delete: {
            const Type* mt = arg_t(0);
            const Type* kt = mt->underlying()->as<types::Map>()->key();
            std::uint32_t a = tmp(2 + words(kt));
            load_type(a, mt);
            expr_to(args[0], a + 1);
            // The key must have the map's own key type: deleting an int key from a map[any]T needs
            // it boxed, or the lookup would see the wrong number of words.
            expr_as(args[1], kt, a + 2);
            native(native::map_delete, a);
            m_top = save;
            return a;
        }
        case BuiltinId::Clear: {
            const Type* xt = arg_t(0);
            if (xt->underlying()->kind() == TypeKind::Map) {
                std::uint32_t a = tmp(1);
                expr_to(args[0], a);
                native(native::map_clear, a);
            } else {
                // Clearing a slice needs the element type in front of its three words; the map
                // native above gets by with the map alone.
                std::uint32_t a = tmp(4);
                load_type(a, xt->underlying()->as<types::Slice>()->elem());
                expr_to(args[0], a + 1);
                native(native::clear_slice, a);
            }
            m_top = save;
            return save;
        }
        case BuiltinId::Make: {
            const Type* u = T->underlying();
            if (auto* sl = u->as<types::Slice>()) {
                std::uint32_t a = tmp(3);
                load_type(a, sl->elem());
                expr_to(args[1], a + 1);
                // Without a capacity the evaluated length is copied. Compiling args[1] a second
                // time would repeat its side effects.
                if (args.size() > 2) expr_to(args[2], a + 2);
                else m_b.ab(Op::Move, a + 2, a + 1);
                native(native::make_slice, a);
                m_top = a + 3;
                return a;
            }
            if (u->kind() == TypeKind::Map) {
                std::uint32_t a = tmp(2);
                load_type(a, T);
                // The size hint is optional and defaults to 0; the native then replaces the type
                // in a with the new map.
                if (args.size() > 1) expr_to(args[1], a + 1);
                else m_b.load_int(a + 1, 0);
                native(native::make_map, a);
                m_top = a + 1;
                return a;
            }
            // Neither slice nor map, so T is a channel. The buffer size goes to a scratch register
            // n, 0 when omitted, and the runtime type travels inside the instruction.
            std::uint32_t a = tmp(1);
            std::uint32_t n = tmp(1);
            if (args.size() > 1) expr_to(args[1], n);
            else m_b.load_int(n, 0);
            m_b.abx(Op::MakeChan, a, n, reinterpret_cast<vm::Word>(rt(T)));
            m_top = a + 1;
            return a;
        }
        case BuiltinId::New: {
            std::uint32_t a = tmp(1);
            // T is the pointer type that new returns; what gets allocated is its element type.
            m_b.ax(Op::New, a, reinterpret_cast<vm::Word>(rt(T->underlying()->as<types::Pointer>()->elem())));
            return a;
        }
        case BuiltinId::Panic: {
            std::uint32_t a = tmp(2);
            // A panic value is carried as an empty interface, hence the conversion and the two
            // slots.
            expr_as(args[0], m_unit.ctx().empty_interface(), a);
            m_b.a(Op::Panic, a);
            m_top = save;
            return a;
        }
        case BuiltinId::Recover: {
            std::uint32_t a = tmp(2);
            m_b.a(Op::Recover, a);
            return a;
        }
        case BuiltinId::Print:
        case BuiltinId::Println: {
            // All arguments are evaluated before the first is printed, so in println(f(), 1)
            // whatever f prints comes out ahead of the line.
            std::vector<std::pair<const Type*, std::uint32_t>> vals;
            for (const syn::Expr* x : args) {
                const Type* t = type_of(x);
                // An untyped constant has no representation of its own, so it takes its default
                // type: println(1) prints an int.
                if (types::is_untyped(t)) t = m_unit.ctx().default_type(t);
                const types::TypeAndValue* xv = tv(x);
                std::uint32_t r = tmp(words(t) ? words(t) : 1);
                if (xv && xv->mode == types::Mode::NilValue) m_b.load_int(r, 0);
                else expr_as(x, t, r);
                vals.push_back({t, r});
            }
            emit_print(*this, id == BuiltinId::Println, vals);
            m_top = save;
            return save;
        }
        case BuiltinId::Close: {
            std::uint32_t c = expr(args[0]);
            m_b.a(Op::Close, c);
            m_top = save;
            return save;
        }
        case BuiltinId::Complex: {
            std::uint32_t dst = tmp(words(T));
            std::uint32_t re = expr(args[0]);
            std::uint32_t im = expr(args[1]);
            if (bkind(T) == BasicKind::Complex64) {
                std::uint32_t t = tmp(1);
                // A complex64 is packed in one word, imaginary part in the high 32 bits, real part
                // in the low. For 1+2i the parts are 0x3F800000 and 0x40000000, giving
                // 0x400000003F800000. The real part is zero-extended before the Or so that its
                // upper bits can't disturb the imaginary part.
                m_b.abc(Op::ShlImm, t, im, 32);
                std::uint32_t lo = tmp(1);
                m_b.ab(Op::Zext32, lo, re);
                m_b.abc(Op::Or, dst, t, lo);
            } else {
                m_b.ab(Op::Move, dst, re);
                m_b.ab(Op::Move, dst + 1, im);
            }
            m_top = dst + words(T);
            return dst;
        }
        case BuiltinId::Real:
        case BuiltinId::Imag: {
            std::uint32_t dst = tmp(1);
            std::uint32_t x = expr(args[0]);
            // Undoes the packing used by complex: the low half is the real part, the high half the
            // imaginary. Both forms leave the upper 32 bits clear. A complex128 has one word for
            // each part.
            if (bkind(arg_t(0)) == BasicKind::Complex64) {
                if (id == BuiltinId::Real) m_b.ab(Op::Zext32, dst, x);
                else m_b.abc(Op::ShrUImm, dst, x, 32);
            } else {
                m_b.ab(Op::Move, dst, x + (id == BuiltinId::Imag ? 1 : 0));
            }
            m_top = dst + 1;
            return dst;
        }
        case BuiltinId::Min:
        case BuiltinId::Max: {
            std::uint32_t dst = tmp(words(T));
            // dst holds the best value so far. For min(3, 1, 2) it starts as 3, becomes 1 since 1
            // < 3, and stays 1 since 2 < 1 is false. On a tie the earlier value stays.
            expr_as(args[0], T, dst);
            for (std::size_t i = 1; i < args.size(); ++i) {
                std::uint32_t s2 = m_top;
                std::uint32_t y = tmp(words(T));
                expr_as(args[i], T, y);
                // Floats need natives because Go's min and max return NaN when an operand is NaN
                // and order -0 below +0; a plain comparison is false in both cases and would just
                // keep dst.
                if (types::is_float(T)) {
                    std::uint32_t a = tmp(2);
                    m_b.ab(Op::Move, a, dst);
                    m_b.ab(Op::Move, a + 1, y);
                    bool f32 = bkind(T) == BasicKind::Float32;
                    native(id == BuiltinId::Min ? (f32 ? native::min_f32 : native::min_f64)
                                                : (f32 ? native::max_f32 : native::max_f64),
                           a);
                    m_b.ab(Op::Move, dst, a);
                } else {
                    std::uint32_t c = tmp(1);
                    // keep dst unless y is better
                    compare(id == BuiltinId::Min ? syn::Token::Lss : syn::Token::Gtr, T, y, dst, c);
                    vm::Label skip = m_b.new_label();
                    m_b.jump_if(Op::JumpIfNot, c, skip);
                    move(dst, y, words(T));
                    m_b.bind(skip);
                }
                // Releases the scratch of this round, so the registers needed don't grow with the
                // number of arguments.
                m_top = s2;
            }
            m_top = dst + words(T);
            return dst;
        }
        case BuiltinId::Sizeof:
        case BuiltinId::Alignof: {
            // Constants unless the operand's type involves type parameters.
            const Type* xt = arg_t(0);
            std::uint32_t dst = tmp(1);
            // Only the operand's type is used; no code is emitted for the operand, as Go doesn't
            // evaluate it.
            m_b.load_int(dst, id == BuiltinId::Sizeof ? types::size_of(xt) : types::align_of(xt));
            return dst;
        }
        case BuiltinId::Offsetof: {
            // Constant unless the struct's layout depends on type arguments:
            // the field's path is looked up again in the instance's type.
            std::uint32_t dst = tmp(1);
            std::int64_t off = 0;
            if (auto* s = syn::as<syn::SelectorExpr>(unparen_expr(args[0]))) {
                const Type* ct = type_of(s->x);
                if (auto* p = ct->underlying()->as<types::Pointer>()) ct = p->elem();
                types::Selection sel = types::lookup_field_or_method(m_unit.ctx(), ct, s->sel->value, m_pkg);
                if (sel.kind == types::Selection::Kind::Field)
                    for (int idx : sel.index) {
                        // The path has one index for each embedded struct passed through, and the
                        // offsets add up. With E {b, c int32} embedded after an int64, the path to
                        // c is 1, 1 and the offset 8 + 4 = 12.
                        auto* st = ct->underlying()->as<types::Struct>();
                        if (!st) break;
                        off += std::max<std::int64_t>(0, field_offset(st, idx));
                        // Type arguments are applied before going a level deeper, so the next
                        // field offset is computed from the instance's layout.
                        ct = sub(st->field(idx)->type());
                    }
            }
            m_b.load_int(dst, off);
            return dst;
        }
        case BuiltinId::Add: {
            std::uint32_t dst = tmp(1);
            std::uint32_t p = expr(args[0]);
            std::uint32_t n = expr(args[1]);
            // The offset counts bytes and isn't scaled by an element size. A negative one works by
            // two's complement wrapping: 0x1000 plus -8 is 0xFF8.
            m_b.abc(Op::Add, dst, p, n);
            m_top = dst + 1;
            return dst;
        }
        case BuiltinId::SliceOf: {
            std::uint32_t dst = tmp(3);
            // The slots follow the order unsafe_slice reads: element type, pointer, length. It
            // writes the slice over them, so dst is the result without a move.
            load_type(dst, type_of(args[0])->underlying()->as<types::Pointer>()->elem());
            expr_to(args[0], dst + 1);
            expr_to(args[1], dst + 2);
            native(unsafe_slice, dst);
            m_top = dst + 3;
            return dst;
        }
        case BuiltinId::StringOf: {
            std::uint32_t dst = tmp(2);
            expr_to(args[0], dst);
            expr_to(args[1], dst + 1);
            native(unsafe_string, dst);
            m_top = dst + 2;
            return dst;
        }
        case BuiltinId::StringData:
        case BuiltinId::SliceData: {
            std::uint32_t dst = tmp(1);
            std::uint32_t x = expr(args[0]);
            // The data pointer is the first word of both a string and a slice, so one move serves
            // both.
            m_b.ab(Op::Move, dst, x);
            m_top = dst + 1;
            return dst;
        }
        default: {
            m_unit.error("unsupported builtin");
            std::uint32_t dst = tmp(words(T) ? words(T) : 1);
            return dst;
        }
    }
}

// Handles f(g()) where g returns several values. g is called once, its results are split into
// typed registers, and the builtin is emitted from those, with convert_value in place of expr_as
// since there is no expression left to compile. m_top isn't lowered here, so g's results stay
// reserved along with the builtin's own.
std::uint32_t FnCompiler::builtin_spread(const syn::CallExpr* e, BuiltinId id) {
    const Type* T = type_of(e);
    auto* tup = tv(e->args[0])->type->as<types::Tuple>();
    std::uint32_t r = call(static_cast<const syn::CallExpr*>(e->args[0]));
    std::vector<std::pair<const Type*, std::uint32_t>> vals;
    std::uint32_t off = r;
    for (const Type* t : tup->types()) {
        vals.push_back({sub(t), off});
        // Results lie back to back: for g returning (string, int) at r, the string is at r and the
        // int at r + 2.
        off += words(sub(t));
    }
    switch (id) {
        case BuiltinId::Append: {
            const Type* et = T->underlying()->as<types::Slice>()->elem();
            std::uint32_t ew = words(et);
            // The first result is the slice and the rest are the values to append, in the same
            // slot layout as in builtin_call.
            std::size_t n = vals.size() - 1;
            std::uint32_t a = tmp(5 + static_cast<std::uint32_t>(n) * ew);
            load_type(a, et);
            move(a + 1, vals[0].second, 3);
            m_b.load_int(a + 4, static_cast<std::int64_t>(n));
            for (std::size_t i = 0; i < n; ++i)
                convert_value(vals[i + 1].first, et, vals[i + 1].second, a + 5 + static_cast<std::uint32_t>(i) * ew);
            native(native::append_values, a);
            return a;
        }
        case BuiltinId::Copy: {
            const Type* et = vals[0].first->underlying()->as<types::Slice>()->elem();
            std::uint32_t a = tmp(7);
            load_type(a, et);
            move(a + 1, vals[0].second, 3);
            // The source is moved by its own width, two words for a string and three for a slice.
            move(a + 4, vals[1].second, words(vals[1].first));
            native(types::is_string(vals[1].first) ? native::copy_string : native::copy_slice, a);
            return a;
        }
        case BuiltinId::Complex: {
            std::uint32_t dst = tmp(words(T));
            if (bkind(T) == BasicKind::Complex64) {
                std::uint32_t t = tmp(1);
                m_b.abc(Op::ShlImm, t, vals[1].second, 32);
                std::uint32_t lo = tmp(1);
                m_b.ab(Op::Zext32, lo, vals[0].second);
                m_b.abc(Op::Or, dst, t, lo);
            } else {
                m_b.ab(Op::Move, dst, vals[0].second);
                m_b.ab(Op::Move, dst + 1, vals[1].second);
            }
            return dst;
        }
        case BuiltinId::Delete: {
            const Type* mt = vals[0].first;
            const Type* kt = mt->underlying()->as<types::Map>()->key();
            std::uint32_t a = tmp(2 + words(kt));
            load_type(a, mt);
            m_b.ab(Op::Move, a + 1, vals[0].second);
            convert_value(vals[1].first, kt, vals[1].second, a + 2);
            native(native::map_delete, a);
            return a;
        }
        case BuiltinId::Print:
        case BuiltinId::Println: emit_print(*this, id == BuiltinId::Println, vals); return r;
        default: m_unit.error("unsupported multi-value builtin call"); return tmp(words(T) ? words(T) : 1);
    }
}

// Builds a small function that runs one builtin on arguments passed as parameters. They lie back
// to back from slot 0: deleting from a map[string]int has the map in slot 0 and the key in slots 1
// and 2, so np is 3. Nothing is converted here, so arg_types must describe the words as passed.
const vm::Function* Unit::builtin_thunk(BuiltinId id, const std::vector<const Type*>& arg_types) {
    std::uint32_t np = 0;
    for (const Type* t : arg_types) np += words(t);
    auto b = std::make_unique<vm::FunctionBuilder>("builtin-thunk", np, 0);
    // No syntax is compiled in a thunk, so empty type information and an empty substitution are
    // enough. The argument types must therefore arrive with type arguments already applied.
    types::Info dummy;
    Subst none;
    FnCompiler fc(*this, dummy, none, *b, nullptr);
    // Temporaries have to start above the parameters, or the first tmp would overwrite slot 0.
    fc.set_top(np);
    std::vector<std::pair<const Type*, std::uint32_t>> vals;
    std::uint32_t off = 0;
    for (const Type* t : arg_types) {
        vals.push_back({t, off});
        off += words(t);
    }
    switch (id) {
        case BuiltinId::Close: b->a(Op::Close, 0); break;
        // Reads an interface from slots 0 and 1, so the caller must have converted the panic value
        // to one.
        case BuiltinId::Panic: b->a(Op::Panic, 0); break;
        case BuiltinId::Print:
        case BuiltinId::Println: emit_print(fc, id == BuiltinId::Println, vals); break;
        case BuiltinId::Delete: {
            const Type* mt = arg_types[0];
            const Type* kt = mt->underlying()->as<types::Map>()->key();
            std::uint32_t a = fc.tmp(2 + words(kt));
            fc.load_type(a, mt);
            b->ab(Op::Move, a + 1, 0);
            // The key is copied as it stands and must already have the map's key type.
            fc.move(a + 2, 1, words(kt));
            fc.native(native::map_delete, a);
            break;
        }
        case BuiltinId::Recover: {
            std::uint32_t a = fc.tmp(2);
            // Op::Recover, used for a direct call, isn't used here: the thunk adds a frame of its
            // own, so the native has to judge by the frame below it.
            fc.native(deferred_recover, a);
            break;
        }
        case BuiltinId::Copy: {
            const Type* et = arg_types[0]->underlying()->as<types::Slice>()->elem();
            std::uint32_t a = fc.tmp(7);
            fc.load_type(a, et);
            fc.move(a + 1, 0, 3);
            // The source begins at slot 3, right after the three words of the target slice.
            fc.move(a + 4, 3, words(arg_types[1]));
            fc.native(types::is_string(arg_types[1]) ? native::copy_string : native::copy_slice, a);
            break;
        }
        case BuiltinId::Clear: {
            const Type* t = arg_types[0];
            if (t->underlying()->kind() == TypeKind::Map) {
                // The map is already alone in slot 0, the layout map_clear expects, so the native
                // runs on the parameter itself.
                fc.native(native::map_clear, 0);
            } else {
                std::uint32_t a = fc.tmp(4);
                fc.load_type(a, t->underlying()->as<types::Slice>()->elem());
                fc.move(a + 1, 0, 3);
                fc.native(native::clear_slice, a);
            }
            break;
        }
        default: error("unsupported builtin in go or defer"); break;
    }
    b->ab(Op::Return, 0, 0);
    // The frame size is set last, once every temporary has been taken. No case above lowers the
    // top, so it is also the highest slot reserved.
    b->slots(fc.top() + 16);
    // finish must come before the move below, which leaves b empty. m_keep then owns the builder,
    // so it outlives this call along with the function made from it.
    const vm::Function* fn = finish(*b);
    m_keep.push_back(std::move(b));
    return fn;
}

}  // namespace goi::compile
