// Conversions T(x) of non-constant values (Go spec: Conversions): numeric
// widths and kinds, strings from and to bytes and runes, slices to arrays
// and array pointers, and anything to an interface.
#include "interp/compile/natives.h"
#include "interp/compile/unit.h"
#include "interp/types/predicates.h"

namespace goi::compile {

namespace {
using types::BasicKind;
using types::TypeKind;
// Goes through the underlying type, so a defined type over float32 gives Float32. A type that is
// not basic gives Invalid, which none of the kind tests below match.
BasicKind bkind(const Type* t) {
    auto* b = t->underlying()->as<types::Basic>();
    return b ? b->basic_kind() : BasicKind::Invalid;
}
}  // namespace

void FnCompiler::conversion(const syn::Expr* arg, const Type* to, std::uint32_t dst) {
    const Type* from = type_of(arg);
    const types::TypeAndValue* av = tv(arg);
    if (av && av->mode == types::Mode::NilValue) {
        // nil has no words of its own, so its form comes from the target: three cleared slots for
        // a slice, one for a pointer.
        zero(dst, to);
        return;
    }
    if (types::is_interface(to)) {
        expr_as(arg, to, dst);
        return;
    }
    // A constant converted to a type parameter's type is no constant to the
    // checker, but its value converts exactly.
    if (av && av->mode == types::Mode::Constant && (types::is_numeric(to) || types::is_string(to)) &&
        (types::is_numeric(from) == types::is_numeric(to))) {
        // Both kinds must agree, numeric with numeric or string with string. string(65) is the
        // text "A" and no copy of a number, so an integer constant going to a string type passes
        // on to the rune case below.
        constant_to(av->value, to, dst);
        return;
    }
    const Type* fu = from->underlying();
    const Type* tu = to->underlying();
    // string(x) for integers, bytes and runes.
    if (types::is_string(to) && !types::is_string(from)) {
        if (types::is_integer(from)) {
            // The native works in place: its arguments start at a and its result overwrites them.
            // The run is therefore sized for the longer of the two: here one slot in and two out,
            // for a slice to a string three in and two out, for a string to a slice two in and
            // three out.
            std::uint32_t a = tmp(2);
            expr_to(arg, a);
            native(native::str_from_rune, a);
            move(dst, a, 2);
            return;
        }
        if (auto* sl = fu->as<types::Slice>()) {
            std::uint32_t a = tmp(3);
            expr_to(arg, a);
            native(size_bytes(sl->elem()) == 1 ? native::str_from_bytes : native::str_from_runes, a);
            move(dst, a, 2);
            return;
        }
    }
    if (types::is_string(from) && tu->kind() == TypeKind::Slice) {
        std::uint32_t a = tmp(3);
        expr_to(arg, a);
        native(size_bytes(tu->as<types::Slice>()->elem()) == 1 ? native::bytes_from_str : native::runes_from_str, a);
        move(dst, a, 3);
        return;
    }
    if (fu->kind() == TypeKind::Slice && (tu->kind() == TypeKind::Pointer || tu->kind() == TypeKind::Array)) {
        const types::Array* at = tu->kind() == TypeKind::Array ? tu->as<types::Array>()
                                                               : tu->as<types::Pointer>()->elem()->underlying()->as<types::Array>();
        // Slot a carries the target array's length and the next three slots the slice. What comes
        // back in a is an address: for a pointer target it is the result itself, for an array
        // target the value is loaded through it.
        std::uint32_t a = tmp(4);
        m_b.load_int(a, at ? at->len() : 0);
        expr_to(arg, a + 1);
        native(tu->kind() == TypeKind::Pointer ? native::slice_to_array_ptr : native::slice_to_array, a);
        if (tu->kind() == TypeKind::Pointer) {
            m_b.ab(Op::Move, dst, a);
        } else {
            load_mem(to, a, 0, dst);
        }
        return;
    }
    if (types::is_numeric(from) && types::is_numeric(to)) {
        std::uint32_t x = expr(arg);
        BasicKind fk = bkind(from), tk = bkind(to);
        bool fint = types::is_integer(from), tint = types::is_integer(to);
        if (fint && tint) {
            move(dst, x, 1);
            // The move copies the full 64-bit word, and narrow then fits it to the target: 200
            // converted to int8 ends as -56. An 8-byte target needs no further op.
            narrow(dst, to);
            return;
        }
        if (fint && types::is_float(to)) {
            bool uns = types::is_unsigned(from);
            if (tk == BasicKind::Float32) m_b.ab(uns ? Op::CvtU64F32 : Op::CvtS64F32, dst, x);
            else m_b.ab(uns ? Op::CvtU64F64 : Op::CvtS64F64, dst, x);
            return;
        }
        if (types::is_float(from) && tint) {
            bool f32 = fk == BasicKind::Float32;
            std::int64_t size = size_bytes(to);
            if (types::is_unsigned(to)) {
                if (size == 8) m_b.ab(f32 ? Op::CvtF32U64 : Op::CvtF64U64, dst, x);
                else m_b.ab(f32 ? Op::CvtF32S64 : Op::CvtF64S64, dst, x);
            } else {
                if (size == 8) m_b.ab(f32 ? Op::CvtF32S64 : Op::CvtF64S64, dst, x);
                else m_b.ab(f32 ? Op::CvtF32S32 : Op::CvtF64S32, dst, x);
            }
            // Targets under 8 bytes are converted through a wider signed integer and cut here. For
            // example, 300.0 to uint8 first becomes the int64 300 and then 44.
            narrow(dst, to);
            return;
        }
        if (types::is_float(from) && types::is_float(to)) {
            // Compares basic kinds, not types, so two different named types over the same float
            // kind need only a copy.
            if (fk == tk) move(dst, x, 1);
            else if (tk == BasicKind::Float64) m_b.ab(Op::CvtF32F64, dst, x);
            else m_b.ab(Op::CvtF64F32, dst, x);
            return;
        }
        if (types::is_complex(from) && types::is_complex(to)) {
            if (fk == tk) move(dst, x, words(to));
            else if (tk == BasicKind::Complex128) m_b.ab(Op::CvtC64C128, dst, x);
            else m_b.ab(Op::CvtC128C64, dst, x);
            return;
        }
    }
    // Everything else keeps its representation: identical underlying types,
    // pointers, unsafe.Pointer and uintptr, strings to strings.
    expr_to(arg, dst);
}

}  // namespace goi::compile
