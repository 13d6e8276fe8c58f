// Exact values of Go's integer, floating-point and imaginary literals.
// Decimal floats are exact rationals unless their exponent is so large that
// the rational would be huge; then they are parsed as 512-bit floats.
#include <cstdlib>

#include "interp/constant/rep.h"

namespace goi::constant {

namespace {

// Turns the text of a numeric literal into an exact value, or into an empty Value when the text is
// malformed. Value::from_literal strips the underscores and picks a parser by literal kind;
// imaginary literals choose between the integer and float parsers and wrap the result as a complex
// number. Floats are reduced to an integer mantissa and one exponent, which scaled then combines.
// Digits are checked by hand here, with letters folded to lower case by setting bit 0x20.
bool is_digit_of(char c, int base) {
    int d = c >= '0' && c <= '9' ? c - '0'
            : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                      : 99;
    return d < base;
}

// Integer literal without underscores: 0x.., 0o.., 0b.., legacy 0.. octal.
Value parse_int(const std::string& s) {
    int base = 10;
    std::size_t start = 0;
    // A lone 0 is too short for a prefix and stays decimal. 0x1F gives 31, and 017 drops one
    // character and reads 17 in base 8, giving 15.
    if (s.size() >= 2 && s[0] == '0') {
        char p = s[1] | 0x20;
        if (p == 'x') base = 16, start = 2;
        else if (p == 'o') base = 8, start = 2;
        else if (p == 'b') base = 2, start = 2;
        else base = 8, start = 1;
    }
    std::string digits = s.substr(start);
    if (digits.empty()) return base == 8 && start == 1 ? Value::make_int64(0) : Value{};
    // Checked before set_str because GMP also accepts white space and a minus sign; this also
    // rejects 08.
    for (char c : digits)
        if (!is_digit_of(c, base)) return {};
    mpz_class z;
    if (z.set_str(digits, base) != 0) return {};
    return int_value(z);
}

// mant * base^exp exactly, or as a big float when the exponent is huge.
Value scaled(const mpz_class& mant, int base, long exp) {
    constexpr long kExactLimit = 4000;  // decimal (or binary) digits of scale
    // Zero leaves early, so 0e999999999 never builds a power.
    if (sgn(mant) == 0) return rat_value(mpq_class(0));
    // The lower bound is -4000 for both bases; the upper one is 4000 for base 10 and 12000 for
    // base 2.
    if (exp >= -kExactLimit && exp <= kExactLimit * (base == 2 ? 3 : 1)) {
        mpz_class p;
        mpz_ui_pow_ui(p.get_mpz_t(), base, exp < 0 ? -exp : exp);
        mpq_class q = exp < 0 ? mpq_class(mant, p) : mpq_class(mant * p);
        return rat_value(q);
    }
    // Assigning to an mpf keeps the target's precision, so f is created with kFloatPrec first and
    // given the mantissa afterwards.
    mpf_class f(0, kFloatPrec);
    f = mant;
    if (base == 2) {
        if (exp >= 0) mpf_mul_2exp(f.get_mpf_t(), f.get_mpf_t(), exp);
        else mpf_div_2exp(f.get_mpf_t(), f.get_mpf_t(), -exp);
        return bigfloat_value(f);
    }
    // 10^|exp| by repeated squaring at 512 bits.
    mpf_class p(1, kFloatPrec), b(10, kFloatPrec);
    unsigned long e = exp < 0 ? -exp : exp;
    // For e = 5 (binary 101), p takes 10, skips 100, then takes 10^4, giving 10^5.
    while (e) {
        if (e & 1) p *= b;
        b *= b;
        e >>= 1;
    }
    if (exp < 0) f /= p;
    else f *= p;
    return bigfloat_value(f);
}

// Collects the digits without the dot and counts those after it in frac. 1.25e3 becomes 125 with
// exponent 3 - 2 = 1, so 1250.
Value parse_float(const std::string& s) {
    bool hex = s.size() >= 2 && s[0] == '0' && (s[1] | 0x20) == 'x';
    std::size_t i = hex ? 2 : 0;
    int base = hex ? 16 : 10;
    std::string digits;
    long frac = 0;
    bool dot = false, any = false;
    for (; i < s.size(); i++) {
        char c = s[i];
        if (c == '.') {
            if (dot) return {};
            dot = true;
        } else if (is_digit_of(c, base)) {
            digits += c;
            any = true;
            if (dot) frac++;
        } else {
            break;
        }
    }
    if (!any) return {};
    long exp = 0;
    if (i < s.size()) {
        char e = s[i] | 0x20;
        if (e != (hex ? 'p' : 'e')) return {};
        i++;
        bool neg = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
        if (i >= s.size()) return {};
        long v = 0;
        for (; i < s.size(); i++) {
            if (s[i] < '0' || s[i] > '9') return {};
            // Further digits are still validated but no longer added, which keeps v below 10^13
            // and clear of overflow.
            if (v < 1000000000000L) v = v * 10 + (s[i] - '0');
        }
        exp = neg ? -v : v;
    } else if (hex) {
        return {};  // a hexadecimal mantissa needs a p exponent
    }
    mpz_class mant;
    if (mant.set_str(digits, base) != 0) return {};
    // Each hex fraction digit is worth four bits: 0x1.8p1 has mantissa 24 and exponent 1 - 4 = -3,
    // giving 3.
    if (hex) return scaled(mant, 2, exp - 4 * frac);
    return scaled(mant, 10, exp - frac);
}

}  // namespace

Value Value::from_literal(std::string_view lit, LiteralKind kind) {
    std::string s;
    s.reserve(lit.size());
    for (char c : lit)
        if (c != '_') s += c;
    if (s.empty()) return {};
    switch (kind) {
        case LiteralKind::Int:
            return parse_int(s);
        case LiteralKind::Float:
            return parse_float(s);
        case LiteralKind::Imag: {
            if (s.back() != 'i') return {};
            s.pop_back();
            Value v;
            bool prefixed = s.size() >= 2 && s[0] == '0' &&
                            ((s[1] | 0x20) == 'x' || (s[1] | 0x20) == 'o' || (s[1] | 0x20) == 'b');
            bool hex = prefixed && (s[1] | 0x20) == 'x';
            // In hex, e is a digit, so only a dot or p marks a float: 0x1ei is the integer 30.
            bool floaty = s.find_first_of(hex ? ".pP" : ".eEpP") != std::string::npos;
            if (prefixed && (s[1] | 0x20) == 'x' && floaty) {
                v = parse_float(s);
            } else if (prefixed) {
                v = parse_int(s);
            } else if (floaty) {
                v = parse_float(s);
            } else {
                // Decimal for compatibility: 0123i is 123i.
                std::size_t k = s.find_first_not_of('0');
                // Leading zeros are cut so parse_int does not take them for an octal prefix; a
                // string of zeros alone is 0.
                v = k == std::string::npos ? Value::make_int64(0) : parse_int(s.substr(k));
            }
            if (v.is_unknown()) return {};
            return make_complex(make_int64(0), v);
        }
    }
    return {};
}

}  // namespace goi::constant
