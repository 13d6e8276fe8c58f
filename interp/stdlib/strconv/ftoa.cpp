// FormatFloat. Decimal digits come from std::to_chars (shortest round-trip
// digits, or correctly rounded to a given count, ties to even as Go rounds);
// the layout of %e, %f and %g around them follows Go, including its %g
// choice between the two forms and two-digit minimum exponents. %b and %x
// are built from the float's bits.
#include <charconv>
#include <cmath>
#include <cstring>

#include "interp/stdlib/strconv/strconv.h"

namespace goi::stdlib::strconv {

namespace {

// A decimal d[0..nd) * 10^(dp-nd): digits without trailing zeros; zero has nd == 0.
struct Digits {
    char d[800];
    int nd = 0;
    int dp = 0;
};

// Fills digs from to_chars' scientific output "d.ddde±x".
void digits_from_scientific(const char* s, const char* end, Digits& digs) {
    digs.nd = 0;
    const char* p = s;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.') digs.d[digs.nd++] = *p;
    int exp = 0;
    std::from_chars(p + 1 + (p[1] == '+'), end, exp);
    while (digs.nd > 0 && digs.d[digs.nd - 1] == '0') --digs.nd;
    digs.dp = digs.nd == 0 ? 0 : exp + 1;
}

// The shortest digits that read back as v (a float or a double).
template <typename F>
void shortest_digits(F v, Digits& digs) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    digits_from_scientific(buf, r.ptr, digs);
}

// v correctly rounded to n significant digits (n >= 1).
void fixed_digits(double v, int n, Digits& digs) {
    char buf[900];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, n - 1);
    digits_from_scientific(buf, r.ptr, digs);
}

void put_exponent(std::string& out, int exp, char e) {
    out += e;
    if (exp < 0) {
        out += '-';
        exp = -exp;
    } else {
        out += '+';
    }
    if (exp < 10) out += '0';
    out += std::to_string(exp);
}

// %e: d.ddddde±dd with prec digits after the point.
void fmt_e(std::string& out, bool neg, const Digits& digs, int prec, char e) {
    if (neg) out += '-';
    out += digs.nd == 0 ? '0' : digs.d[0];
    if (prec > 0) {
        out += '.';
        int i = 1;
        int m = std::min(digs.nd, prec + 1);
        if (i < m) {
            out.append(digs.d + i, static_cast<std::size_t>(m - i));
            i = m;
        }
        for (; i <= prec; ++i) out += '0';
    }
    put_exponent(out, digs.nd == 0 ? 0 : digs.dp - 1, e);
}

// %f: ddddd.ddddd with prec digits after the point.
void fmt_f(std::string& out, bool neg, const Digits& digs, int prec) {
    if (neg) out += '-';
    if (digs.dp > 0) {
        int m = std::min(digs.nd, digs.dp);
        out.append(digs.d, static_cast<std::size_t>(m));
        for (; m < digs.dp; ++m) out += '0';
    } else {
        out += '0';
    }
    if (prec > 0) {
        out += '.';
        for (int i = 1; i <= prec; ++i) {
            int j = digs.dp + i - 1;
            out += (j >= 0 && j < digs.nd) ? digs.d[j] : '0';
        }
    }
}

// %b: decimal mantissa, 'p', binary exponent.
void fmt_b(std::string& out, bool neg, std::uint64_t mant, int exp) {
    if (neg) out += '-';
    put_uint(out, mant, 10);
    out += 'p';
    if (exp >= 0) out += '+';
    out += std::to_string(exp);
}

// %x: -0x1.hhhhp±dd, the mantissa normalised to a leading 1 (also for
// subnormals) and rounded, ties to even, to prec hex digits.
void fmt_x(std::string& out, int prec, char fmt, bool neg, std::uint64_t mant, int exp) {
    if (mant == 0) exp = 0;
    // Put the leading 1 at bit 60, leaving 15 hex digits of fraction.
    if (mant != 0) {
        while ((mant & (std::uint64_t{1} << 60)) == 0) {
            mant <<= 1;
            --exp;
        }
        exp += 60;
    }
    if (prec >= 0 && prec < 15) {
        int shift = 60 - prec * 4;
        std::uint64_t extra = mant & ((std::uint64_t{1} << shift) - 1);
        std::uint64_t half = std::uint64_t{1} << (shift - 1);
        mant >>= shift;
        if (extra > half || (extra == half && (mant & 1) != 0)) ++mant;
        mant <<= shift;
        if (mant & (std::uint64_t{1} << 61)) {
            mant >>= 1;
            ++exp;
        }
    }
    const char* hex = fmt == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    if (neg) out += '-';
    out += '0';
    out += fmt;
    out += static_cast<char>('0' + ((mant >> 60) & 1));
    std::uint64_t frac = mant << 4;  // fraction digits from the top down
    if (prec < 0 && frac != 0) {
        out += '.';
        while (frac != 0) {
            out += hex[(frac >> 60) & 0xF];
            frac <<= 4;
        }
    } else if (prec > 0) {
        out += '.';
        for (int i = 0; i < prec; ++i) {
            out += hex[(frac >> 60) & 0xF];
            frac <<= 4;
        }
    }
    out += fmt == 'X' ? 'P' : 'p';
    if (exp < 0) {
        out += '-';
        exp = -exp;
    } else {
        out += '+';
    }
    if (exp < 10) out += '0';
    out += std::to_string(exp);
}

}  // namespace

void put_float(std::string& out, double f, char fmt, int prec, int bit_size) {
    if (bit_size != 32 && bit_size != 64)
        panic_value("strconv: illegal AppendFloat/FormatFloat bitSize");
    if (bit_size == 32) f = static_cast<double>(static_cast<float>(f));
    if (std::isnan(f)) {
        out += "NaN";
        return;
    }
    if (std::isinf(f)) {
        out += f > 0 ? "+Inf" : "-Inf";
        return;
    }
    bool neg = std::signbit(f);
    // The float's own mantissa and exponent: value = mant * 2^exp.
    std::uint64_t mant;
    int exp;
    if (bit_size == 32) {
        float v = static_cast<float>(f);
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        int e = static_cast<int>(bits >> 23 & 0xFF);
        mant = bits & ((1u << 23) - 1);
        if (e == 0) {
            e = 1;
        } else {
            mant |= 1u << 23;
        }
        exp = e - 127 - 23;
    } else {
        std::uint64_t bits;
        std::memcpy(&bits, &f, 8);
        int e = static_cast<int>(bits >> 52 & 0x7FF);
        mant = bits & ((std::uint64_t{1} << 52) - 1);
        if (e == 0) {
            e = 1;
        } else {
            mant |= std::uint64_t{1} << 52;
        }
        exp = e - 1023 - 52;
    }
    if (fmt == 'b') return fmt_b(out, neg, mant, exp);
    if (fmt == 'x' || fmt == 'X') return fmt_x(out, prec, fmt, neg, mant, exp);
    if (fmt != 'e' && fmt != 'E' && fmt != 'f' && fmt != 'g' && fmt != 'G') {
        out += '%';
        out += fmt;
        return;
    }
    double a = std::fabs(f);  // a float32 value is held exactly
    Digits digs;
    bool shortest = prec < 0;
    if (shortest) {
        if (bit_size == 32) {
            shortest_digits(static_cast<float>(a), digs);
        } else {
            shortest_digits(a, digs);
        }
        switch (fmt) {
            case 'e':
            case 'E':
                prec = std::max(digs.nd - 1, 0);
                break;
            case 'f':
                prec = std::max(digs.nd - digs.dp, 0);
                break;
            default:
                prec = digs.nd;
                break;
        }
    } else if (fmt == 'f') {
        // Exact digits up to prec places after the point.
        // A double's exact expansion ends within 1074 places; later ones are zeros.
        char buf[1600];
        int exact = std::min(prec, 1080);
        auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, exact);
        if (neg) out += '-';
        out.append(buf, r.ptr);
        out.append(static_cast<std::size_t>(prec - exact), '0');
        return;
    } else {
        int n = prec;
        if (fmt == 'e' || fmt == 'E') {
            n = prec + 1;
        } else if (n == 0) {
            prec = n = 1;
        }
        // An exact double has at most 767 significant digits; the rest are zeros.
        fixed_digits(a, std::min(n, 780), digs);
    }
    switch (fmt) {
        case 'e':
        case 'E':
            return fmt_e(out, neg, digs, prec, fmt);
        case 'f':
            return fmt_f(out, neg, digs, prec);
        default:
            break;
    }
    // %g: %e when the exponent is below -4 or not below the precision
    // (6 for shortest), otherwise %f, without trailing zeros either way.
    int eprec = prec;
    if (eprec > digs.nd && digs.nd >= digs.dp) eprec = digs.nd;
    if (shortest) eprec = 6;
    int x = digs.dp - 1;
    if (x < -4 || x >= eprec) {
        if (prec > digs.nd) prec = digs.nd;
        return fmt_e(out, neg, digs, prec - 1, static_cast<char>(fmt + 'e' - 'g'));
    }
    if (prec > digs.dp) prec = digs.nd;
    fmt_f(out, neg, digs, std::max(prec - digs.dp, 0));
}

go::String format_float(double f, std::uint8_t fmt, go::Int prec, go::Int bit_size) {
    std::string out;
    put_float(out, f, static_cast<char>(fmt), static_cast<int>(std::max<go::Int>(prec, -1)),
              static_cast<int>(bit_size));
    return make_string(out);
}

Bytes append_float(Bytes dst, double f, std::uint8_t fmt, go::Int prec, go::Int bit_size) {
    std::string out;
    put_float(out, f, static_cast<char>(fmt), static_cast<int>(std::max<go::Int>(prec, -1)),
              static_cast<int>(bit_size));
    return append_bytes(dst, out);
}

}  // namespace goi::stdlib::strconv
