// Go's formatting of basic values under a directive's flags.
#include "interp/stdlib/fmt/format.h"

#include "interp/stdlib/strconv/strconv.h"
#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib::fmt {

namespace {

// Turns one basic value into text under the current Spec and appends it to the output string. Most
// methods build the complete text, sign and prefix included, and hand it to pad, which applies the
// width. Zero padding must fall between sign and digits, so integer and floating place those zeros
// themselves, and integer then switches the zero flag off while pad runs. The last character of
// both digit tables, at index 16, is the letter of the hexadecimal prefix in matching case.
constexpr char kLower[] = "0123456789abcdefx";
constexpr char kUpper[] = "0123456789ABCDEFX";

go::Int rune_count(std::string_view s) {
    return utf8::count(reinterpret_cast<const std::uint8_t*>(s.data()),
                       static_cast<go::Int>(s.size()));
}

// Restores a flag when leaving a scope.
struct Keep {
    bool& flag;
    bool saved;
    // saved takes the old value in the initializer list, before the body overwrites the flag;
    // early returns restore it too.
    explicit Keep(bool& f, bool v) : flag(f), saved(f) { flag = v; }
    ~Keep() { flag = saved; }
};

}  // namespace

void Format::write_padding(int n) {
    // Callers pass width minus length without checking, so text longer than the width arrives here
    // as a negative count.
    if (n <= 0) return;
    m_out.append(static_cast<std::size_t>(n), spec.zero ? '0' : ' ');
}

void Format::pad(std::string_view s) {
    if (!spec.wid_present || spec.wid == 0) {
        m_out.append(s);
        return;
    }
    // Runes, not bytes, fill the width: "héllo" has 6 bytes but 5 runes, so width 8 adds 3 pads.
    int width = spec.wid - static_cast<int>(rune_count(s));
    if (!spec.minus) {
        write_padding(width);
        m_out.append(s);
    } else {
        m_out.append(s);
        write_padding(width);
    }
}

void Format::boolean(bool v) { pad(v ? "true" : "false"); }

void Format::integer(std::uint64_t u, int base, bool is_signed, char32_t verb, bool upper) {
    const char* digits = upper ? kUpper : kLower;
    bool negative = is_signed && static_cast<std::int64_t>(u) < 0;
    // Unsigned negation yields the magnitude even for the smallest int64, where negating the
    // signed value would overflow.
    if (negative) u = 0 - u;
    // Precision is a minimum digit count; with no precision, the zero flag
    // and a width ask for zeros up to the width, less room for a sign.
    int prec = 0;
    if (spec.prec_present) {
        prec = spec.prec;
        // An explicit precision of 0 prints the value 0 as no digits at all, leaving only the
        // width, filled with spaces.
        if (prec == 0 && u == 0) {
            Keep k(spec.zero, false);
            write_padding(spec.wid);
            return;
        }
    } else if (spec.zero && spec.wid_present) {
        prec = spec.wid;
        // One column is held back for the sign. With %06d and -42, prec becomes 5, giving 00042
        // and then -00042.
        if (negative || spec.plus || spec.space) --prec;
    }
    // Built back to front: digits from the lowest, then zeros, prefix and sign, each also
    // reversed. -42 in that example is collected as "24000-" and turned round at the end.
    std::string num;
    do {
        num += digits[u % static_cast<unsigned>(base)];
        u /= static_cast<unsigned>(base);
    } while (u != 0);
    while (static_cast<int>(num.size()) < prec) num += '0';
    if (spec.sharp) {
        if (base == 2) {
            num += "b0";
        } else if (base == 8) {
            // num.back() is the leading digit here, so an octal number already padded with a zero
            // gets no second one.
            if (num.back() != '0') num += '0';
        } else if (base == 16) {
            num += digits[16];
            num += '0';
        }
    }
    if (verb == 'O') num += "o0";
    if (negative) {
        num += '-';
    } else if (spec.plus) {
        num += '+';
    } else if (spec.space) {
        num += ' ';
    }
    std::string text(num.rbegin(), num.rend());
    // The zeros are already in the text, so the rest of the width must be spaces: %08.3d of 7
    // gives five spaces and 007.
    Keep k(spec.zero, false);
    pad(text);
}

void Format::unicode(std::uint64_t u) {
    std::string text = "U+";
    std::string hex;
    strconv::put_uint(hex, u, 16, true);
    // At least four digits: 0x41 becomes U+0041, and a precision matters only above 4.
    int prec = spec.prec_present && spec.prec > 4 ? spec.prec : 4;
    if (static_cast<int>(hex.size()) < prec)
        text.append(static_cast<std::size_t>(prec) - hex.size(), '0');
    text += hex;
    if (spec.sharp && u <= static_cast<std::uint64_t>(utf8::kMaxRune) &&
        strconv::is_print(static_cast<strconv::Rune>(u))) {
        text += " '";
        utf8::append(text, static_cast<utf8::Rune>(u));
        text += '\'';
    }
    Keep k(spec.zero, false);
    pad(text);
}

// Values beyond the last code point print as the replacement character. Negative integers arrive
// as huge unsigned values and take the same path.
void Format::character(std::uint64_t c) {
    auto r = c > static_cast<std::uint64_t>(utf8::kMaxRune) ? utf8::kRuneError
                                                            : static_cast<utf8::Rune>(c);
    std::string s;
    utf8::append(s, r);
    pad(s);
}

void Format::quoted_char(std::uint64_t c) {
    auto r = c > static_cast<std::uint64_t>(utf8::kMaxRune) ? utf8::kRuneError
                                                            : static_cast<utf8::Rune>(c);
    std::string s;
    strconv::put_quoted_rune(
        s, r, spec.plus ? strconv::QuoteMode::kAscii : strconv::QuoteMode::kPrintable);
    pad(s);
}

void Format::floating(double v, int size, char verb, int prec) {
    if (spec.prec_present) prec = spec.prec;
    // num[0] is the sign, always present while the number is shaped.
    std::string num;
    strconv::put_float(num, v, verb, prec, size);
    // With a sign guaranteed at index 0, the later steps can test num[1] for Inf and NaN and start
    // counting digits at 1.
    if (num[0] != '-' && num[0] != '+') num.insert(num.begin(), '+');
    if (spec.space && num[0] == '+' && !spec.plus) num[0] = ' ';
    if (num[1] == 'I' || num[1] == 'N') {
        // Infinities and NaN are not numbers to pad with zeros, and NaN
        // shows a sign only when one was asked for.
        Keep k(spec.zero, false);
        if (num[1] == 'N' && !spec.space && !spec.plus) num.erase(0, 1);
        pad(num);
        return;
    }
    if (spec.sharp && verb != 'b') {
        // '#' keeps the decimal point, and for %g and %x the trailing
        // zeros up to the precision (6 when shortest).
        int digits = 0;
        if (verb == 'v' || verb == 'g' || verb == 'G' || verb == 'x')
            digits = prec == -1 ? 6 : prec;
        std::string tail;
        bool has_point = false, saw_nonzero = false;
        for (std::size_t i = 1; i < num.size(); ++i) {
            char c = num[i];
            if (c == '.') {
                has_point = true;
            } else if (c == 'p' || c == 'P' ||
                       ((c == 'e' || c == 'E') && verb != 'x' && verb != 'X')) {
                // The exponent is set aside so that the point and zeros join the mantissa: %#g
                // turns 1e+06 into 1.00000e+06. In the hexadecimal forms e is a digit, so only p
                // ends the mantissa there.
                tail = num.substr(i);
                num.resize(i);
                break;
            } else {
                if (c != '0') saw_nonzero = true;
                // Leading zeros are not significant. For %#g of 1.5 the two digits leave 4 of 6,
                // giving 1.50000.
                if (saw_nonzero) --digits;
            }
        }
        if (!has_point) {
            if (num.size() == 2 && num[1] == '0') --digits;  // a lone 0 counts once
            num += '.';
        }
        while (digits-- > 0) num += '0';
        num += tail;
    }
    if (spec.plus || num[0] != '+') {
        // Zero padding goes between the sign and the digits.
        if (spec.zero && spec.wid_present && spec.wid > static_cast<int>(num.size())) {
            m_out += num[0];
            write_padding(spec.wid - static_cast<int>(num.size()));
            m_out.append(num, 1);
            return;
        }
        pad(num);
        return;
    }
    // A plus nobody asked for is dropped before padding, so it takes no column.
    pad(std::string_view(num).substr(1));
}

std::string_view Format::truncate(std::string_view s) const {
    if (!spec.prec_present) return s;
    int n = spec.prec;
    for (std::size_t i = 0; i < s.size();) {
        // Cuts before the first rune past the precision, so a multibyte rune stays whole:
        // precision 3 keeps "hél" of "héllo", which is 4 bytes.
        if (--n < 0) return s.substr(0, i);
        auto c = static_cast<std::uint8_t>(s[i]);
        i += c < 0x80 ? 1 : static_cast<std::size_t>(utf8::decode(s.substr(i)).size);
    }
    return s;
}

void Format::string(std::string_view s) { pad(truncate(s)); }

void Format::hex(std::string_view s, bool upper) {
    const char* digits = upper ? kUpper : kLower;
    auto length = static_cast<int>(s.size());
    // For hex the precision counts input bytes, not runes or output digits.
    if (spec.prec_present && spec.prec < length) length = spec.prec;
    // The encoded width: two digits a byte, with the 0x prefixes and spaces.
    int width = 2 * length;
    if (width > 0) {
        if (spec.space) {
            // With space and '#' each byte has its own prefix: 3 bytes take 12 characters and 2
            // spaces, 14 in all, as in 0x01 0x02 0x03.
            if (spec.sharp) width *= 2;
            width += length - 1;
        } else if (spec.sharp) {
            width += 2;
        }
    } else {
        if (spec.wid_present) write_padding(spec.wid);
        return;
    }
    if (spec.wid_present && spec.wid > width && !spec.minus) write_padding(spec.wid - width);
    if (spec.sharp) {
        m_out += '0';
        m_out += digits[16];
    }
    for (int i = 0; i < length; ++i) {
        if (spec.space && i > 0) {
            m_out += ' ';
            if (spec.sharp) {
                m_out += '0';
                m_out += digits[16];
            }
        }
        auto c = static_cast<std::uint8_t>(s[static_cast<std::size_t>(i)]);
        m_out += digits[c >> 4];
        m_out += digits[c & 0xF];
    }
    if (spec.wid_present && spec.wid > width && spec.minus) write_padding(spec.wid - width);
}

void Format::quoted(std::string_view s) {
    // Truncating before quoting makes the precision count source runes, not quote marks or
    // escapes.
    s = truncate(s);
    go::String gs{reinterpret_cast<const std::uint8_t*>(s.data()), static_cast<go::Int>(s.size())};
    // The '#' form prefers backquotes, but falls through to double quotes when the text cannot be
    // written raw.
    if (spec.sharp && strconv::can_backquote(gs)) {
        std::string q = "`";
        q += s;
        q += '`';
        pad(q);
        return;
    }
    std::string q;
    strconv::put_quoted(q, s, '"',
                        spec.plus ? strconv::QuoteMode::kAscii : strconv::QuoteMode::kPrintable);
    pad(q);
}

}  // namespace goi::stdlib::fmt
