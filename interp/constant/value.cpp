// Construction, accessors, numeric conversions and the printed forms of
// constant values.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <vector>

#include "interp/constant/rep.h"

namespace goi::constant {

namespace {

// The variant picks its alternative from the static type of the argument, so callers must pass
// exactly a std::string, a GMP class or one of the two structs. An unevaluated GMP expression
// would not name an alternative.
std::shared_ptr<const Rep> make_rep(auto&& x) {
    auto r = std::make_shared<Rep>();
    r->v = std::forward<decltype(x)>(x);
    return r;
}

// GMP tests against the C long, so this answers for int64 where long has 64 bits.
bool fits_int64(const mpz_class& z) { return mpz_fits_slong_p(z.get_mpz_t()) != 0; }

}  // namespace

// Joins a kind to its payload without checking that they agree; the accessors later rely on the
// kind to choose the variant alternative.
Value Value::from_rep(Kind k, std::shared_ptr<const Rep> r) {
    Value v;
    v.m_kind = k;
    v.m_rep = std::move(r);
    return v;
}

Value Value::make_bool(bool b) {
    Value v;
    v.m_kind = Kind::Bool;
    // A Bool shares the inline integer field and has no Rep.
    v.m_small = b ? 1 : 0;
    return v;
}

Value Value::make_string(std::string s) { return from_rep(Kind::String, make_rep(std::move(s))); }

// The Rep pointer stays null, and for an Int that null is what marks the value as inline.
Value Value::make_int64(std::int64_t i) {
    Value v;
    v.m_kind = Kind::Int;
    v.m_small = i;
    return v;
}

Value Value::make_uint64(std::uint64_t u) {
    if (u <= static_cast<std::uint64_t>(INT64_MAX)) return make_int64(static_cast<std::int64_t>(u));
    mpz_class z;
    // Imports the number as a single native-endian 8-byte word. It is above INT64_MAX here, so
    // int_value stores it as a big Int.
    mpz_import(z.get_mpz_t(), 1, 1, sizeof u, 0, 0, &u);
    return int_value(z);
}

// Parses decimal text or text with a 0x, 0o or 0b prefix, after an optional minus sign. Text
// without usable digits gives Unknown.
Value Value::make_int_text(std::string_view text) {
    bool neg = false;
    if (!text.empty() && text[0] == '-') {
        neg = true;
        text.remove_prefix(1);
    }
    int base = 10;
    // More than two characters are required, so a bare "0x" keeps base 10 and then fails in
    // set_str.
    if (text.size() > 2 && text[0] == '0') {
        // Setting bit 0x20 turns an upper-case ASCII letter into lower case, so 0X and 0x are read
        // alike.
        char p = text[1] | 0x20;
        if (p == 'x') base = 16;
        if (p == 'o') base = 8;
        if (p == 'b') base = 2;
        if (base != 10) text.remove_prefix(2);
    }
    if (text.empty()) return {};
    mpz_class z;
    if (z.set_str(std::string(text), base) != 0) return {};
    if (neg) z = -z;
    return int_value(z);
}

Value Value::make_float64(double d) {
    // Infinities and NaN have no rational form and become Unknown. Each finite double converts
    // exactly, and even the smallest subnormal needs a denominator of just 1075 bits, so the
    // result stays rational.
    if (!std::isfinite(d)) return {};
    mpq_class q(d);
    return rat_value(q);
}

Value Value::make_complex(const Value& re, const Value& im) {
    auto part_ok = [](const Value& v) { return v.kind() == Kind::Int || v.kind() == Kind::Float; };
    // A part that is Unknown makes the whole number Unknown. This is how complex_op passes on a
    // failure in one of its part computations.
    if (!part_ok(re) || !part_ok(im)) return {};
    return from_rep(Kind::Complex, make_rep(ComplexParts{re, im}));
}

// Requires a String. The reference points into the shared Rep, so it stays valid only while some
// Value still holds that Rep.
const std::string& Value::string_val() const {
    if (const auto* s = std::get_if<std::string>(&m_rep->v)) return *s;
    const StringCat& cat = std::get<StringCat>(m_rep->v);
    if (!cat.done) {
        // Flatten without recursion: walk the leaves left to right.
        std::string out;
        out.reserve(cat.size);
        // The right side is pushed first so that the left side is popped first. For ("a" + "b") +
        // "c", the node "a" + "b" is popped and replaced by its own two sides, and the leaves come
        // out as a, b, c.
        std::vector<const Value*> stack{&cat.right, &cat.left};
        while (!stack.empty()) {
            const Value* v = stack.back();
            stack.pop_back();
            if (const auto* leaf = std::get_if<std::string>(&v->rep()->v)) {
                out += *leaf;
                continue;
            }
            const StringCat& c = std::get<StringCat>(v->rep()->v);
            // A node flattened earlier contributes its stored text, so its subtree is not walked
            // again.
            if (c.done) {
                out += c.flat;
                continue;
            }
            stack.push_back(&c.right);
            stack.push_back(&c.left);
        }
        // Stored in the shared node, so other Values that hold the same Rep find the text ready.
        cat.flat = std::move(out);
        cat.done = true;
    }
    return cat.flat;
}

StringCat::~StringCat() {
    std::vector<std::shared_ptr<const Rep>> stack;
    // Taking the pointers out leaves both sides empty, so the member destructors that run after
    // this body have nothing to follow.
    stack.push_back(left.take_rep());
    stack.push_back(right.take_rep());
    while (!stack.empty()) {
        std::shared_ptr<const Rep> r = std::move(stack.back());
        stack.pop_back();
        // A count of 1 means the local r is the last owner, and the node would die at the end of
        // this turn. Its children are moved to the stack first, so its own destructor finds
        // nothing to descend into. A node still shared elsewhere just loses one reference and
        // keeps its children.
        if (r && r.use_count() == 1) {
            if (const auto* c = std::get_if<StringCat>(&r->v)) {
                // Casting const away is defined here because make_rep creates the Rep as a
                // non-const object, and no other owner can see the change.
                auto* mc = const_cast<StringCat*>(c);
                stack.push_back(mc->left.take_rep());
                stack.push_back(mc->right.take_rep());
            }
        }
    }
}

// Requires a String. A joined node answers from its stored size, which keeps repeated appends from
// touching the text.
std::size_t string_size(const Value& v) {
    if (const auto* s = std::get_if<std::string>(&v.rep()->v)) return s->size();
    return std::get<StringCat>(v.rep()->v).size;
}

Value string_concat(const Value& a, const Value& b) {
    std::size_t n = string_size(a) + string_size(b);
    constexpr std::size_t kFlatLimit = 256;
    // Short results are copied into a plain string, as a node would cost more than it saves.
    // Joining 107 and 101 characters gives a flat 208, and adding another 101 makes 309 and so a
    // node. Both operands are flat here, since nodes are made for sizes above 256.
    if (n <= kFlatLimit) return Value::make_string(a.string_val() + b.string_val());
    return Value::from_rep(Kind::String, make_rep(StringCat{a, b, n}));
}

std::optional<std::int64_t> Value::int64_val() const {
    if (m_kind != Kind::Int) return std::nullopt;
    if (!m_rep) return m_small;
    return std::nullopt;  // a big Int never fits (invariant)
}

// Gives a value just for an Int from 0 to 2^64 - 1, and nullopt for any other value or kind.
std::optional<std::uint64_t> Value::uint64_val() const {
    if (m_kind != Kind::Int) return std::nullopt;
    if (!m_rep) {
        if (m_small < 0) return std::nullopt;
        return static_cast<std::uint64_t>(m_small);
    }
    const mpz_class& z = std::get<mpz_class>(m_rep->v);
    // The sign has to be tested separately because mpz_export writes the magnitude and ignores the
    // sign. The size test keeps the export within the one word of u.
    if (sgn(z) < 0 || mpz_sizeinbase(z.get_mpz_t(), 2) > 64) return std::nullopt;
    std::uint64_t u = 0;
    mpz_export(&u, nullptr, 1, sizeof u, 0, 0, z.get_mpz_t());
    return u;
}

// Rounds to the nearest double, half to even. Values too large become a signed infinity, and kinds
// other than Int and Float give 0.
double Value::float64_val() const {
    if (m_kind == Kind::Int && !m_rep) return static_cast<double>(m_small);
    if (m_kind != Kind::Int && m_kind != Kind::Float) return 0;
    double d = 0;
    if (is_bigfloat(*this)) {
        mpf_class f = float_of(*this);
        long exp = 0;
        mpf_get_d_2exp(&exp, f.get_mpf_t());
        // The limits lie well outside the range of double, whose exponents end near 1024 and
        // -1074, so clear cases are settled before the number is expanded into a rational.
        // Borderline ones go to round_binary.
        if (exp > 1100) return sgn(f) < 0 ? -HUGE_VAL : HUGE_VAL;
        if (exp < -1200) return sgn(f) < 0 ? -0.0 : 0.0;
        mpq_class q(f);
        if (!round_binary(q, 53, -1074, 1023, &d)) return sgn(f) < 0 ? -HUGE_VAL : HUGE_VAL;
        return d;
    }
    mpq_class q = rat_of(*this);
    if (!round_binary(q, 53, -1074, 1023, &d)) return sgn(q) < 0 ? -HUGE_VAL : HUGE_VAL;
    return d;
}

Value Value::real() const {
    // A real number is its own real part, so callers need not test for Complex first.
    if (m_kind == Kind::Complex) return complex_of(*this).re;
    if (m_kind == Kind::Int || m_kind == Kind::Float) return *this;
    return {};
}

Value Value::imag() const {
    if (m_kind == Kind::Complex) return complex_of(*this).im;
    if (m_kind == Kind::Int || m_kind == Kind::Float) return make_int64(0);
    return {};
}

// Gives -1, 0 or 1. Non-numeric kinds give 0 as well, so a zero here does not prove a number;
// is_zero tests is_numeric first.
int Value::sign() const {
    switch (m_kind) {
        case Kind::Int:
            if (!m_rep) return (m_small > 0) - (m_small < 0);
            return sgn(std::get<mpz_class>(m_rep->v));
        case Kind::Float:
            if (is_bigfloat(*this)) return sgn(std::get<mpf_class>(m_rep->v));
            return sgn(std::get<mpq_class>(m_rep->v));
        case Kind::Complex: {
            const ComplexParts& c = complex_of(*this);
            // A complex number has no sign, so 1 just means "not zero". Callers may compare the
            // result with 0 but not read a direction from it.
            return (c.re.sign() != 0 || c.im.sign() != 0) ? 1 : 0;
        }
        default:
            return 0;
    }
}

// Counts the bits of the magnitude, ignoring the sign: 255 and -255 both give 8, and 0 gives 0.
std::size_t Value::bit_len() const {
    if (m_kind != Kind::Int) return 0;
    if (!m_rep) {
        // Negating after the cast to unsigned gives 2^63 for INT64_MIN, where a signed negation
        // would overflow.
        std::uint64_t u = m_small < 0 ? -static_cast<std::uint64_t>(m_small) : m_small;
        // __builtin_clzll is undefined for 0, so zero is answered apart.
        return u == 0 ? 0 : 64 - __builtin_clzll(u);
    }
    return mpz_sizeinbase(std::get<mpz_class>(m_rep->v).get_mpz_t(), 2);
}

// Complex values give false even when the imaginary part is zero. For a big float the test is
// exact, without the tolerance that to_int allows.
bool Value::is_integral() const {
    if (m_kind == Kind::Int) return true;
    if (m_kind != Kind::Float) return false;
    if (is_bigfloat(*this)) return mpf_integer_p(std::get<mpf_class>(m_rep->v).get_mpf_t()) != 0;
    // Works because stored rationals are in lowest terms: 4/2 is kept as 2/1.
    return std::get<mpq_class>(m_rep->v).get_den() == 1;
}

// ---- conversions --------------------------------------------------------

Value to_int(const Value& x) {
    // Converts without losing anything but big-float rounding noise. Unknown means the value is
    // not an integer, which int_fit turns into Truncated or NotRepresentable.
    switch (x.kind()) {
        case Kind::Int:
            return x;
        case Kind::Float: {
            if (!is_bigfloat(x)) {
                mpq_class q = rat_of(x);
                if (q.get_den() == 1) return int_value(q.get_num());
                return {};
            }
            // A big float may be an integer up to rounding error in its last
            // bits: accept it when it is within a few ulps of one.
            mpf_class f = float_of(x);
            if (mpf_integer_p(f.get_mpf_t())) return int_value(mpz_class(f));
            mpf_class r(0, kFloatPrec);
            mpf_class half(0.5, kFloatPrec);
            // Adding half with the sign of f and then truncating rounds to the nearest integer,
            // away from zero on a tie.
            if (sgn(f) < 0) {
                r = f - half;
            } else {
                r = f + half;
            }
            mpf_trunc(r.get_mpf_t(), r.get_mpf_t());
            mpf_class diff(0, kFloatPrec);
            diff = abs(f - r);
            mpf_class tol(0, kFloatPrec);
            tol = abs(f);
            // The tolerance is |f| / 2^508, relative to the size of the number. Near 2^300 it is
            // about 2^-208, so noise in the last bits passes, while 2^300 + 0.5 differs from its
            // rounded value by 0.5 and gives Unknown.
            mpf_div_2exp(tol.get_mpf_t(), tol.get_mpf_t(), kFloatPrec - 4);
            if (diff <= tol) return int_value(mpz_class(r));
            return {};
        }
        case Kind::Complex: {
            const ComplexParts& c = complex_of(x);
            if (c.im.sign() != 0) return {};
            return to_int(c.re);
        }
        default:
            return {};
    }
}

Value to_float(const Value& x) {
    // An Int becomes a rational with denominator 1, or a big float when it has 4096 bits or more.
    // A complex value converts when its imaginary part is zero.
    switch (x.kind()) {
        case Kind::Int:
            if (x.small()) return rat_value(mpq_class(mpz_class(static_cast<signed long>(x.small_val()))));
            return rat_value(mpq_class(int_of(x)));
        case Kind::Float:
            return x;
        case Kind::Complex: {
            const ComplexParts& c = complex_of(x);
            if (c.im.sign() != 0) return {};
            return to_float(c.re);
        }
        default:
            return {};
    }
}

Value to_complex(const Value& x) {
    // The added imaginary part is the exact Int 0, so widening a real number loses nothing.
    switch (x.kind()) {
        case Kind::Int:
        case Kind::Float:
            return Value::make_complex(x, Value::make_int64(0));
        case Kind::Complex:
            return x;
        default:
            return {};
    }
}

// Drops the fraction toward zero, so -3.5 gives -3. Unlike to_int it accepts any Float, but it
// gives Unknown for Complex even when the imaginary part is zero.
Value truncate(const Value& x) {
    if (x.kind() == Kind::Int) return x;
    if (x.kind() != Kind::Float) return {};
    if (is_bigfloat(x)) {
        mpf_class f = float_of(x);
        mpf_trunc(f.get_mpf_t(), f.get_mpf_t());
        return int_value(mpz_class(f));
    }
    mpq_class q = rat_of(x);
    mpz_class z;
    mpz_tdiv_q(z.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
    return int_value(z);
}

// ---- printed forms ------------------------------------------------------

namespace {

// Go's %g with the shortest digits that round-trip: exponent form when the
// decimal exponent is below -4 or at least 6 (the default precision).
std::string shortest_g(double d) {
    // Requires a finite number, since the text is split at its 'e'. The scientific form is taken
    // apart into sign, digits and exponent: 1234567.5 gives digits 12345675 and exponent 6.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    std::string sign;
    if (sci[0] == '-') {
        sign = "-";
        sci.erase(0, 1);
    }
    std::size_t epos = sci.find('e');
    std::string digits = sci.substr(0, epos);
    int exp = std::stoi(sci.substr(epos + 1));
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    if (exp < -4 || exp >= 6) {
        std::string out = sign + digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        char eb[16];
        // The exponent is written with a sign and at least two digits, as in 1e-07.
        std::snprintf(eb, sizeof eb, "e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
        return out + eb;
    }
    std::string out;
    if (exp < 0) {
        // The decimal point lies before the first digit: for 0.00012 the exponent is -4, so three
        // zeros are followed by 12.
        out = "0." + std::string(-exp - 1, '0') + digits;
    } else if (static_cast<std::size_t>(exp) + 1 >= digits.size()) {
        // All digits lie before the point, so zeros fill the gap: digit 5 with exponent 2 becomes
        // 500. In the remaining case the point falls inside the digits: 12345 with exponent 2
        // becomes 123.45.
        out = digits + std::string(exp + 1 - digits.size(), '0');
    } else {
        out = digits.substr(0, exp + 1) + "." + digits.substr(exp + 1);
    }
    return sign + out;
}

std::string format_g6(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", d);
    return buf;
}

// The short form of a Float (rational or big).
std::string float_string(const Value& x) {
    double d = x.float64_val();
    int s = x.sign();
    // The second test catches underflow: 1e-1000 rounds to a double 0 although its sign is 1, so
    // it is printed from the big float below instead of as 0.
    if (std::isfinite(d) && ((s == 0) == (d == 0))) {
        std::string out = format_g6(d);
        // Six digits can make a fraction look whole: 99999.99999 prints as 100000. In that case
        // the shortest exact digits are used instead.
        if (!x.is_integral() && out.find('.') == std::string::npos) out = shortest_g(d);
        return out;
    }
    // Out of float64 range: approximate mantissa and decimal exponent.
    mpf_class f = float_of(x);
    long exp2 = 0;
    double m = mpf_get_d_2exp(&exp2, f.get_mpf_t());  // 0.5 <= |m| < 1
    // Converts the binary exponent to a decimal one with a fraction. For 1e1000, exp2 is 3322 and
    // m about 0.951; dexp is about 1000.0216, so e is 1000 and m times 10^0.0216 comes to about 1.
    double dexp = static_cast<double>(exp2) * (std::log(2.0) / std::log(10.0));
    long e = static_cast<long>(dexp);
    m *= std::pow(10.0, dexp - static_cast<double>(e));
    double am = std::fabs(m);
    // The limit is half a unit of the sixth digit below 1. A mantissa of 0.9999999, off by
    // rounding in the logarithms, is kept and prints as 1.
    if (am < 1 - 0.5e-6) {
        m *= 10;
        e--;
    } else if (am >= 10) {
        m /= 10;
        e++;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6ge%+ld", m, e);
    return buf;
}

// Encodes a code point without checking it; quote passes values that decode_utf8 has accepted. For
// U+00E9 the two bytes are C3 and A9.
void append_utf8(std::string& out, std::uint32_t r) {
    if (r < 0x80) {
        out += static_cast<char>(r);
    } else if (r < 0x800) {
        out += static_cast<char>(0xC0 | (r >> 6));
        out += static_cast<char>(0x80 | (r & 0x3F));
    } else if (r < 0x10000) {
        out += static_cast<char>(0xE0 | (r >> 12));
        out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (r & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (r >> 18));
        out += static_cast<char>(0x80 | ((r >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (r & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when invalid.
std::size_t decode_utf8(std::string_view s, std::size_t i, std::uint32_t* r) {
    unsigned char c = s[i];
    if (c < 0x80) {
        *r = c;
        return 1;
    }
    // The first byte gives the length. A continuation byte in first place gets length 0, and the
    // next line also rejects a sequence that would run past the end of the text.
    std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (n == 0 || c >= 0xF8 || i + n > s.size()) return 0;
    // Keeps the payload bits of the first byte: the mask is 0x1F for two bytes, 0x0F for three and
    // 0x07 for four.
    std::uint32_t v = c & (0x7F >> n);
    for (std::size_t k = 1; k < n; k++) {
        unsigned char cc = s[i + k];
        if ((cc & 0xC0) != 0x80) return 0;
        v = (v << 6) | (cc & 0x3F);
    }
    // The smallest value that needs n bytes, indexed by n. It rejects overlong forms: C0 80
    // decodes to 0, below the 0x80 required for two bytes.
    static const std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < kMin[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    *r = v;
    return n;
}

}  // namespace

// Writes text in double quotes with escapes. Bytes that are not valid UTF-8 appear as \x and two
// hex digits, so the output itself is valid UTF-8 whatever the input holds.
std::string quote(std::string_view s) {
    std::string out = "\"";
    static const char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < s.size();) {
        std::uint32_t r = 0;
        std::size_t n = decode_utf8(s, i, &r);
        if (n == 0) {
            unsigned char c = s[i];
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            // Moves on by a single byte, so a valid character right after a bad byte is still
            // decoded.
            i++;
            continue;
        }
        i += n;
        switch (r) {
            // The continue statements apply to the enclosing loop and skip the general handling
            // below the switch.
            case '\a': out += "\\a"; continue;
            case '\b': out += "\\b"; continue;
            case '\f': out += "\\f"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            case '\v': out += "\\v"; continue;
            case '\\': out += "\\\\"; continue;
            case '"': out += "\\\""; continue;
            default: break;
        }
        if (r < 0x20 || r == 0x7F) {
            out += "\\x";
            out += kHex[r >> 4];
            out += kHex[r & 15];
        } else if (r >= 0x80 && r < 0xA0) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", r);
            out += buf;
        } else if (r == 0xFEFF) {
            out += "\\ufeff";
        } else {
            append_utf8(out, r);
        }
    }
    out += '"';
    return out;
}

std::string Value::to_string() const {
    switch (m_kind) {
        case Kind::Unknown:
            return "unknown";
        case Kind::Bool:
            return m_small ? "true" : "false";
        case Kind::String: {
            // Quoted, at most 72 characters (runes) with "..." when cut.
            constexpr std::size_t kMaxLen = 72;
            std::string q = quote(string_val());
            std::size_t runes = 0, i = 0, cut = 0;
            while (i < q.size()) {
                std::uint32_t r;
                std::size_t n = decode_utf8(q, i, &r);
                if (n == 0) n = 1;
                // Remembers the byte offset after 69 characters, which with "..." makes 72.
                // Cutting at a character boundary keeps a multi-byte sequence whole. Quotes and
                // escapes count toward the length, and a cut string loses its closing quote.
                if (runes == kMaxLen - 3) cut = i;
                i += n;
                runes++;
            }
            if (runes > kMaxLen) q = q.substr(0, cut) + "...";
            return q;
        }
        case Kind::Int:
            if (!m_rep) return std::to_string(m_small);
            return std::get<mpz_class>(m_rep->v).get_str();
        case Kind::Float:
            return float_string(*this);
        case Kind::Complex: {
            const ComplexParts& c = complex_of(*this);
            return "(" + c.re.to_string() + " + " + c.im.to_string() + "i)";
        }
    }
    return "unknown";
}

// The form without rounding or shortening: a rational prints as a fraction such as 1/10, where
// to_string gives 0.1.
std::string Value::exact_string() const {
    switch (m_kind) {
        case Kind::String:
            return quote(string_val());
        case Kind::Float: {
            if (!is_bigfloat(*this)) {
                const mpq_class& q = std::get<mpq_class>(m_rep->v);
                if (q.get_den() == 1) return q.get_num().get_str();
                return q.get_str();
            }
            const mpf_class& f = std::get<mpf_class>(m_rep->v);
            mp_exp_t exp = 0;
            // The base-16 exponent counts hex digits, each worth four bits, so it is multiplied by
            // 4 for the binary p exponent. Digits 8 with exponent 1 would print as 0x.8p4, which
            // is 0.5 * 16 = 8.
            std::string digits = f.get_str(exp, 16);
            std::string sign;
            if (!digits.empty() && digits[0] == '-') {
                sign = "-";
                digits.erase(0, 1);
            }
            // digits are the hex mantissa of 0.digits * 16^exp
            return sign + "0x." + digits + "p" + std::to_string(4 * static_cast<long>(exp));
        }
        case Kind::Complex: {
            const ComplexParts& c = complex_of(*this);
            return "(" + c.re.exact_string() + " + " + c.im.exact_string() + "i)";
        }
        default:
            return to_string();
    }
}

// ---- the representation's helpers ---------------------------------------

Value int_value(const mpz_class& z) {
    // The place where big results return to inline form. int64_val depends on this, since it
    // reports every Int that has a Rep as not fitting.
    if (fits_int64(z)) return Value::make_int64(z.get_si());
    return Value::from_rep(Kind::Int, make_rep(z));
}

Value rat_value(const mpq_class& q0) {
    // Works on a copy because canonicalize changes its operand. The denominator must not be zero;
    // the division operators check that before they get here.
    mpq_class q = q0;
    q.canonicalize();
    // Both parts must have at most 4095 bits. Longer ones are rounded to 512 bits, which stops
    // long chains of arithmetic from growing without limit but gives up exactness.
    if (mpz_sizeinbase(q.get_num_mpz_t(), 2) < kMaxRatBits &&
        mpz_sizeinbase(q.get_den_mpz_t(), 2) < kMaxRatBits)
        return Value::from_rep(Kind::Float, make_rep(std::move(q)));
    mpf_class f(0, kFloatPrec);
    f = q;
    return bigfloat_value(f);
}

Value bigfloat_value(const mpf_class& f) {
    // Zero is kept as a rational, so a difference of two equal big floats leaves the big-float
    // form and no big float is zero.
    if (sgn(f) == 0) return rat_value(mpq_class(0));
    // Copies at the fixed precision, because the argument may have been computed with another one.
    mpf_class g(f, kFloatPrec);
    return Value::from_rep(Kind::Float, make_rep(std::move(g)));
}

// std::get throws std::bad_variant_access when the payload is not an integer, so a wrong kind
// fails at once.
mpz_class int_of(const Value& v) {
    if (v.small()) return mpz_class(static_cast<signed long>(v.small_val()));
    return std::get<mpz_class>(v.rep()->v);
}

bool is_bigfloat(const Value& v) {
    return v.kind() == Kind::Float && std::holds_alternative<mpf_class>(v.rep()->v);
}

// An Int becomes a fraction over 1. A big float would throw, which is why callers test is_bigfloat
// or the rank first.
mpq_class rat_of(const Value& v) {
    if (v.kind() == Kind::Int) return mpq_class(int_of(v));
    return std::get<mpq_class>(v.rep()->v);
}

mpf_class float_of(const Value& v) {
    mpf_class f(0, kFloatPrec);
    if (v.kind() == Kind::Int) {
        f = int_of(v);
    } else if (is_bigfloat(v)) {
        f = std::get<mpf_class>(v.rep()->v);
    } else {
        // A rational such as 1/3 is rounded to the 512-bit precision set above, so this conversion
        // may lose exactness.
        f = std::get<mpq_class>(v.rep()->v);
    }
    return f;
}

// The reference belongs to the Rep of v and must not outlive it.
const ComplexParts& complex_of(const Value& v) { return std::get<ComplexParts>(v.rep()->v); }

// Scales the magnitude so that one unit of the last mantissa bit becomes 1, divides with
// remainder, and rounds the integer quotient. All steps are in integers, so the result is rounded
// once.
bool round_binary(const mpq_class& q, int mant_bits, long emin, long emax, double* out) {
    int s = sgn(q);
    if (s == 0) {
        *out = 0;
        return true;
    }
    mpz_class num = abs(q.get_num());
    const mpz_class& den = q.get_den();
    // e = floor(log2(|q|)), so 2^e <= |q| < 2^(e+1).
    long e = static_cast<long>(mpz_sizeinbase(num.get_mpz_t(), 2)) -
             static_cast<long>(mpz_sizeinbase(den.get_mpz_t(), 2));
    {
        // The difference in bit lengths can be one too high. For 5/7 both have 3 bits, giving e =
        // 0, but 5 < 7 corrects it to -1, as 0.5 <= 5/7 < 1. The shift by e compares |q| with 2^e
        // without fractions.
        mpz_class a = num, b = den;
        if (e >= 0) {
            mpz_mul_2exp(b.get_mpz_t(), b.get_mpz_t(), e);
        } else {
            mpz_mul_2exp(a.get_mpz_t(), a.get_mpz_t(), -e);
        }
        if (a < b) e--;
    }
    long lsb = e - (mant_bits - 1);  // exponent of the last mantissa bit
    // Below the normal range the last bit cannot go lower than emin, so subnormals get fewer
    // mantissa bits. For 7e-324 as float64, lsb would be -1126 and is raised to -1074; the
    // quotient is then 1.
    if (lsb < emin) lsb = emin;
    mpz_class a = num, b = den;
    if (lsb >= 0) {
        mpz_mul_2exp(b.get_mpz_t(), b.get_mpz_t(), lsb);
    } else {
        mpz_mul_2exp(a.get_mpz_t(), a.get_mpz_t(), -lsb);
    }
    mpz_class n, r;
    mpz_tdiv_qr(n.get_mpz_t(), r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    mpz_class twice = r * 2;
    // Comparing twice the remainder with the divisor tells whether the discarded part is below, at
    // or above one half, without computing a fraction.
    int c = cmp(twice, b);
    if (c > 0 || (c == 0 && mpz_odd_p(n.get_mpz_t()))) n += 1;
    // Checked after rounding, since rounding up may add a bit. For float32 and 2^128 - 2^103, lsb
    // is 104 and n goes from 2^24 - 1 to 2^24, which has 25 bits; 25 + 104 = 129 exceeds 128, so
    // it overflows.
    if (static_cast<long>(mpz_sizeinbase(n.get_mpz_t(), 2)) + lsb > emax + 1 && n != 0)
        return false;
    // n has no more than mant_bits significant bits, so for widths up to 53 both the conversion to
    // double and the scaling are exact.
    double d = std::ldexp(n.get_d(), static_cast<int>(lsb));
    *out = s < 0 ? -d : d;
    return true;
}

}  // namespace goi::constant
