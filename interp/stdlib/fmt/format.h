// The formatting of one basic value under one directive's flags, width and
// precision, with Go's fmt rules: padding by runes, zero padding only to the
// left and never for Inf/NaN, signs, '#' forms, %x of strings, %q quoting,
// %U, and float forms built on strconv.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace goi::stdlib::fmt {

// The state of one directive: its flags, width and precision.
struct Spec {
    bool sharp = false;
    bool zero = false;
    bool plus = false;
    bool minus = false;
    bool space = false;
    bool plus_v = false;   // %+v: plus moved here for the verb v
    bool sharp_v = false;  // %#v: sharp moved here for the verb v
    bool wid_present = false;
    bool prec_present = false;
    int wid = 0;
    int prec = 0;
};

// Writes formatted values to out under spec.
class Format {
  public:
    explicit Format(std::string& out) : m_out(out) {}

    Spec spec;

    std::string& out() { return m_out; }

    // Writes n pad bytes ('0' with the zero flag, else ' ').
    void write_padding(int n);
    // Writes s padded to the width (counted in runes).
    void pad(std::string_view s);

    void boolean(bool v);
    // An integer in base 2, 8, 10 or 16; verb 'O' adds 0o.
    void integer(std::uint64_t u, int base, bool is_signed, char32_t verb, bool upper);
    void unicode(std::uint64_t u);      // %U
    void character(std::uint64_t c);    // %c
    void quoted_char(std::uint64_t c);  // %q of an integer
    // A float with strconv's verb ('e' 'E' 'f' 'g' 'G' 'b' 'x' 'X') and
    // precision (-1 shortest), size 32 or 64; an explicit precision wins.
    void floating(double v, int size, char verb, int prec);
    void string(std::string_view s);           // %s: truncated to prec runes
    void hex(std::string_view s, bool upper);  // %x %X of bytes
    void quoted(std::string_view s);           // %q of a string

  private:
    std::string_view truncate(std::string_view s) const;

    std::string& m_out;
};

}  // namespace goi::stdlib::fmt
