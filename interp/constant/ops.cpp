// Constant arithmetic, bitwise and logical operators, shifts and comparisons.
// Operands of different numeric kinds are matched first (Int < rational Float
// < big Float < Complex); small integers take an overflow-checked fast path.
#include "interp/constant/rep.h"

namespace goi::constant {

namespace {

// The rank of a numeric value for matching operands.
int rank(const Value& v) {
    // Non-numeric kinds rank 0, but binary_op and compare check is_numeric before they use a rank.
    // A big float outranks a rational, so a mixed pair such as 1/3 and 1e100000 is computed at 512
    // bits instead of as a huge fraction.
    switch (v.kind()) {
        case Kind::Int: return 1;
        case Kind::Float: return is_bigfloat(v) ? 3 : 2;
        case Kind::Complex: return 4;
        default: return 0;
    }
}

// Computes on int64 first and drops to GMP when the result does not fit. Breaking out of the first
// switch means "retry with big integers", while returning an empty Value means the result is
// Unknown.
Value int_op(const Value& x, Op op, const Value& y) {
    if (x.small() && y.small()) {
        std::int64_t a = x.small_val(), b = y.small_val(), r = 0;
        switch (op) {
            case Op::Add:
                if (!__builtin_add_overflow(a, b, &r)) return Value::make_int64(r);
                break;
            case Op::Sub:
                if (!__builtin_sub_overflow(a, b, &r)) return Value::make_int64(r);
                break;
            case Op::Mul:
                if (!__builtin_mul_overflow(a, b, &r)) return Value::make_int64(r);
                break;
            case Op::QuoInt:
                if (b == 0) return {};
                // INT64_MIN / -1 is 2^63, one past INT64_MAX, and the native division would be
                // undefined. That pair goes on to mpz_tdiv_q, which yields 9223372036854775808.
                if (!(a == INT64_MIN && b == -1)) return Value::make_int64(a / b);
                break;
            case Op::Rem:
                if (b == 0) return {};
                // INT64_MIN % -1 is undefined in C++ although the remainder is plainly 0, so a
                // divisor of -1 is answered without dividing.
                if (b == -1) return Value::make_int64(0);
                return Value::make_int64(a % b);
            case Op::And: return Value::make_int64(a & b);
            case Op::Or: return Value::make_int64(a | b);
            case Op::Xor: return Value::make_int64(a ^ b);
            case Op::AndNot: return Value::make_int64(a & ~b);
            // Quo arrives here too, since 7 / 2 must give the Float 3.5 and is built as a rational
            // below.
            default:
                break;
        }
    }
    mpz_class a = int_of(x), b = int_of(y), r;
    switch (op) {
        case Op::Add: r = a + b; break;
        case Op::Sub: r = a - b; break;
        case Op::Mul: r = a * b; break;
        case Op::Quo:
            if (b == 0) return {};
            // The fraction may still be unreduced here; rat_value canonicalises it. Even 4 / 2
            // comes back as a Float holding 2, not as an Int.
            return rat_value(mpq_class(a, b));
        case Op::QuoInt:
            if (b == 0) return {};
            // The tdiv functions truncate toward zero like the native operators above, so -7 / 2
            // is -3 with remainder -1 on both paths.
            mpz_tdiv_q(r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
            break;
        case Op::Rem:
            if (b == 0) return {};
            mpz_tdiv_r(r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
            break;
        case Op::And: mpz_and(r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t()); break;
        case Op::Or: mpz_ior(r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t()); break;
        case Op::Xor: mpz_xor(r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t()); break;
        case Op::AndNot: {
            mpz_class nb;
            // GMP treats negative numbers as endless two's complement, so and-ing with the
            // complement of b gives the same bits as a & ~b in the small case.
            mpz_com(nb.get_mpz_t(), b.get_mpz_t());
            mpz_and(r.get_mpz_t(), a.get_mpz_t(), nb.get_mpz_t());
            break;
        }
        default:
            return {};
    }
    // A result that has shrunk, such as 2^64 - 2^64, is put back into inline form by int_value.
    return int_value(r);
}

// Exact arithmetic on fractions. Rem and the bitwise operators have no meaning here and give
// Unknown. The result may leave as a big float when rat_value finds it too long.
Value rat_op(const mpq_class& a, Op op, const mpq_class& b) {
    switch (op) {
        case Op::Add: return rat_value(a + b);
        case Op::Sub: return rat_value(a - b);
        case Op::Mul: return rat_value(a * b);
        case Op::Quo:
            if (sgn(b) == 0) return {};
            return rat_value(a / b);
        default:
            return {};
    }
}

Value bigfloat_op(const mpf_class& a, Op op, const mpf_class& b) {
    // The target's precision is set before assignment because a GMP expression is evaluated at the
    // precision of the variable it is assigned to.
    mpf_class r(0, kFloatPrec);
    switch (op) {
        case Op::Add: r = a + b; break;
        case Op::Sub: r = a - b; break;
        case Op::Mul: r = a * b; break;
        case Op::Quo:
            if (sgn(b) == 0) return {};
            r = a / b;
            break;
        default:
            return {};
    }
    return bigfloat_value(r);
}

Value complex_op(const Value& x, Op op, const Value& y) {
    // A real operand gains a zero imaginary part, so 1 + 2i and 2i + 1 take the same route. The
    // parts then go back through binary_op, which lets each pair pick its own numeric rank and
    // stay exact where it can.
    Value cx = to_complex(x), cy = to_complex(y);
    Value a = cx.real(), b = cx.imag(), c = cy.real(), d = cy.imag();
    switch (op) {
        case Op::Add:
            return Value::make_complex(binary_op(a, Op::Add, c), binary_op(b, Op::Add, d));
        case Op::Sub:
            return Value::make_complex(binary_op(a, Op::Sub, c), binary_op(b, Op::Sub, d));
        case Op::Mul: {
            // (a+bi)(c+di) = (ac-bd) + (bc+ad)i
            Value ac = binary_op(a, Op::Mul, c), bd = binary_op(b, Op::Mul, d);
            Value bc = binary_op(b, Op::Mul, c), ad = binary_op(a, Op::Mul, d);
            return Value::make_complex(binary_op(ac, Op::Sub, bd), binary_op(bc, Op::Add, ad));
        }
        case Op::Quo: {
            // (a+bi)/(c+di) = ((ac+bd) + (bc-ad)i) / (cc+dd)
            Value ac = binary_op(a, Op::Mul, c), bd = binary_op(b, Op::Mul, d);
            Value bc = binary_op(b, Op::Mul, c), ad = binary_op(a, Op::Mul, d);
            Value cc = binary_op(c, Op::Mul, c), dd = binary_op(d, Op::Mul, d);
            Value s = binary_op(cc, Op::Add, dd);
            // The sum of squares is zero just when both parts of the divisor are, so this one test
            // covers division by 0+0i. For (1+1i)/(0+1i) the sum is 1, and the parts become
            // (0+1)/1 = 1 and (0-1)/1 = -1.
            if (s.sign() == 0) return {};
            Value re = binary_op(binary_op(ac, Op::Add, bd), Op::Quo, s);
            Value im = binary_op(binary_op(bc, Op::Sub, ad), Op::Quo, s);
            return Value::make_complex(re, im);
        }
        default:
            return {};
    }
}

// Gives a negative, zero or positive result at the lower of the two precisions that suits both
// operands. Callers must pass Int or Float: compare splits complex values into parts first.
int numeric_cmp(const Value& x, const Value& y) {
    if (x.small() && y.small()) return (x.small_val() > y.small_val()) - (x.small_val() < y.small_val());
    int r = std::max(rank(x), rank(y));
    if (r == 1) return cmp(int_of(x), int_of(y));
    if (r == 2) return cmp(rat_of(x), rat_of(y));
    // Reached when either side is a big float; a rational on the other side is rounded to 512 bits
    // before the comparison.
    return cmp(float_of(x), float_of(y));
}

bool cmp_result(int c, Op op) {
    switch (op) {
        case Op::Eql: return c == 0;
        case Op::Neq: return c != 0;
        case Op::Lss: return c < 0;
        case Op::Leq: return c <= 0;
        case Op::Gtr: return c > 0;
        case Op::Geq: return c >= 0;
        default: return false;
    }
}

}  // namespace

bool is_zero(const Value& x) { return x.is_numeric() && x.sign() == 0; }

Value binary_op(const Value& x, Op op, const Value& y) {
    // Unknown spreads through every operator, so a failed step inside a longer expression surfaces
    // at the end without checks in between.
    if (x.is_unknown() || y.is_unknown()) return {};
    // Both operands must be Bool. A Bool paired with a number falls through to the is_numeric test
    // and gives Unknown.
    if (x.kind() == Kind::Bool && y.kind() == Kind::Bool) {
        if (op == Op::LogicalAnd) return Value::make_bool(x.bool_val() && y.bool_val());
        if (op == Op::LogicalOr) return Value::make_bool(x.bool_val() || y.bool_val());
        return {};
    }
    if (x.kind() == Kind::String && y.kind() == Kind::String) {
        if (op == Op::Add) return string_concat(x, y);
        return {};
    }
    if (!x.is_numeric() || !y.is_numeric()) return {};
    int r = std::max(rank(x), rank(y));
    switch (r) {
        case 1:
            return int_op(x, op, y);
        case 2:
            return rat_op(rat_of(x), op, rat_of(y));
        case 3:
            return bigfloat_op(float_of(x), op, float_of(y));
        default:
            return complex_op(x, op, y);
    }
}

Value unary_op(Op op, const Value& x, unsigned prec) {
    if (x.is_unknown()) return {};
    switch (op) {
        case Op::Add:
            return x.is_numeric() ? x : Value{};
        case Op::Sub:
            // -INT64_MIN does not fit in int64, so it is left to the GMP line below, which gives
            // 2^63. In the other direction, negating a big 2^63 folds back to an inline INT64_MIN.
            if (x.small() && x.small_val() != INT64_MIN) return Value::make_int64(-x.small_val());
            if (x.kind() == Kind::Int) return int_value(-int_of(x));
            if (x.kind() == Kind::Float) {
                if (is_bigfloat(x)) return bigfloat_value(-float_of(x));
                return rat_value(-rat_of(x));
            }
            if (x.kind() == Kind::Complex)
                return Value::make_complex(unary_op(Op::Sub, x.real()), unary_op(Op::Sub, x.imag()));
            return {};
        case Op::Not: {
            if (x.kind() == Kind::Bool) return Value::make_bool(!x.bool_val());
            if (x.kind() != Kind::Int) return {};
            mpz_class z;
            mpz_com(z.get_mpz_t(), int_of(x).get_mpz_t());  // -x-1
            // With x = 5 and prec = 8, z is -6 and the mask is 255, so the result is 250. With
            // prec = 0 the value counts as signed or untyped, and -6 is returned.
            if (prec > 0) {
                // Unsigned: keep only the type's bits, ^x == x XOR (1<<prec - 1).
                mpz_class mask = 1;
                mpz_mul_2exp(mask.get_mpz_t(), mask.get_mpz_t(), prec);
                mask -= 1;
                mpz_and(z.get_mpz_t(), z.get_mpz_t(), mask.get_mpz_t());
            }
            return int_value(z);
        }
        default:
            return {};
    }
}

Value shift(const Value& x, Op op, std::uint64_t s) {
    if (x.kind() != Kind::Int) return {};
    if (op == Op::Shr) {
        // Shifting an int64 by 64 or more is undefined, so large counts are answered from the
        // sign: -1 for negatives, 0 otherwise. A count of 63 gives the same answer.
        if (x.small()) return Value::make_int64(s >= 63 ? (x.small_val() < 0 ? -1 : 0) : x.small_val() >> s);
        mpz_class z = int_of(x), r;
        // Floor division matches the arithmetic shift of the small path, so negatives round down
        // on both: -7 >> 1 is -4.
        mpz_fdiv_q_2exp(r.get_mpz_t(), z.get_mpz_t(), s);
        return int_value(r);
    }
    if (op != Op::Shl) return {};
    if (x.small() && s < 63) {
        std::int64_t v = x.small_val();
        // The shift is done on unsigned bits and then undone to see whether anything was lost. For
        // 3 << 62 the bits read back as -2^62, and shifting those right by 62 gives -1, not 3, so
        // GMP takes over.
        std::int64_t r = static_cast<std::int64_t>(static_cast<std::uint64_t>(v) << s);
        if ((r >> s) == v) return Value::make_int64(r);
    }
    mpz_class z = int_of(x), r;
    mpz_mul_2exp(r.get_mpz_t(), z.get_mpz_t(), s);
    return int_value(r);
}

bool compare(const Value& x, Op op, const Value& y) {
    // Unknown makes every comparison false, Neq included, so !compare(x, Eql, y) is not the same
    // as compare(x, Neq, y).
    if (x.is_unknown() || y.is_unknown()) return false;
    if (x.kind() == Kind::Bool && y.kind() == Kind::Bool) {
        if (op == Op::Eql) return x.bool_val() == y.bool_val();
        if (op == Op::Neq) return x.bool_val() != y.bool_val();
        return false;
    }
    if (x.kind() == Kind::String && y.kind() == Kind::String) {
        // The order is bytewise. string_val flattens a lazily joined string on first use, so the
        // comparison may build the full text.
        int c = x.string_val().compare(y.string_val());
        return cmp_result((c > 0) - (c < 0), op);
    }
    if (!x.is_numeric() || !y.is_numeric()) return false;
    if (x.kind() == Kind::Complex || y.kind() == Kind::Complex) {
        Value cx = to_complex(x), cy = to_complex(y);
        // Complex numbers have equality but no order; the ordering operators return false. A real
        // operand equals a complex one when the imaginary part is zero.
        bool eq = numeric_cmp(cx.real(), cy.real()) == 0 && numeric_cmp(cx.imag(), cy.imag()) == 0;
        if (op == Op::Eql) return eq;
        if (op == Op::Neq) return !eq;
        return false;
    }
    return cmp_result(numeric_cmp(x, y), op);
}

}  // namespace goi::constant
