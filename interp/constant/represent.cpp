// Representability of constant values by Go's numeric types, and the value a
// typed constant takes (floats rounded to their type's precision).
#include <cmath>

#include "interp/constant/rep.h"

namespace goi::constant {

namespace {

// Rounds an Int or Float to float32 (single) or float64 precision.
Fit round_float(const Value& x, bool single, Value* rounded) {
    // Sizes of the binary format in the terms round_binary expects: mantissa bits including the
    // leading 1, the exponent of the smallest subnormal, and the largest exponent.
    int mant = single ? 24 : 53;
    long emin = single ? -149 : -1074, emax = single ? 127 : 1023;
    double d = 0;
    if (is_bigfloat(x)) {
        mpf_class f = float_of(x);
        long exp = 0;
        // Gives |f| = m * 2^exp with 0.5 <= m < 1. Extreme exponents are settled from this alone,
        // because turning a number like 1e100000 into an exact rational would build a needlessly
        // huge integer.
        mpf_get_d_2exp(&exp, f.get_mpf_t());
        if (exp > emax + 2) return Fit::Overflows;
        // Here |f| is below 2^(emin-3), less than half the smallest subnormal, so it rounds to
        // zero. Underflow counts as a fit.
        if (exp < emin - 2) {
            if (rounded) *rounded = Value::make_float64(0);
            return Fit::Ok;
        }
        if (!round_binary(mpq_class(f), mant, emin, emax, &d)) return Fit::Overflows;
    } else {
        // Rounding goes straight from the exact value to the target width. Going through double
        // first could round twice and give a different float32.
        if (!round_binary(rat_of(x), mant, emin, emax, &d)) return Fit::Overflows;
    }
    if (rounded) *rounded = Value::make_float64(d);
    return Fit::Ok;
}

Fit int_fit(const Value& x, unsigned bits, bool is_signed, Value* rounded) {
    Value i = to_int(x);
    if (i.is_unknown()) {
        // A nonzero imaginary part rules out an integer type altogether, whereas 2.5 has merely
        // lost its fraction and is reported as Truncated.
        if (x.kind() == Kind::Complex && x.imag().sign() != 0) return Fit::NotRepresentable;
        return Fit::Truncated;
    }
    bool ok;
    if (auto v = i.int64_val()) {
        if (is_signed) {
            // For 8 bits the range is -128 to 127. The 64-bit case is decided first, since an
            // inline value fits by definition and the bounds need no computing.
            ok = bits == 64 || (*v >= -(std::int64_t(1) << (bits - 1)) && *v < (std::int64_t(1) << (bits - 1)));
        } else {
            // Testing bits == 64 first also avoids a shift by 64, which is undefined.
            ok = *v >= 0 && (bits == 64 || *v < (std::int64_t(1) << bits));
        }
    } else {
        // A big Int lies outside int64, so uint64 is the one type left that may hold it, for
        // values from 2^63 to 2^64 - 1.
        ok = !is_signed && bits == 64 && i.uint64_val().has_value();
    }
    if (!ok) return Fit::Overflows;
    // Stores the converted integer, so the Float 2.0 becomes the Int 2.
    if (rounded) *rounded = i;
    return Fit::Ok;
}

}  // namespace

Fit representable(const Value& x, NumKind kind, Value* rounded) {
    if (!x.is_numeric()) return Fit::NotRepresentable;
    switch (kind) {
        case NumKind::Int8: return int_fit(x, 8, true, rounded);
        case NumKind::Int16: return int_fit(x, 16, true, rounded);
        case NumKind::Int32: return int_fit(x, 32, true, rounded);
        case NumKind::Int64: return int_fit(x, 64, true, rounded);
        case NumKind::Uint8: return int_fit(x, 8, false, rounded);
        case NumKind::Uint16: return int_fit(x, 16, false, rounded);
        case NumKind::Uint32: return int_fit(x, 32, false, rounded);
        case NumKind::Uint64: return int_fit(x, 64, false, rounded);
        case NumKind::Float32:
        case NumKind::Float64:
        case NumKind::UntypedFloat: {
            Value f = to_float(x);
            // Fails for a complex value whose imaginary part is not zero; 3+0i passes as 3.
            if (f.is_unknown()) return Fit::NotRepresentable;
            if (kind == NumKind::UntypedFloat) {
                if (rounded) *rounded = f;
                return Fit::Ok;
            }
            return round_float(f, kind == NumKind::Float32, rounded);
        }
        case NumKind::Complex64:
        case NumKind::Complex128:
        case NumKind::UntypedComplex: {
            Value c = to_complex(x);
            if (kind == NumKind::UntypedComplex) {
                if (rounded) *rounded = c;
                return Fit::Ok;
            }
            bool single = kind == NumKind::Complex64;
            Value re, im;
            // Both parts are rounded into locals first, so the caller's value is left untouched
            // when either part overflows.
            if (round_float(to_float(c.real()), single, &re) != Fit::Ok) return Fit::Overflows;
            if (round_float(to_float(c.imag()), single, &im) != Fit::Ok) return Fit::Overflows;
            if (rounded) *rounded = Value::make_complex(re, im);
            return Fit::Ok;
        }
    }
    return Fit::NotRepresentable;
}

}  // namespace goi::constant
