// ParseFloat: Go's float syntax (decimal and 0x hex mantissas, '_' between
// digits, "inf"/"infinity"/"nan" in any case) is checked here, and the
// cleaned digits go to std::from_chars, which rounds correctly for both
// float32 and float64. Overflow gives ±Inf with ErrRange; underflow gives a
// signed zero without error, as in Go.
#include <charconv>
#include <cmath>
#include <limits>

#include "interp/stdlib/strconv/strconv.h"

namespace goi::stdlib::strconv {

namespace {

std::uint8_t lower(std::uint8_t c) { return c | ('x' - 'X'); }

// How many leading bytes of s equal prefix, ignoring ASCII case.
std::size_t common_prefix_fold(std::string_view s, std::string_view prefix) {
    std::size_t n = 0;
    while (n < s.size() && n < prefix.size() &&
           lower(static_cast<std::uint8_t>(s[n])) == static_cast<std::uint8_t>(prefix[n]))
        ++n;
    return n;
}

// A float literal read off the front of a string.
struct Scanned {
    bool ok = false;
    std::size_t length = 0;  // bytes consumed
    bool special = false;    // inf or nan
    double special_value = 0;
    bool neg = false;
    bool hex = false;
    std::string clean;        // mantissa and exponent without sign, prefix or '_'
    long long magnitude = 0;  // rough exponent (base 10 or 2) of the value; > 0 means >= 1
};

// Reads "inf", "infinity" (with an optional sign) or "nan" at the front of s.
bool scan_special(std::string_view s, Scanned& out) {
    if (s.empty()) return false;
    std::size_t nsign = 0;
    double sign = 1;
    std::string_view t = s;
    char c = static_cast<char>(lower(static_cast<std::uint8_t>(t[0])));
    if (t[0] == '+' || t[0] == '-') {
        sign = t[0] == '-' ? -1 : 1;
        nsign = 1;
        t.remove_prefix(1);
        c = 'i';  // only infinity may carry a sign
    }
    if (c == 'i') {
        std::size_t n = common_prefix_fold(t, "infinity");
        if (n > 3 && n < 8) n = 3;
        if (n == 3 || n == 8) {
            out.ok = out.special = true;
            out.special_value = sign * std::numeric_limits<double>::infinity();
            out.length = nsign + n;
            return true;
        }
    } else if (c == 'n') {
        if (common_prefix_fold(t, "nan") == 3) {
            out.ok = out.special = true;
            out.special_value = std::numeric_limits<double>::quiet_NaN();
            out.length = 3;
            return true;
        }
    }
    return false;
}

// Reads a decimal or hex float literal at the front of s.
Scanned scan_float(std::string_view s) {
    Scanned out;
    if (scan_special(s, out)) return out;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        out.neg = s[i] == '-';
        ++i;
    }
    int base = 10;
    char exp_char = 'e';
    if (i + 2 <= s.size() && s[i] == '0' && lower(static_cast<std::uint8_t>(s[i + 1])) == 'x') {
        base = 16;
        exp_char = 'p';
        i += 2;
        out.hex = true;
    }
    bool underscores = false, saw_dot = false, saw_digits = false;
    long long int_digits = 0;     // significant digits before the point
    long long leading_zeros = 0;  // zeros after the point before the first significant digit
    bool significant = false;
    for (; i < s.size(); ++i) {
        auto c = static_cast<std::uint8_t>(s[i]);
        bool digit = (c >= '0' && c <= '9') || (base == 16 && lower(c) >= 'a' && lower(c) <= 'f');
        if (c == '_') {
            underscores = true;
        } else if (c == '.') {
            if (saw_dot) break;
            saw_dot = true;
            out.clean += '.';
        } else if (digit) {
            saw_digits = true;
            out.clean += static_cast<char>(c);
            if (c != '0') significant = true;
            if (!saw_dot && significant) ++int_digits;
            if (saw_dot && !significant) ++leading_zeros;
        } else {
            break;
        }
    }
    if (!saw_digits) return out;
    long long exp = 0;
    if (i < s.size() && lower(static_cast<std::uint8_t>(s[i])) == exp_char) {
        ++i;
        out.clean += exp_char;
        bool eneg = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            eneg = s[i] == '-';
            out.clean += s[i];
            ++i;
        }
        bool exp_digits = false;
        for (; i < s.size(); ++i) {
            auto c = static_cast<std::uint8_t>(s[i]);
            if (c == '_') {
                underscores = true;
            } else if (c >= '0' && c <= '9') {
                exp_digits = true;
                out.clean += static_cast<char>(c);
                if (exp < 100000000) exp = exp * 10 + (c - '0');
            } else {
                break;
            }
        }
        if (!exp_digits) return out;
        if (eneg) exp = -exp;
    } else if (base == 16) {
        return out;  // a hex mantissa needs a 'p' exponent
    }
    if (underscores && !underscore_ok(s.substr(0, i))) return out;
    long long digit_scale = base == 16 ? 4 : 1;
    out.magnitude =
        (int_digits > 0 ? int_digits * digit_scale : -leading_zeros * digit_scale) + exp;
    if (!significant) out.magnitude = std::numeric_limits<long long>::min();
    out.ok = true;
    out.length = i;
    return out;
}

template <typename F>
std::tuple<double, bool> convert(const Scanned& sc) {
    F v{};
    const char* first = sc.clean.data();
    const char* last = first + sc.clean.size();
    auto res = std::from_chars(first, last, v,
                               sc.hex ? std::chars_format::hex : std::chars_format::general);
    bool range = false;
    if (res.ec == std::errc::result_out_of_range) {
        if (sc.magnitude > 0) {
            v = std::numeric_limits<F>::infinity();
            range = true;
        } else {
            v = 0;
        }
    }
    double d = static_cast<double>(v);
    return {sc.neg ? -d : d, range};
}

}  // namespace

std::tuple<double, std::size_t, Err> parse_float_prefix(std::string_view s, int bit_size) {
    Scanned sc = scan_float(s);
    if (!sc.ok) return {0, 0, Err::kSyntax};
    if (sc.special) return {sc.special_value, sc.length, Err::kNil};
    auto [v, range] = bit_size == 32 ? convert<float>(sc) : convert<double>(sc);
    return {v, sc.length, range ? Err::kRange : Err::kNil};
}

std::tuple<double, NumError> parse_float(go::String str, go::Int bit_size) {
    std::string_view s = str.view();
    auto [v, n, err] = parse_float_prefix(s, bit_size == 32 ? 32 : 64);
    if (n != s.size() && (err == Err::kNil || err == Err::kRange)) err = Err::kSyntax;
    if (err == Err::kSyntax) v = 0;
    if (err != Err::kNil) return {v, NumError{make_string("ParseFloat"), make_string(s), err, 0}};
    return {v, {}};
}

}  // namespace goi::stdlib::strconv
