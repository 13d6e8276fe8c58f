// Integer and bool parsing and formatting with Go's rules: base 0 reads the
// 0b/0o/0x/0 prefixes and allows '_' between digits; errors name the Go
// function and quote the input; out-of-range values saturate.
#include <cstring>

#include "interp/stdlib/strconv/strconv.h"

namespace goi::stdlib::strconv {

namespace {

// Converts text to integers and bools and back. The integer parsers end in parse_uint_as, which
// reads unsigned digits; parse_int_as first strips a sign, then applies the signed limits to the
// result. The name passed down as fn makes an error name the entry point that was called. In the
// other direction the formatters check the base first, then put_uint takes digits from this table,
// where a digit's value is its index. No state is kept between calls.
constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

NumError num_error(const char* fn, go::String num, Err e, go::Int arg = 0) {
    return NumError{make_string(fn), make_string(num.view()), e, arg};
}

// Sets the 0x20 bit, which turns an ASCII capital into its small letter. Other bytes can change
// too ('_' becomes 0x7F), but none of them lands in a to z, so range tests on the result stay
// exact.
std::uint8_t lower(std::uint8_t c) { return c | ('x' - 'X'); }

}  // namespace

// Underscores may only separate digits, and may follow a base prefix
// (which counts as a digit): "1_000", "0x_1f", but not "_1", "1__0", "1_".
bool underscore_ok(std::string_view s) {
    char saw = '^';  // '^' start, '0' digit or prefix, '_' underscore, '!' other
    std::size_t i = 0;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
    bool hex = false;
    if (s.size() >= 2 && s[0] == '0') {
        auto c = lower(static_cast<std::uint8_t>(s[1]));
        if (c == 'b' || c == 'o' || c == 'x') {
            i = 2;
            saw = '0';
            hex = c == 'x';
        }
    }
    for (; i < s.size(); ++i) {
        auto c = static_cast<std::uint8_t>(s[i]);
        // Letters a to f count as digits only after a 0x prefix. Elsewhere they set '!', so "1_e5"
        // fails at the 'e'.
        if ((c >= '0' && c <= '9') || (hex && lower(c) >= 'a' && lower(c) <= 'f')) {
            saw = '0';
        } else if (c == '_') {
            if (saw != '0') return false;
            saw = '_';
        } else {
            if (saw == '_') return false;
            saw = '!';
        }
    }
    return saw != '_';
}

std::string err_text(Err e, go::Int arg) {
    switch (e) {
        case Err::kNil:
            return "";
        case Err::kSyntax:
            return "invalid syntax";
        case Err::kRange:
            return "value out of range";
        case Err::kBase:
            return "invalid base " + std::to_string(arg);
        case Err::kBitSize:
            return "invalid bit size " + std::to_string(arg);
    }
    return "";
}

// Gives text such as strconv.Atoi: parsing "1x": invalid syntax.
std::string NumError::error() const {
    std::string out = "strconv.";
    out += func.view();
    out += ": parsing ";
    put_quoted(out, num.view(), '"', QuoteMode::kPrintable);
    out += ": ";
    out += err_text(err, arg);
    return out;
}

namespace {

// ParseUint's work, naming fn in its errors.
std::tuple<go::Uint, NumError> parse_uint_as(const char* fn, go::String str, go::Int base,
                                             go::Int bit_size) {
    std::string_view s = str.view();
    if (s.empty()) return {0, num_error(fn, str, Err::kSyntax)};
    bool base0 = base == 0;
    if (base >= 2 && base <= 36) {
        // explicit base: no prefix
    } else if (base == 0) {
        base = 10;
        if (s[0] == '0') {
            // A prefix needs at least one character after it, so "0x" alone is read as base 8 and
            // fails on the 'x'. A plain "0" also takes the base 8 path, leaves no digits and
            // yields 0.
            auto c = s.size() >= 3 ? lower(static_cast<std::uint8_t>(s[1])) : 0;
            if (c == 'b') {
                base = 2;
                s.remove_prefix(2);
            } else if (c == 'o') {
                base = 8;
                s.remove_prefix(2);
            } else if (c == 'x') {
                base = 16;
                s.remove_prefix(2);
            } else {
                base = 8;
                s.remove_prefix(1);
            }
        }
    } else {
        return {0, num_error(fn, str, Err::kBase, base)};
    }
    if (bit_size == 0) {
        bit_size = 64;
    } else if (bit_size < 0 || bit_size > 64) {
        return {0, num_error(fn, str, Err::kBitSize, bit_size)};
    }
    // The smallest n for which n * base no longer fits in 64 bits. In base 10 it is
    // 1844674407370955162, since ten times that is just above the 64-bit maximum.
    const go::Uint cutoff = ~go::Uint{0} / static_cast<go::Uint>(base) + 1;
    // 64 bits is handled apart because shifting a 64-bit value by 64 is undefined.
    const go::Uint max_val = bit_size == 64 ? ~go::Uint{0} : (go::Uint{1} << bit_size) - 1;
    bool underscores = false;
    go::Uint n = 0;
    for (char ch : s) {
        auto c = static_cast<std::uint8_t>(ch);
        go::Uint d;
        // With an explicit base '_' falls through to the syntax error. With base 0 it is skipped
        // here and its position is checked after the loop.
        if (c == '_' && base0) {
            underscores = true;
            continue;
        } else if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (lower(c) >= 'a' && lower(c) <= 'z') {
            d = lower(c) - 'a' + 10;
        } else {
            return {0, num_error(fn, str, Err::kSyntax)};
        }
        if (d >= static_cast<go::Uint>(base)) return {0, num_error(fn, str, Err::kSyntax)};
        // Tested before multiplying, as a wrapped product could look like a valid small number.
        if (n >= cutoff) return {max_val, num_error(fn, str, Err::kRange)};
        n *= static_cast<go::Uint>(base);
        go::Uint n1 = n + d;
        // n1 < n catches wrap-around in the addition, n1 > max_val the narrower sizes: "300" with
        // 8 bits reaches 300 and returns 255 with kRange. The return is immediate, so "300x" is a
        // range error too.
        if (n1 < n || n1 > max_val) return {max_val, num_error(fn, str, Err::kRange)};
        n = n1;
    }
    // Checks the whole input rather than s, because the removed prefix counts as a digit: "0x_1f"
    // would otherwise seem to start with '_'.
    if (underscores && !underscore_ok(str.view())) return {0, num_error(fn, str, Err::kSyntax)};
    return {n, {}};
}

// Parses the magnitude as unsigned, then fits it to the signed range. A second sign, as in "+-5",
// fails because parse_uint_as accepts none.
std::tuple<go::Int, NumError> parse_int_as(const char* fn, go::String str, go::Int base,
                                           go::Int bit_size) {
    std::string_view s = str.view();
    if (s.empty()) return {0, num_error(fn, str, Err::kSyntax)};
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    go::String rest{str.ptr + (str.len - static_cast<go::Int>(s.size())),
                    static_cast<go::Int>(s.size())};
    auto [un, err] = parse_uint_as(fn, rest, base, bit_size);
    // A range error is let through: its saturated value exceeds the signed limit, so the checks
    // below report it with the signed bound. Other errors get the full input back, sign included.
    if (!err.ok() && err.err != Err::kRange) {
        err.num = make_string(str.view());
        return {0, err};
    }
    if (bit_size == 0) bit_size = 64;
    // The magnitude of the lowest value, 128 for 8 bits. "128" becomes 127 with kRange, while
    // "-128" is accepted. The shift is in range because parse_uint_as has already rejected bad
    // sizes.
    go::Uint cutoff = go::Uint{1} << (bit_size - 1);
    if (!neg && un >= cutoff)
        return {static_cast<go::Int>(cutoff - 1), num_error(fn, str, Err::kRange)};
    if (neg && un > cutoff)
        return {static_cast<go::Int>(0 - cutoff), num_error(fn, str, Err::kRange)};
    // Negate in unsigned arithmetic: -cutoff is the one value with no positive twin.
    return {static_cast<go::Int>(neg ? 0 - un : un), {}};
}

void check_base(go::Int base) {
    if (base < 2 || base > 36) panic_value("strconv: illegal AppendInt/FormatInt base");
}

}  // namespace

std::tuple<go::Uint, NumError> parse_uint(go::String s, go::Int base, go::Int bit_size) {
    return parse_uint_as("ParseUint", s, base, bit_size);
}

std::tuple<go::Int, NumError> parse_int(go::String s, go::Int base, go::Int bit_size) {
    return parse_int_as("ParseInt", s, base, bit_size);
}

// Base 10 is explicit, so "0x10" and "1_0" are syntax errors here.
std::tuple<go::Int, NumError> atoi(go::String s) { return parse_int_as("Atoi", s, 10, 0); }

std::tuple<bool, NumError> parse_bool(go::String s) {
    std::string_view v = s.view();
    // Only these spellings match; mixed forms such as "tRUE" fail.
    if (v == "1" || v == "t" || v == "T" || v == "true" || v == "TRUE" || v == "True")
        return {true, {}};
    if (v == "0" || v == "f" || v == "F" || v == "false" || v == "FALSE" || v == "False")
        return {false, {}};
    return {false, num_error("ParseBool", s, Err::kSyntax)};
}

// Writes digits from the end of buf backwards, as division yields the lowest first. base must be 2
// to 36; this is not checked here.
void put_uint(std::string& out, std::uint64_t u, int base, bool upper) {
    // Base 2 is the longest case, with 64 digits for a 64-bit value.
    char buf[64];
    int i = 64;
    do {
        char c = kDigits[u % static_cast<unsigned>(base)];
        if (upper && c >= 'a') c = static_cast<char>(c - 'a' + 'A');
        buf[--i] = c;
        u /= static_cast<unsigned>(base);
    } while (u != 0);
    out.append(buf + i, static_cast<std::size_t>(64 - i));
}

namespace {

std::string int_text(go::Int i, go::Int base) {
    std::string out;
    std::uint64_t u = static_cast<std::uint64_t>(i);
    if (i < 0) {
        out += '-';
        // Unsigned negation gives the right magnitude even for the lowest Int, whose positive twin
        // does not fit in Int.
        u = 0 - u;
    }
    put_uint(out, u, static_cast<int>(base));
    return out;
}

}  // namespace

go::String format_int(go::Int i, go::Int base) {
    check_base(base);
    if (i >= 0 && i < 100 && base == 10) {
        // Go shares the strings of small numbers; the text is what matters.
        char buf[2];
        int n = i < 10 ? 1 : 2;
        buf[n - 1] = static_cast<char>('0' + i % 10);
        if (n == 2) buf[0] = static_cast<char>('0' + i / 10);
        return make_string({buf, static_cast<std::size_t>(n)});
    }
    return make_string(int_text(i, base));
}

go::String format_uint(go::Uint i, go::Int base) {
    check_base(base);
    std::string out;
    put_uint(out, i, static_cast<int>(base));
    return make_string(out);
}

go::String itoa(go::Int i) { return format_int(i, 10); }
go::String format_bool(bool b) { return make_string(b ? "true" : "false"); }

Bytes append_int(Bytes dst, go::Int i, go::Int base) {
    check_base(base);
    return append_bytes(dst, int_text(i, base));
}

Bytes append_uint(Bytes dst, go::Uint i, go::Int base) {
    check_base(base);
    std::string out;
    put_uint(out, i, static_cast<int>(base));
    return append_bytes(dst, out);
}

Bytes append_bool(Bytes dst, bool b) { return append_bytes(dst, b ? "true" : "false"); }

}  // namespace goi::stdlib::strconv
