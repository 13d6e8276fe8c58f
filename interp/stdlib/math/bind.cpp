// Packages math and math/bits as scripts see them. math's constants are
// untyped and exact: their Go constant expressions are evaluated with the
// interpreter's exact constant arithmetic.
#include <cctype>

#include "interp/bind/adapt.h"
#include "interp/bind/package.h"
#include "interp/stdlib/math/bits.h"
#include "interp/stdlib/math/math.h"
#include "interp/stdlib/register.h"

namespace goi::stdlib {

namespace {

using bind::as;
using bind::Int;
using bind::Uint;
using bind::Uint64;
using constant::Value;

// The constant expressions of kConstants: numbers, parentheses, unary -,
// and + - * / << with Go's precedence.
class ConstExpr {
public:
    // Keeps a view, not a copy, so the text must outlive the parser.
    explicit ConstExpr(std::string_view s) : m_s(s) {}
    // Evaluates while it parses, by recursive descent from sum through product to unary. The whole
    // text has to be used up: anything left after the expression gives a default Value instead of
    // a partial result.
    Value parse() {
        Value v = sum();
        skip();
        return m_i == m_s.size() ? v : Value();
    }

private:
    void skip() {
        while (m_i < m_s.size() && m_s[m_i] == ' ') ++m_i;
    }
    // Consumes op if it comes next. Leading spaces are skipped even when it does not match, which
    // costs nothing because a number skips them too. At the end of the text substr yields an empty
    // view, which equals no operator.
    bool eat(std::string_view op) {
        skip();
        if (m_s.substr(m_i, op.size()) != op) return false;
        m_i += op.size();
        return true;
    }
    // The loosest level, grouping from the left. As << belongs to product, "1<<63 - 1" is (1<<63)
    // - 1, the largest int64; with C's precedence it would be 1<<62.
    Value sum() {
        Value v = product();
        for (;;) {
            if (eat("+")) v = constant::binary_op(v, constant::Op::Add, product());
            else if (eat("-")) v = constant::binary_op(v, constant::Op::Sub, product());
            else return v;
        }
    }
    // Go puts *, / and << on one level, so they are applied from left to right as they are met.
    Value product() {
        Value v = unary();
        for (;;) {
            if (eat("*")) {
                v = constant::binary_op(v, constant::Op::Mul, unary());
            } else if (eat("/")) {
                v = constant::binary_op(v, constant::Op::Quo, unary());
            } else if (eat("<<")) {
                Value s = unary();
                // A count with no uint64 value becomes 0, which leaves v unshifted.
                v = constant::shift(v, constant::Op::Shl, s.uint64_val().value_or(0));
            } else {
                return v;
            }
        }
    }
    // A minus binds tighter than any binary operator, so "-1 << 63" shifts -1 and gives -2^63. It
    // calls itself for the operand, so repeated signs nest.
    Value unary() {
        if (eat("-")) return constant::unary_op(constant::Op::Sub, unary());
        if (eat("(")) {
            // Parentheses start again at the loosest level, which is how "(1 + (1 - 0x1p-23))"
            // nests.
            Value v = sum();
            eat(")");
            return v;
        }
        skip();
        std::size_t start = m_i;
        bool is_float = false;
        // In a hex literal e is a digit, so there only p can start an exponent.
        bool hex = m_s.substr(m_i, 2) == "0x";
        // Takes letters, digits and dots, and a sign only straight after an exponent marker. So
        // "0x1p-23" is one number, while in "1<<63 - 1" the scan stops at the space after 63 and
        // the minus is left for sum.
        while (m_i < m_s.size() && (std::isalnum(static_cast<unsigned char>(m_s[m_i])) || m_s[m_i] == '.' ||
                                    ((m_s[m_i] == '-' || m_s[m_i] == '+') &&
                                     (m_s[m_i - 1] == 'p' || (!hex && m_s[m_i - 1] == 'e'))))) {
            char c = m_s[m_i];
            // A dot or an exponent makes the literal a float: "0x1p127" is Float although its
            // value is whole, and "63" is Int.
            if (c == '.' || c == 'p' || (!hex && c == 'e')) is_float = true;
            ++m_i;
        }
        return Value::from_literal(m_s.substr(start, m_i - start),
                                   is_float ? constant::LiteralKind::Float : constant::LiteralKind::Int);
    }

    std::string_view m_s;
    // Next unread position. It moves only over text already matched, so it never passes m_s.size()
    // and the substr calls cannot throw.
    std::size_t m_i = 0;
};

void bind_math_package(bind::SymbolTable& t) {
    namespace m = math;
    // The key is the import path followed by the package name, as "math/bits/bits" shows more
    // clearly below.
    bind::Package p(t, "math/math");
    // The constants come from a table of Go expressions and are evaluated on each call of this
    // function, so a new one needs only a table entry in syntax that ConstExpr reads.
    for (std::size_t i = 0; i < m::kConstantCount; ++i)
        p.constant(m::kConstants[i].name, ConstExpr(m::kConstants[i].go_expr).parse());
    // The m:: qualifier matters: many of these names also exist in the C library, often with
    // overloads whose address would be ambiguous.
    p.func("Abs", &m::abs);
    p.func("Acos", &m::acos);
    p.func("Acosh", &m::acosh);
    p.func("Asin", &m::asin);
    p.func("Asinh", &m::asinh);
    p.func("Atan", &m::atan);
    p.func("Atan2", &m::atan2);
    p.func("Atanh", &m::atanh);
    p.func("Cbrt", &m::cbrt);
    p.func("Ceil", &m::ceil);
    p.func("Copysign", &m::copysign);
    p.func("Cos", &m::cos);
    p.func("Cosh", &m::cosh);
    p.func("Dim", &m::dim);
    p.func("Erf", &m::erf);
    p.func("Erfc", &m::erfc);
    p.func("Erfcinv", &m::erfcinv);
    p.func("Erfinv", &m::erfinv);
    p.func("Exp", &m::exp);
    p.func("Exp2", &m::exp2);
    p.func("Expm1", &m::expm1);
    p.func("FMA", &m::fma);
    p.func("Float32bits", &m::float32bits);
    p.func("Float32frombits", &m::float32frombits);
    // as<> restates the signature with the binding's Uint64 where the C++ function has
    // std::uint64_t. The 32-bit pair above needs no such step.
    p.func("Float64bits", as<Uint64(double)>(&m::float64bits));
    p.func("Float64frombits", as<double(Uint64)>(&m::float64frombits));
    p.func("Floor", &m::floor);
    // Functions with several Go results, such as Frexp, Lgamma, Modf and Sincos, return a
    // std::tuple with the results in Go's order.
    p.func("Frexp", &m::frexp);
    p.func("Gamma", &m::gamma);
    p.func("Hypot", &m::hypot);
    p.func("Ilogb", &m::ilogb);
    p.func("Inf", &m::inf);
    p.func("IsInf", &m::is_inf);
    p.func("IsNaN", &m::is_nan);
    p.func("J0", &m::j0);
    p.func("J1", &m::j1);
    p.func("Jn", &m::jn);
    p.func("Ldexp", &m::ldexp);
    p.func("Lgamma", &m::lgamma);
    p.func("Log", &m::log);
    p.func("Log10", &m::log10);
    p.func("Log1p", &m::log1p);
    p.func("Log2", &m::log2);
    p.func("Logb", &m::logb);
    p.func("Max", &m::max);
    p.func("Min", &m::min);
    p.func("Mod", &m::mod);
    p.func("Modf", &m::modf);
    p.func("NaN", &m::nan);
    p.func("Nextafter", &m::nextafter);
    p.func("Nextafter32", &m::nextafter32);
    p.func("Pow", &m::pow);
    p.func("Pow10", &m::pow10);
    p.func("Remainder", &m::remainder);
    p.func("Round", &m::round);
    p.func("RoundToEven", &m::round_to_even);
    p.func("Signbit", &m::signbit);
    p.func("Sin", &m::sin);
    p.func("Sincos", &m::sincos);
    p.func("Sinh", &m::sinh);
    p.func("Sqrt", &m::sqrt);
    p.func("Tan", &m::tan);
    p.func("Tanh", &m::tanh);
    p.func("Trunc", &m::trunc);
    p.func("Y0", &m::y0);
    p.func("Y1", &m::y1);
    p.func("Yn", &m::yn);
}

// The functions on Uint and on 8, 16 and 32 bits are registered as they are. Those that use
// std::uint64_t go through as<>, so a new 64-bit function should be given its signature in the
// same way.
void bind_bits_package(bind::SymbolTable& t) {
    namespace b = bits;
    using U64 = Uint64;
    using Pair = std::tuple<U64, U64>;
    bind::Package p(t, "math/bits/bits");
    p.constant("UintSize", Value::make_int64(b::kUintSize));
    p.func("LeadingZeros", &b::leading_zeros);
    p.func("LeadingZeros8", &b::leading_zeros8);
    p.func("LeadingZeros16", &b::leading_zeros16);
    p.func("LeadingZeros32", &b::leading_zeros32);
    p.func("LeadingZeros64", as<Int(U64)>(&b::leading_zeros64));
    p.func("TrailingZeros", &b::trailing_zeros);
    p.func("TrailingZeros8", &b::trailing_zeros8);
    p.func("TrailingZeros16", &b::trailing_zeros16);
    p.func("TrailingZeros32", &b::trailing_zeros32);
    p.func("TrailingZeros64", as<Int(U64)>(&b::trailing_zeros64));
    p.func("OnesCount", &b::ones_count);
    p.func("OnesCount8", &b::ones_count8);
    p.func("OnesCount16", &b::ones_count16);
    p.func("OnesCount32", &b::ones_count32);
    p.func("OnesCount64", as<Int(U64)>(&b::ones_count64));
    p.func("RotateLeft", &b::rotate_left);
    p.func("RotateLeft8", &b::rotate_left8);
    p.func("RotateLeft16", &b::rotate_left16);
    p.func("RotateLeft32", &b::rotate_left32);
    p.func("RotateLeft64", as<U64(U64, Int)>(&b::rotate_left64));
    p.func("Reverse", &b::reverse);
    p.func("Reverse8", &b::reverse8);
    p.func("Reverse16", &b::reverse16);
    p.func("Reverse32", &b::reverse32);
    p.func("Reverse64", as<U64(U64)>(&b::reverse64));
    p.func("ReverseBytes", &b::reverse_bytes);
    p.func("ReverseBytes16", &b::reverse_bytes16);
    p.func("ReverseBytes32", &b::reverse_bytes32);
    p.func("ReverseBytes64", as<U64(U64)>(&b::reverse_bytes64));
    p.func("Len", &b::len);
    p.func("Len8", &b::len8);
    p.func("Len16", &b::len16);
    p.func("Len32", &b::len32);
    p.func("Len64", as<Int(U64)>(&b::len64));
    p.func("Add", &b::add);
    p.func("Add32", &b::add32);
    // The tuple result is restated too, with both elements as Uint64.
    p.func("Add64", as<Pair(U64, U64, U64)>(&b::add64));
    p.func("Sub", &b::sub);
    p.func("Sub32", &b::sub32);
    p.func("Sub64", as<Pair(U64, U64, U64)>(&b::sub64));
    p.func("Mul", &b::mul);
    p.func("Mul32", &b::mul32);
    p.func("Mul64", as<Pair(U64, U64)>(&b::mul64));
    p.func("Div", &b::div);
    p.func("Div32", &b::div32);
    p.func("Div64", as<Pair(U64, U64, U64)>(&b::div64));
    p.func("Rem", &b::rem);
    p.func("Rem32", &b::rem32);
    p.func("Rem64", as<U64(U64, U64, U64)>(&b::rem64));
}

}  // namespace

// The entry point for both packages, which go into the same symbol table under separate keys.
void bind_math(bind::SymbolTable& t) {
    bind_math_package(t);
    bind_bits_package(t);
}

}  // namespace goi::stdlib
