// Value.Convert and assignment between run-time types: numeric and string
// conversions as Go's conversion rules define them, interface boxing, and
// retyping between types of identical underlying type.
#include <cmath>
#include <complex>
#include <cstring>

#include "interp/runtime/slice.h"
#include "interp/runtime/strings.h"
#include "interp/stdlib/reflect/call.h"
#include "interp/stdlib/reflect/numeric.h"
#include "interp/stdlib/reflect/type.h"

namespace goi::stdlib::reflect {

namespace {

// Only the read-only mark is taken over from x, so a value got through an unexported field stays
// read-only under its new type.
Value retyped(const Value& x, const Type* t) {
    Value v = value_of_bytes(t, x.data());
    v.flag |= x.flag & kRO;
    return v;
}

// The result has kind Interface with x as its dynamic value, where retyped would leave x's bytes
// unwrapped.
Value boxed(const Value& x, const Type* iface) {
    go::Interface i = to_interface(x);
    Value v = value_of_bytes(iface, &i);
    v.flag |= x.flag & kRO;
    return v;
}

}  // namespace

// This and the unsigned test below are range checks, so they depend on Kind listing the sized
// integers contiguously, from Int to Int64 and from Uint to Uintptr.
bool is_int_kind(Kind k) { return k >= Kind::Int && k <= Kind::Int64; }
bool is_uint_kind(Kind k) { return k >= Kind::Uint && k <= Kind::Uintptr; }
bool is_float_kind(Kind k) { return k == Kind::Float32 || k == Kind::Float64; }
bool is_complex_kind(Kind k) { return k == Kind::Complex64 || k == Kind::Complex128; }

// Width comes from the descriptor's size, not its kind, so named types and the platform-sized int
// need no case of their own. Narrow values are sign-extended: the byte 0xFF loads as -1, where
// load_uint gives 255.
std::int64_t load_int(const Type* t, const void* p) {
    switch (t->size) {
        case 1:
            return *static_cast<const std::int8_t*>(p);
        case 2:
            return *static_cast<const std::int16_t*>(p);
        case 4:
            return *static_cast<const std::int32_t*>(p);
        default:
            return *static_cast<const std::int64_t*>(p);
    }
}

std::uint64_t load_uint(const Type* t, const void* p) {
    switch (t->size) {
        case 1:
            return *static_cast<const std::uint8_t*>(p);
        case 2:
            return *static_cast<const std::uint16_t*>(p);
        case 4:
            return *static_cast<const std::uint32_t*>(p);
        default:
            return *static_cast<const std::uint64_t*>(p);
    }
}

double load_float(const Type* t, const void* p) {
    if (t->size == 4) return *static_cast<const float*>(p);
    return *static_cast<const double*>(p);
}

// Size counts both parts, so 8 bytes means two floats and 16 means two doubles.
std::complex<double> load_complex(const Type* t, const void* p) {
    if (t->size == 8) {
        auto c = *static_cast<const std::complex<float>*>(p);
        return {c.real(), c.imag()};
    }
    return *static_cast<const std::complex<double>*>(p);
}

// One store serves signed and unsigned targets, because truncation keeps the same low bits for
// both. Storing 300 in a one-byte type leaves 44.
void store_int(const Type* t, void* p, std::uint64_t v) {
    switch (t->size) {
        case 1:
            *static_cast<std::uint8_t*>(p) = static_cast<std::uint8_t>(v);
            break;
        case 2:
            *static_cast<std::uint16_t*>(p) = static_cast<std::uint16_t>(v);
            break;
        case 4:
            *static_cast<std::uint32_t*>(p) = static_cast<std::uint32_t>(v);
            break;
        default:
            *static_cast<std::uint64_t*>(p) = v;
            break;
    }
}

void store_float(const Type* t, void* p, double v) {
    if (t->size == 4)
        *static_cast<float*>(p) = static_cast<float>(v);
    else
        *static_cast<double*>(p) = v;
}

void store_complex(const Type* t, void* p, std::complex<double> v) {
    if (t->size == 8)
        *static_cast<std::complex<float>*>(p) =
            std::complex<float>(static_cast<float>(v.real()), static_cast<float>(v.imag()));
    else
        *static_cast<std::complex<double>*>(p) = v;
}

Value assign_to(const Value& given, const Type* t, std::string_view context) {
    // A method value must become a real func value first, since the type tests below compare x.typ
    // with t.
    Value x = materialize(given);
    if (x.typ == t) return x;
    if (t->kind == Kind::Interface && type_implements(x.typ, t)) {
        // An interface source is relabelled, not boxed; boxing would nest one interface inside
        // another.
        if (x.typ->kind == Kind::Interface) {
            Value v = value_of_bytes(t, x.data());
            return v;
        }
        return boxed(x, t);
    }
    if (assignable_to(x.typ, t)) return retyped(x, t);
    panic_text(std::string(context) + ": value of type " + x.typ->name +
               " is not assignable to type " + t->name);
}

Value convert(const Value& x, const Type* t) {
    if (x.flag & kMethod) panic_text("reflect.Value.Convert: method values are not supported");
    const Type* s = x.typ;
    // The branches below choose by kind alone and rely on this check. The slice-to-string case,
    // for example, reads every element type other than Uint8 as 32-bit runes.
    if (!convertible_to(s, t))
        panic_text("reflect.Value.Convert: value of type " + std::string(s->name) +
                   " cannot be converted to type " + t->name);
    Kind a = s->kind, b = t->kind;
    const void* p = x.data();
    std::uint64_t ro = x.flag & kRO;
    // Builds a zero t, lets fill write the converted bytes into it, then restores the read-only
    // mark.
    auto fresh = [&](auto fill) {
        Value v = zero_of(t);
        // With kIndir set, ptr addresses the storage; otherwise the value occupies the ptr word
        // itself, so its own address is the destination.
        void* dst = v.flag & kIndir ? v.ptr : static_cast<void*>(&v.ptr);
        fill(dst);
        v.flag |= ro;
        return v;
    };
    bool ai = is_int_kind(a) || is_uint_kind(a), bi = is_int_kind(b) || is_uint_kind(b);
    if (ai && bi)
        return fresh([&](void* d) {
            // Extension follows the source's signedness and truncation follows the target's size:
            // int8 -1 becomes uint16 65535.
            store_int(
                t, d,
                is_int_kind(a) ? static_cast<std::uint64_t>(load_int(s, p)) : load_uint(s, p));
        });
    if (ai && is_float_kind(b))
        return fresh([&](void* d) {
            // Unsigned sources need their own load, or a uint64 of 2^64-1 would convert as -1.
            store_float(t, d,
                        is_int_kind(a) ? static_cast<double>(load_int(s, p))
                                       : static_cast<double>(load_uint(s, p)));
        });
    if (is_float_kind(a) && bi)
        return fresh([&](void* d) {
            double f = load_float(s, p);
            // Go leaves out-of-range results implementation-defined; amd64 gives these.
            std::uint64_t u;
            // The limits are 2^63 and -2^63. They are tested before the cast because an
            // out-of-range float-to-integer cast is undefined in C++. For unsigned targets, values
            // from 2^63 up to 2^64 cast directly, and smaller ones go through int64 so that
            // negatives wrap: -1.5 truncates to -1, then all ones.
            if (is_int_kind(b))
                u = std::isnan(f) || f >= 9.2233720368547758e18 || f < -9.2233720368547758e18
                        ? 0x8000000000000000ull
                        : static_cast<std::uint64_t>(static_cast<std::int64_t>(f));
            else if (f >= 9.2233720368547758e18 && f < 1.8446744073709552e19)
                u = static_cast<std::uint64_t>(f);
            else
                u = std::isnan(f) || f >= 1.8446744073709552e19 || f <= -9.2233720368547758e18
                        ? 0x8000000000000000ull
                        : static_cast<std::uint64_t>(static_cast<std::int64_t>(f));
            // Narrow targets keep the low bits of the 64-bit result, so 300.7 to int8 gives 44,
            // and NaN to int32 gives 0 from the low half of 0x8000000000000000.
            store_int(t, d, u);
        });
    if (is_float_kind(a) && is_float_kind(b))
        return fresh([&](void* d) { store_float(t, d, load_float(s, p)); });
    if (is_complex_kind(a) && is_complex_kind(b))
        return fresh([&](void* d) { store_complex(t, d, load_complex(s, p)); });
    if (b == Kind::String && ai) {
        std::int64_t r =
            is_int_kind(a) ? load_int(s, p) : static_cast<std::int64_t>(load_uint(s, p));
        // Tested on the unsigned value, because a large uint64 turns negative in the cast above.
        // Anything past the last code point becomes U+FFFD, the replacement character.
        if (is_uint_kind(a) && load_uint(s, p) > 0x10FFFF) r = 0xFFFD;
        go::String str = go::rune_to_string(r);
        return fresh([&](void* d) { std::memcpy(d, &str, sizeof str); });
    }
    if (b == Kind::String && a == Kind::Slice) {
        auto* sl = static_cast<const go::Slice<char>*>(p);
        go::String str =
            s->elem->kind == Kind::Uint8
                ? go::bytes_to_string(reinterpret_cast<const std::uint8_t*>(sl->ptr), sl->len)
                : go::runes_to_string(reinterpret_cast<const std::int32_t*>(sl->ptr), sl->len);
        return fresh([&](void* d) { std::memcpy(d, &str, sizeof str); });
    }
    if (a == Kind::String && b == Kind::Slice) {
        auto str = *static_cast<const go::String*>(p);
        return fresh([&](void* d) {
            // The element kind picks the decoding: bytes are taken as they are, runes are decoded
            // from UTF-8, so "é" gives two bytes or one rune.
            if (t->elem->kind == Kind::Uint8) {
                auto bs = go::string_to_bytes(str);
                std::memcpy(d, &bs, sizeof bs);
            } else {
                auto rs = go::string_to_runes(str);
                std::memcpy(d, &rs, sizeof rs);
            }
        });
    }
    if (a == Kind::Slice && b == Kind::Pointer && t->elem->kind == Kind::Array) {
        auto* sl = static_cast<const go::Slice<char>*>(p);
        // A longer slice is accepted: length 5 converts to a pointer to an array of 3, covering
        // the first three elements.
        if (sl->len < t->elem->len)
            panic_text("reflect: cannot convert slice with length " + std::to_string(sl->len) +
                       " to pointer to array with length " + std::to_string(t->elem->len));
        // The pointer is the slice's own data pointer, so writes through the array show in the
        // slice, and a nil slice gives a nil pointer when the array length is 0.
        return fresh([&](void* d) { std::memcpy(d, &sl->ptr, sizeof(void*)); });
    }
    if (b == Kind::Interface) {
        if (a == Kind::Interface) {
            Value v = value_of_bytes(t, p);
            v.flag |= ro;
            return v;
        }
        return boxed(x, t);
    }
    // No representation change is left to make, as with one string type to another, so the bytes
    // are kept under the new descriptor.
    return retyped(x, t);
}

}  // namespace goi::stdlib::reflect
